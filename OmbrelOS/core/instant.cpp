#include "core/instant.h"
#include <QTimeZone>
#include <cmath>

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

namespace Days {
QDate localDate(Instant at) { return at.toDateTime().date(); }

Instant startOfDay(QDate day) { return Instant::fromDateTime(day.startOfDay()); }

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
