#include "core/instant.h"
#include <QTimeZone>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <time.h>

Instant Instant::fromDateTime(const QDateTime &dt)
{
    return fromMSecsSinceEpoch(dt.toMSecsSinceEpoch());
}

Instant Instant::fromMSecsSinceEpoch(qint64 ms)
{
    return Instant{double(ms - referenceMSecs) / 1000.0};
}

QDateTime Instant::toDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(seconds * 1000.0 + 0.5)) + referenceMSecs);
}

QDateTime Instant::toUtc() const { return toDateTime().toUTC(); }

namespace {
class SystemClock : public Clock {
public:
    Instant now() const override { return Instant::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch()); }
};
} // namespace

const Clock &Clock::system()
{
    static const SystemClock clock;
    return clock;
}

namespace {
// Local days met recently, as the spans of time they cover: a list of
// thousands of records asks for the day of each, and every conversion
// through the time zone asks the system about its zone file again. A span
// is only trusted for the zone it was found in (the TZ variable) and for a
// minute, so a change of the system's zone is followed soon after.
class DaySpans {
public:
    std::optional<QDate> find(qint64 ms)
    {
        refresh();
        const Span &s = m_spans[slot(ms)];
        if (s.date.isValid() && ms >= s.start && ms < s.end)
            return s.date;
        return std::nullopt;
    }
    // The start of `date` when its span is known.
    std::optional<qint64> startOf(QDate date)
    {
        refresh();
        const qint64 utcDay = date.toJulianDay() - 2440588; // days since the epoch
        for (qint64 d = utcDay - 1; d <= utcDay + 1; ++d) {
            const Span &s = m_spans[int(d & (size - 1))];
            if (s.date == date)
                return s.start;
        }
        return std::nullopt;
    }
    void keep(QDate date, qint64 start, qint64 end)
    {
        if (end <= start)
            return;
        const Span span{start, end, date};
        m_spans[slot(start)] = span;
        m_spans[slot(end - 1)] = span;
    }

private:
    struct Span {
        qint64 start = 0, end = 0; // milliseconds since the epoch, end excluded
        QDate date;
    };
    static constexpr int size = 64;
    static int slot(qint64 ms)
    {
        const qint64 day = ms >= 0 ? ms / 86400000 : (ms + 1) / 86400000 - 1;
        return int(day & (size - 1));
    }
    void refresh()
    {
        // The coarse clock: the minute is all that is asked of it, and it
        // reads no hardware counter, at every call of a walk over
        // thousands of records.
        timespec coarse{};
        clock_gettime(CLOCK_MONOTONIC_COARSE, &coarse);
        const std::chrono::nanoseconds now = std::chrono::seconds(coarse.tv_sec) + std::chrono::nanoseconds(coarse.tv_nsec);
        const char *tz = std::getenv("TZ");
        const bool sameZone = (tz != nullptr) == m_hasZone && (!tz || m_zone == tz);
        if (!sameZone || m_filled == std::chrono::nanoseconds::min() || now - m_filled > std::chrono::minutes(1)) {
            m_spans = {};
            m_hasZone = tz != nullptr;
            m_zone = tz ? tz : "";
            m_filled = now;
        }
    }
    std::array<Span, size> m_spans{};
    bool m_hasZone = false;
    std::string m_zone;
    std::chrono::nanoseconds m_filled = std::chrono::nanoseconds::min(); // on the coarse monotonic clock
};

DaySpans &daySpans()
{
    thread_local DaySpans spans;
    return spans;
}
} // namespace

namespace Days {
QDate localDate(Instant at)
{
    DaySpans &spans = daySpans();
    // The same milliseconds toDateTime() takes, without making the local
    // date-time (which asks the zone).
    const qint64 ms = qint64(std::floor(at.seconds * 1000.0 + 0.5)) + Instant::referenceMSecs;
    if (const std::optional<QDate> known = spans.find(ms))
        return *known;
    const QDate day = QDateTime::fromMSecsSinceEpoch(ms).date();
    spans.keep(day, day.startOfDay().toMSecsSinceEpoch(), day.addDays(1).startOfDay().toMSecsSinceEpoch());
    return day;
}

Instant startOfDay(QDate day)
{
    DaySpans &spans = daySpans();
    if (const std::optional<qint64> known = spans.startOf(day))
        return Instant::fromMSecsSinceEpoch(*known);
    const qint64 start = day.startOfDay().toMSecsSinceEpoch();
    spans.keep(day, start, day.addDays(1).startOfDay().toMSecsSinceEpoch());
    return Instant::fromMSecsSinceEpoch(start);
}

Instant startOfDay(Instant at) { return startOfDay(localDate(at)); }

bool sameDay(Instant a, Instant b) { return localDate(a) == localDate(b); }

Instant addDays(Instant at, int days)
{
    // Shift the whole second, then put the fraction back unchanged: the
    // date-time keeps only milliseconds and would round a fraction of
    // .9995 or more up into the next second (or the next day).
    const double whole = std::floor(at.seconds);
    Instant shifted = Instant::fromDateTime(Instant{whole}.toDateTime().addDays(days));
    shifted.seconds += at.seconds - whole;
    return shifted;
}

qint64 between(Instant from, Instant to) { return localDate(from).daysTo(localDate(to)); }

Instant local(int year, int month, int day, int hour, int minute, int second)
{
    return Instant::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second)));
}
} // namespace Days
