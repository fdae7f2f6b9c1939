#include "platform/calendar_ical.h"
#include "platform/calendar_subdaily.h"

#include <QDateTime>
#include <cstdio>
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

// The steps of one rule.
class Walk final : public RecurrenceWalk {
public:
    Walk(icalrecur_iterator *it, bool isDate) : m_it(it), m_isDate(isDate) {}
    ~Walk() override
    {
        Lock lock(mutex());
        icalrecur_iterator_free(m_it);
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

// ---- Rules -------------------------------------------------------------------

Rule::Rule(const icalrecurrencetype &rule) : m_rule(rule)
{
    if (m_rule.rscale) {
        m_rscale = QByteArray(m_rule.rscale);
        m_rule.rscale = m_rscale.data();
    }
}

std::shared_ptr<const Rule> Rule::fromText(const QByteArray &text)
{
    Lock lock(mutex());
    const QuietStderr quiet;
    return std::make_shared<Rule>(icalrecurrencetype_from_string(text.constData()));
}

QByteArray Rule::text() const
{
    Lock lock(mutex());
    icalrecurrencetype rule = m_rule;
    if (rule.rscale)
        rule.rscale = const_cast<char *>(m_rscale.constData());
    char *written = icalrecurrencetype_as_string_r(&rule);
    const QByteArray out(written ? written : "");
    icalmemory_free_buffer(written);
    return out;
}

namespace {
// The values of one of libical's BYxxx lists, up to its end mark.
template <size_t N>
QList<int> listOf(const short (&values)[N])
{
    QList<int> out;
    for (size_t i = 0; i < N && values[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        out.append(values[i]);
    return out;
}

// A rule that repeats within a day, for the walk reckoned without libical;
// none for any other, or for one libical would not walk either (another
// calendar scale, BYWEEKNO, which only a yearly rule may have).
std::optional<SubDaily::Rule> subDaily(const icalrecurrencetype &rule)
{
    SubDaily::Rule out;
    switch (rule.freq) {
    case ICAL_HOURLY_RECURRENCE: out.unit = 3600; break;
    case ICAL_MINUTELY_RECURRENCE: out.unit = 60; break;
    case ICAL_SECONDLY_RECURRENCE: out.unit = 1; break;
    default: return std::nullopt;
    }
    out.interval = std::max<short>(1, rule.interval);
    out.count = std::max(0, rule.count);
    if (!icaltime_is_null_time(rule.until))
        out.until = QDateTime(QDate(rule.until.year, rule.until.month, rule.until.day),
                              rule.until.is_date ? QTime(0, 0) : QTime(rule.until.hour, rule.until.minute, rule.until.second));
    out.bySecond = listOf(rule.by_second);
    out.byMinute = listOf(rule.by_minute);
    out.byHour = listOf(rule.by_hour);
    for (int day : listOf(rule.by_day)) {
        // libical counts Sunday 1 … Saturday 7; a position before the day
        // has no meaning in a rule this fast and is left aside.
        const int weekday = icalrecurrencetype_day_day_of_week(short(day));
        out.byDay.append(weekday == ICAL_SUNDAY_WEEKDAY ? 7 : weekday - 1);
    }
    out.byMonthDay = listOf(rule.by_month_day);
    out.byYearDay = listOf(rule.by_year_day);
    for (int month : listOf(rule.by_month))
        out.byMonth.append(icalrecurrencetype_month_is_leap(short(month)) ? 0 : month);
    out.bySetPos = listOf(rule.by_set_pos);
    return out;
}
} // namespace

std::unique_ptr<RecurrenceWalk> Rule::walk(const CalendarTime &first, const std::optional<CalendarTime> &near) const
{
    Lock lock(mutex());
    icalrecurrencetype rule = m_rule;
    if (rule.rscale)
        rule.rscale = const_cast<char *>(m_rscale.constData());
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
    if (!first.isDate && (!rule.rscale || qstricmp(rule.rscale, "GREGORIAN") == 0)
        && rule.by_week_no[0] == ICAL_RECURRENCE_ARRAY_MAX)
        if (const std::optional<SubDaily::Rule> fast = subDaily(rule))
            return SubDaily::walk(*fast, first, near);
    icalrecur_iterator *it = icalrecur_iterator_new(rule, wallValue(first.date, first.time, first.isDate));
    if (!it)
        return nullptr;
    // libical can only jump a rule that does not count its starts.
    if (near && rule.count == 0)
        icalrecur_iterator_set_start(it, wallValue(near->date, near->time, first.isDate));
    return std::make_unique<Walk>(it, first.isDate);
}

} // namespace Ical
