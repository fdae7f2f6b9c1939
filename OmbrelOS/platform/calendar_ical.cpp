#include "platform/calendar_ical.h"

#include <QDateTime>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace Ical {

namespace {
// libical's parser prints its warnings on bad text ("Encountered END
// before BEGIN") to standard error whatever its error settings say; the
// program writes no log. Held under libical's lock, around each call that
// reads text, so two of them never interleave.
class QuietStderr {
public:
    QuietStderr()
    {
        // Opened once and kept: the reading helper, once its system-call
        // filter is on, may open nothing for writing.
        static const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        if (m_saved >= 0 && null >= 0)
            ::dup2(null, STDERR_FILENO);
    }
    ~QuietStderr()
    {
        std::fflush(stderr);
        if (m_saved >= 0) {
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
        }
    }
    QuietStderr(const QuietStderr &) = delete;
    QuietStderr &operator=(const QuietStderr &) = delete;

private:
    int m_saved = -1;
};

// The steps of one rule; the iterator reads the rule's calendar scale
// (RSCALE) where the rule holds it, which goes with the walk.
class Walk final : public RecurrenceWalk {
public:
    Walk(icalrecur_iterator *it, bool isDate, char *scale) : m_it(it), m_isDate(isDate), m_scale(scale) {}
    ~Walk() override
    {
        Lock lock(mutex());
        icalrecur_iterator_free(m_it);
        std::free(m_scale);
    }
    Walk(const Walk &) = delete;
    Walk &operator=(const Walk &) = delete;

    std::optional<CalendarTime> next() override
    {
        Lock lock(mutex());
        const icaltimetype t = icalrecur_iterator_next(m_it);
        if (icaltime_is_null_time(t))
            return std::nullopt;
        CalendarTime out;
        out.isDate = m_isDate;
        out.date = QDate(t.year, t.month, t.day);
        out.time = m_isDate ? QTime(0, 0) : QTime(t.hour, t.minute, t.second);
        return out;
    }

private:
    icalrecur_iterator *m_it;
    bool m_isDate;
    char *m_scale;
};
} // namespace

std::recursive_mutex &mutex()
{
    static std::recursive_mutex m;
    return m;
}

void quiet()
{
    static std::once_flag once;
    std::call_once(once, [] { icalerror_set_errors_are_fatal(0); });
}

icalcomponent *parse(const QByteArray &text)
{
    Lock lock(mutex());
    const QuietStderr quiet;
    return icalparser_parse_string(text.constData());
}

Owned::~Owned()
{
    if (c) {
        Lock lock(mutex());
        icalcomponent_free(c);
    }
}

icaltimetype wallValue(QDate date, QTime time, bool isDate)
{
    icaltimetype t = icaltime_null_time();
    t.is_date = isDate;
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    if (!isDate) {
        t.hour = time.hour();
        t.minute = time.minute();
        t.second = time.second();
    }
    return t;
}

// ---- Zones -------------------------------------------------------------------

Zone::~Zone()
{
    if (m_owned) {
        Lock lock(mutex());
        icaltimezone_free(m_zone, 1);
    }
}

std::optional<Instant> Zone::instant(QDate date, QTime time) const
{
    Lock lock(mutex());
    return Instant{double(icaltime_as_timet_with_zone(wallValue(date, time, false), m_zone)) - unixToReference};
}

QDateTime Zone::wallClock(Instant at) const
{
    Lock lock(mutex());
    const icaltimetype t = icaltime_from_timet_with_zone(time_t(at.seconds + unixToReference), 0, m_zone);
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second), Qt::UTC);
}

// ---- Rules of other calendar scales ----------------------------------------

std::unique_ptr<RecurrenceWalk> walkRule(const QByteArray &text, const CalendarTime &first,
                                         const std::optional<CalendarTime> &near)
{
    if (!first.valid())
        return nullptr;
    Lock lock(mutex());
    icalrecurrencetype rule;
    {
        const QuietStderr quiet;
        rule = icalrecurrencetype_from_string(text.constData());
    }
    if (rule.freq == ICAL_NO_RECURRENCE)
        return nullptr;
    // An end given in UTC is compared with the series' starts on their own
    // wall clock: it is read there first.
    if (first.zone && !first.isDate && !icaltime_is_null_time(rule.until) && icaltime_is_utc(rule.until)) {
        const QDateTime end(QDate(rule.until.year, rule.until.month, rule.until.day),
                            QTime(rule.until.hour, rule.until.minute, rule.until.second), Qt::UTC);
        if (end.isValid()) {
            const QDateTime wall = first.zone->wallClock(Instant::fromDateTime(end));
            rule.until = wallValue(wall.date(), wall.time(), false);
        }
    }
    icalrecur_iterator *it = icalrecur_iterator_new(rule, wallValue(first.date, first.time, first.isDate));
    if (!it) {
        std::free(rule.rscale);
        return nullptr;
    }
    // libical can only jump a rule that does not count its starts.
    if (near && rule.count == 0)
        icalrecur_iterator_set_start(it, wallValue(near->date, near->time, first.isDate));
    return std::make_unique<Walk>(it, first.isDate, rule.rscale);
}

} // namespace Ical
