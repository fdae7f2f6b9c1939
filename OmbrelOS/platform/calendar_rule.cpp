#include "platform/calendar_rule.h"
#include "platform/calendar_ical.h"
#include "platform/calendar_subdaily.h"

#include <QDateTime>
#include <algorithm>
#include <bitset>
#include <limits>
#include <vector>

namespace CalendarRule {

namespace {
constexpr qint64 kDay = 86400;
// The Julian day of 10000-01-01: no start is sought beyond it.
constexpr qint64 kLastDay = 5373485;
// The periods one walk may look at, those it passes to count its starts
// included (a daily rule that counts its starts is still counted over five
// centuries), and those it may look at in a row without a start: a rule
// whose parts never meet (BYMONTH=2;BYMONTHDAY=30) ends within milliseconds
// instead of searching for ever, while one whose parts meet every 28 years
// (a day in seven on 29 February) is still found.
constexpr int kPeriods = 200000;
constexpr int kIdlePeriods = 50000;
// The periods in a row without a start after which a walk asks whether any
// day at all can meet the rule's parts: a rule that never can (30 February)
// then ends at once, instead of searching all its periods.
constexpr int kIdleBeforeProbe = 8;

qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
} // namespace

// ---- Weeks ---------------------------------------------------------------------

namespace {
// The Julian day week 1 of `year` begins on: the week (from `weekStart`)
// that holds at least four days of the year.
qint64 firstWeekBegins(int year, int weekStart)
{
    // Asked of a few years over and over, day after day of a walk.
    struct Known {
        int year = 0, weekStart = 0;
        qint64 begins = 0;
    };
    thread_local Known known[4];
    thread_local int next = 0;
    for (const Known &k : known)
        if (k.year == year && k.weekStart == weekStart)
            return k.begins;
    const QDate jan1(year, 1, 1);
    const int before = (jan1.dayOfWeek() - weekStart + 7) % 7;
    const qint64 begins = jan1.toJulianDay() - before + (before <= 3 ? 0 : 7);
    known[next] = Known{year, weekStart, begins};
    next = (next + 1) % 4;
    return begins;
}

// The year whose weeks (from `weekStart`) hold the day.
int weekYear(qint64 julianDay, int weekStart)
{
    const int year = QDate::fromJulianDay(julianDay).year();
    if (julianDay < firstWeekBegins(year, weekStart))
        return year - 1;
    if (julianDay >= firstWeekBegins(year + 1, weekStart))
        return year + 1;
    return year;
}
} // namespace

bool inWeeks(qint64 julianDay, const QList<int> &weeks, int weekStart)
{
    int year = QDate::fromJulianDay(julianDay).year();
    qint64 begins = firstWeekBegins(year, weekStart);
    qint64 next = firstWeekBegins(year + 1, weekStart);
    if (julianDay < begins) {
        next = begins;
        begins = firstWeekBegins(--year, weekStart);
    } else if (julianDay >= next) {
        begins = next;
        next = firstWeekBegins(++year + 1, weekStart);
    }
    const qint64 week = (julianDay - begins) / 7 + 1;
    const qint64 inYear = (next - begins) / 7;
    for (int w : weeks)
        if (w == week || (w < 0 && inYear + 1 + w == week))
            return true;
    return false;
}

// ---- Walking by periods ------------------------------------------------------

namespace {

// A day's place in its month, year and week, stepped a day at a time.
struct Day {
    qint64 julian = 0;
    int year = 1, month = 1, day = 1, dayOfYear = 1, weekday = 1, daysInMonth = 31, daysInYear = 365;

    static Day of(qint64 julian)
    {
        const QDate d = QDate::fromJulianDay(julian);
        return Day{julian, d.year(), d.month(), d.day(), d.dayOfYear(), d.dayOfWeek(), d.daysInMonth(), d.daysInYear()};
    }

    void next()
    {
        ++julian;
        weekday = weekday % 7 + 1;
        ++dayOfYear;
        if (++day <= daysInMonth)
            return;
        day = 1;
        if (++month > 12) {
            month = 1;
            if (++year == 0)
                year = 1; // no year 0 in Qt's calendar
            dayOfYear = 1;
            daysInYear = QDate::isLeapYear(year) ? 366 : 365;
        }
        daysInMonth = QDate(year, month, 1).daysInMonth();
    }
};

// The rule as one walk uses it, with the first start's own values where
// the rule names none.
struct Plan {
    Frequency frequency;
    qint64 interval = 1, count = 0;
    std::optional<qint64> until; // wall seconds
    std::bitset<13> months;      // BYMONTH; none set: every month
    std::bitset<32> monthDays, lastMonthDays; // BYMONTHDAY: 1…31, and -1…-31 as 1…31
    std::bitset<367> yearDays, lastYearDays;  // BYYEARDAY likewise
    QList<int> weeks;                         // BYWEEKNO
    std::bitset<8> weekdays;                  // BYDAY without a place
    QList<WeekDay> placed;                    // BYDAY with one
    bool byDay = false;
    QList<int> setPositions;
    QList<int> times; // seconds into the day, sorted
    int weekStart = 1;
    // A yearly rule with week numbers steps the years its weeks make up,
    // from the first week to the last, as libical does: with an INTERVAL,
    // a first start in the last days of December (or the first of
    // January) that is one of the rule's days counts from the year its
    // week belongs to.
    bool weekYears = false;
};

// The days a place in BYDAY names (the second Tuesday, the last Friday)
// in [from, last], appended to `out`.
void placeDays(const QList<WeekDay> &placed, qint64 from, qint64 last, QList<qint64> &out)
{
    const int firstWeekday = QDate::fromJulianDay(from).dayOfWeek();
    const int lastWeekday = QDate::fromJulianDay(last).dayOfWeek();
    for (const WeekDay &w : placed) {
        const qint64 at = w.nth > 0 ? from + (w.day - firstWeekday + 7) % 7 + qint64(w.nth - 1) * 7
                                    : last - (lastWeekday - w.day + 7) % 7 + qint64(w.nth + 1) * 7;
        if (at >= from && at <= last)
            out.append(at);
    }
}

// The days a place in BYDAY names, counted within each month of [from,
// to) where `byMonth`, else within each calendar year it touches.
void placeDaysIn(const QList<WeekDay> &placed, qint64 from, qint64 to, bool byMonth, QList<qint64> &out)
{
    if (placed.isEmpty())
        return;
    const QDate first = QDate::fromJulianDay(from), last = QDate::fromJulianDay(to - 1);
    if (byMonth) {
        for (QDate m(first.year(), first.month(), 1); m <= last; m = m.addMonths(1))
            placeDays(placed, m.toJulianDay(), m.toJulianDay() + m.daysInMonth() - 1, out);
    } else {
        for (int y = first.year(); y <= last.year(); ++y)
            placeDays(placed, QDate(y, 1, 1).toJulianDay(), QDate(y, 12, 31).toJulianDay(), out);
    }
    std::sort(out.begin(), out.end());
}

class PeriodWalk final : public RecurrenceWalk {
public:
    PeriodWalk(Plan plan, const CalendarTime &first) : m_plan(std::move(plan)), m_frame(first)
    {
        m_firstDay = first.date.toJulianDay();
        m_first = m_firstDay * kDay + (first.isDate ? 0 : first.time.msecsSinceStartOfDay() / 1000);
        const QDate d = first.date;
        m_firstWeek = m_firstDay - (d.dayOfWeek() - m_plan.weekStart + 7) % 7;
        m_firstMonth = qint64(d.year()) * 12 + d.month() - 1;
        m_firstYear = d.year();
        if (m_plan.weekYears) {
            // The periods count from the year whose weeks hold the first
            // start where it is one of the rule's days, as libical counts.
            QList<qint64> placed;
            placeDaysIn(m_plan.placed, QDate(d.year(), 1, 1).toJulianDay(), QDate(d.year() + 1, 1, 1).toJulianDay(),
                        m_plan.months.any(), placed);
            if (kept(Day::of(m_firstDay), placed))
                m_firstYear = std::max(1, weekYear(m_firstDay, m_plan.weekStart));
        }
    }

    // Starts at the period that holds the day `near`; a rule that counts
    // its starts counts those of the periods it passes.
    void jumpTo(qint64 near)
    {
        qint64 target = 0;
        switch (m_plan.frequency) {
        case Frequency::daily: target = floorDiv(near - m_firstDay, m_plan.interval); break;
        case Frequency::weekly: target = floorDiv(near - m_firstWeek, 7 * m_plan.interval); break;
        case Frequency::monthly: {
            const QDate d = QDate::fromJulianDay(near);
            target = floorDiv(qint64(d.year()) * 12 + d.month() - 1 - m_firstMonth, m_plan.interval);
            break;
        }
        default: {
            const int year = m_plan.weekYears ? weekYear(near, m_plan.weekStart) : QDate::fromJulianDay(near).year();
            target = floorDiv(year - m_firstYear, m_plan.interval);
            break;
        }
        }
        if (target <= 0)
            return;
        if (!m_plan.count) {
            m_k = target;
            return;
        }
        while (m_k < target) {
            if (!fill()) {
                m_ended = true;
                return;
            }
            bool past = false;
            m_given += waiting(past);
            if (past || m_given >= m_plan.count) {
                m_ended = true;
                return;
            }
            m_days.clear();
            m_picked.clear();
        }
    }

    std::optional<CalendarTime> next() override
    {
        while (!m_ended) {
            const std::optional<qint64> at = take();
            if (!at) {
                if (!fill())
                    break;
                continue;
            }
            if ((m_plan.until && *at > *m_plan.until) || (m_plan.count && m_given >= m_plan.count))
                break;
            ++m_given;
            const qint64 day = floorDiv(*at, kDay);
            return m_frame.withReading(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(*at - day * kDay) * 1000));
        }
        m_ended = true;
        return std::nullopt;
    }

private:
    // The days of period `m_k`: [from, to).
    bool span(qint64 &from, qint64 &to) const
    {
        const qint64 step = m_k * m_plan.interval;
        switch (m_plan.frequency) {
        case Frequency::daily: from = m_firstDay + step; to = from + 1; break;
        case Frequency::weekly: from = m_firstWeek + 7 * step; to = from + 7; break;
        case Frequency::monthly: {
            const qint64 month = m_firstMonth + step;
            const qint64 year = floorDiv(month, 12);
            if (year > 9999)
                return false;
            const QDate d(int(year), int(month - year * 12 + 1), 1);
            from = d.toJulianDay();
            to = from + d.daysInMonth();
            break;
        }
        default: {
            const qint64 year = m_firstYear + step;
            if (year > 9999)
                return false;
            if (m_plan.weekYears) {
                from = firstWeekBegins(int(year), m_plan.weekStart);
                to = firstWeekBegins(int(year) + 1, m_plan.weekStart);
            } else {
                from = QDate(int(year), 1, 1).toJulianDay();
                to = QDate(int(year) + 1, 1, 1).toJulianDay();
            }
            break;
        }
        }
        return from < kLastDay;
    }

    // Whether a day meets every BYxxx part, `placed` the days BYDAY's
    // places name around it.
    bool kept(const Day &d, const QList<qint64> &placed) const
    {
        const Plan &p = m_plan;
        if (p.months.any() && !p.months[d.month])
            return false;
        if (p.monthDays.any() || p.lastMonthDays.any())
            if (!p.monthDays[d.day] && !p.lastMonthDays[d.daysInMonth + 1 - d.day])
                return false;
        if (p.yearDays.any() || p.lastYearDays.any())
            if (!p.yearDays[d.dayOfYear] && !p.lastYearDays[d.daysInYear + 1 - d.dayOfYear])
                return false;
        if (p.byDay && !p.weekdays[d.weekday] && !std::binary_search(placed.begin(), placed.end(), d.julian))
            return false;
        return p.weeks.isEmpty() || inWeeks(d.julian, p.weeks, p.weekStart);
    }

    // Whether any start at all meets the rule's parts, whatever its period:
    // the years 2001 to 2028 hold every kind of year once at least (each
    // weekday of 1 January, common and leap), and with it every way the
    // days of months, years and numbered weeks fall. A daily rule whose
    // interval is whole weeks meets only the first start's weekday, a
    // monthly one of whole years only its month. With BYSETPOS some period
    // must also hold as many starts as the nearest position it names (the
    // sixth Monday of a month is never there).
    bool canMeet() const
    {
        const bool placesByMonth = m_plan.frequency == Frequency::monthly || m_plan.months.any();
        const QDate first = QDate::fromJulianDay(m_firstDay);
        const int onlyWeekday = m_plan.frequency == Frequency::daily && m_plan.interval % 7 == 0 ? first.dayOfWeek() : 0;
        const int onlyMonth = m_plan.frequency == Frequency::monthly && m_plan.interval % 12 == 0 ? first.month() : 0;
        // The days of the years around them too, for the periods at their
        // edges (weeks, the years of numbered weeks).
        const qint64 begin = QDate(2000, 1, 1).toJulianDay(), end = QDate(2030, 1, 1).toJulianDay();
        std::vector<bool> keptDays(size_t(end - begin), false);
        bool any = false;
        for (int year = 2000; year <= 2029; ++year) {
            const qint64 from = QDate(year, 1, 1).toJulianDay(), to = QDate(year + 1, 1, 1).toJulianDay();
            QList<qint64> placed;
            placeDaysIn(m_plan.placed, from, to, placesByMonth, placed);
            for (Day d = Day::of(from); d.julian < to;) {
                if ((m_plan.months.any() && !m_plan.months[d.month]) || (onlyMonth && d.month != onlyMonth)) {
                    d = Day::of(d.julian + d.daysInMonth - d.day + 1); // on to the next month
                    continue;
                }
                if ((!onlyWeekday || d.weekday == onlyWeekday) && kept(d, placed)) {
                    if (m_plan.setPositions.isEmpty())
                        return true;
                    keptDays[size_t(d.julian - begin)] = true;
                    any = true;
                }
                d.next();
            }
        }
        if (!any)
            return false;
        // The fewest starts a period must hold for a position to name one.
        qint64 needed = std::numeric_limits<qint64>::max();
        for (int p : m_plan.setPositions)
            needed = std::min<qint64>(needed, std::abs(qint64(p)));
        const qint64 times = m_plan.times.size();
        auto holds = [&](qint64 from, qint64 to) {
            qint64 days = 0;
            for (qint64 j = from; j < to; ++j)
                days += keptDays[size_t(j - begin)];
            return days * times >= needed;
        };
        switch (m_plan.frequency) {
        case Frequency::daily: return times >= needed;
        case Frequency::weekly: {
            const qint64 from = QDate(2001, 1, 1).toJulianDay(), to = QDate(2029, 1, 1).toJulianDay();
            const qint64 firstWeek = from - (QDate::fromJulianDay(from).dayOfWeek() - m_plan.weekStart + 7) % 7;
            for (qint64 week = firstWeek; week < to; week += 7)
                if (holds(week, week + 7))
                    return true;
            return false;
        }
        case Frequency::monthly:
            for (QDate m(2001, 1, 1); m.year() <= 2028; m = m.addMonths(1))
                if (holds(m.toJulianDay(), m.toJulianDay() + m.daysInMonth()))
                    return true;
            return false;
        default:
            for (int year = 2001; year <= 2028; ++year) {
                const qint64 from = m_plan.weekYears ? firstWeekBegins(year, m_plan.weekStart) : QDate(year, 1, 1).toJulianDay();
                const qint64 to =
                    m_plan.weekYears ? firstWeekBegins(year + 1, m_plan.weekStart) : QDate(year + 1, 1, 1).toJulianDay();
                if (holds(from, to))
                    return true;
            }
            return false;
        }
    }

    // The next period's starts, or false when the walk ends.
    bool fill()
    {
        m_days.clear();
        m_picked.clear();
        m_dayIndex = m_timeIndex = m_pickIndex = 0;
        if (--m_checks < 0 || ++m_idle > kIdlePeriods)
            return false;
        qint64 from = 0, to = 0;
        if (!span(from, to))
            return false;
        ++m_k;
        // Places in BYDAY count within the month of a monthly rule, within
        // each month a yearly rule names, else within its year.
        m_placedDays.clear();
        placeDaysIn(m_plan.placed, from, to, m_plan.frequency == Frequency::monthly || m_plan.months.any(), m_placedDays);
        Day d = Day::of(from);
        while (d.julian < to) {
            if (m_plan.months.any() && !m_plan.months[d.month]) {
                d = Day::of(d.julian + d.daysInMonth - d.day + 1); // on to the next month
                continue;
            }
            if (kept(d, m_placedDays))
                m_days.append(d.julian);
            d.next();
        }
        const qint64 times = m_plan.times.size();
        if (!m_plan.setPositions.isEmpty()) {
            const qint64 all = m_days.size() * times;
            for (int p : m_plan.setPositions) {
                const qint64 i = p > 0 ? p - 1 : all + p;
                if (i >= 0 && i < all)
                    m_picked.append(m_days[i / times] * kDay + m_plan.times[i % times]);
            }
            std::sort(m_picked.begin(), m_picked.end());
            m_picked.erase(std::unique(m_picked.begin(), m_picked.end()), m_picked.end());
            m_days.clear();
            m_pickIndex = std::lower_bound(m_picked.begin(), m_picked.end(), m_first) - m_picked.begin();
            if (!m_picked.isEmpty())
                m_idle = 0;
        } else if (!m_days.isEmpty()) {
            m_idle = 0;
        }
        if (m_idle >= kIdleBeforeProbe && !m_probed) {
            m_probed = true;
            if (!canMeet())
                return false;
        }
        if (m_plan.setPositions.isEmpty() && !m_days.isEmpty() && m_days.first() <= m_firstDay) {
            // The first period: nothing before the first start.
            m_dayIndex = std::lower_bound(m_days.begin(), m_days.end(), m_firstDay) - m_days.begin();
            if (m_dayIndex < m_days.size() && m_days[m_dayIndex] == m_firstDay) {
                m_timeIndex = std::lower_bound(m_plan.times.begin(), m_plan.times.end(), int(m_first - m_firstDay * kDay))
                            - m_plan.times.begin();
                if (m_timeIndex == times) {
                    ++m_dayIndex;
                    m_timeIndex = 0;
                }
            }
        }
        return true;
    }

    // The next start of the period filled, from the first start on.
    std::optional<qint64> take()
    {
        if (!m_picked.isEmpty())
            return m_pickIndex < m_picked.size() ? std::optional<qint64>(m_picked[m_pickIndex++]) : std::nullopt;
        if (m_dayIndex >= m_days.size())
            return std::nullopt;
        const qint64 at = m_days[m_dayIndex] * kDay + m_plan.times[m_timeIndex];
        if (++m_timeIndex == m_plan.times.size()) {
            m_timeIndex = 0;
            ++m_dayIndex;
        }
        return at;
    }

    // How many starts the period filled still gives, none past UNTIL;
    // `past` when UNTIL comes within it.
    qint64 waiting(bool &past) const
    {
        const qint64 end = m_plan.until.value_or(std::numeric_limits<qint64>::max());
        if (!m_picked.isEmpty()) {
            const qint64 upTo = std::upper_bound(m_picked.begin(), m_picked.end(), end) - m_picked.begin();
            past = upTo < m_picked.size();
            return std::max<qint64>(0, upTo - m_pickIndex);
        }
        const qint64 times = m_plan.times.size();
        qint64 n = 0;
        for (qsizetype i = m_dayIndex; i < m_days.size(); ++i) {
            const qint64 dayStart = m_days[i] * kDay;
            qint64 here = times;
            if (dayStart + m_plan.times.last() > end)
                here = std::upper_bound(m_plan.times.begin(), m_plan.times.end(), end - dayStart) - m_plan.times.begin();
            if (i == m_dayIndex)
                here -= std::min(here, m_timeIndex);
            n += here;
            if (dayStart + m_plan.times.last() > end) {
                past = true;
                break;
            }
        }
        return n;
    }

    Plan m_plan;
    CalendarTime m_frame;
    qint64 m_first = 0, m_firstDay = 0, m_firstWeek = 0, m_firstMonth = 0, m_firstYear = 0;
    qint64 m_k = 0;                     // the next period to fill
    QList<qint64> m_days, m_picked;     // the period's days (Julian), or its starts BYSETPOS picked
    QList<qint64> m_placedDays;         // the days BYDAY's places name in it
    qsizetype m_dayIndex = 0, m_timeIndex = 0, m_pickIndex = 0;
    qint64 m_given = 0;
    int m_checks = kPeriods, m_idle = 0;
    bool m_probed = false; // whether canMeet has been asked
    bool m_ended = false;
};

qint64 wallSeconds(QDate date, QTime time) { return date.toJulianDay() * kDay + time.msecsSinceStartOfDay() / 1000; }

QList<int> sortedOnce(QList<int> values)
{
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

std::unique_ptr<RecurrenceWalk> byPeriods(const Parts &parts, const CalendarTime &first, std::optional<qint64> until,
                                          const std::optional<CalendarTime> &near)
{
    Plan p;
    p.frequency = parts.frequency;
    p.interval = parts.interval;
    p.count = parts.count;
    p.until = until;
    p.weekStart = parts.weekStart;
    p.weeks = sortedOnce(parts.byWeekNo);
    QList<int> monthDays = parts.byMonthDay, months = parts.byMonth;
    QList<WeekDay> days = parts.byDay;
    const bool yearly = p.frequency == Frequency::yearly;
    // Week numbers with days of the month or of the year: libical walks
    // no such rule, so the calendar that wrote it shows its first start
    // alone, and so does the program.
    if (yearly && !parts.byWeekNo.isEmpty() && (!parts.byMonthDay.isEmpty() || !parts.byYearDay.isEmpty()))
        return nullptr;
    p.weekYears = yearly && !parts.byWeekNo.isEmpty();
    // What the rule leaves out is the first start's (RFC 5545 3.3.10), as
    // libical reads it: the month and day of a yearly rule, the month of
    // one that names days of the month alone, the weekday of one that
    // names weeks; the day of a monthly rule, the weekday of a weekly one.
    if (yearly && !parts.byMonthDay.isEmpty() && parts.byMonth.isEmpty() && parts.byYearDay.isEmpty())
        months = {first.date.month()};
    if (yearly && !parts.byWeekNo.isEmpty() && parts.byDay.isEmpty())
        days = {WeekDay{first.date.dayOfWeek(), 0}};
    if (parts.byWeekNo.isEmpty() && parts.byYearDay.isEmpty() && parts.byMonthDay.isEmpty() && parts.byDay.isEmpty()) {
        if (p.frequency == Frequency::yearly) {
            if (months.isEmpty())
                months = {first.date.month()};
            monthDays = {first.date.day()};
        } else if (p.frequency == Frequency::monthly) {
            monthDays = {first.date.day()};
        } else if (p.frequency == Frequency::weekly) {
            days = {WeekDay{first.date.dayOfWeek(), 0}};
        }
    }
    for (int m : months)
        p.months.set(m);
    for (int d : monthDays)
        (d > 0 ? p.monthDays : p.lastMonthDays).set(std::abs(d));
    for (int d : parts.byYearDay)
        (d > 0 ? p.yearDays : p.lastYearDays).set(std::abs(d));
    const bool placesCount = p.frequency == Frequency::monthly || p.frequency == Frequency::yearly;
    for (const WeekDay &w : days) {
        p.byDay = true;
        if (w.nth == 0 || !placesCount)
            p.weekdays.set(w.day); // a place means nothing in a week or a day
        else
            p.placed.append(w);
    }
    p.setPositions = sortedOnce(parts.bySetPos);
    // A series of whole days has no time to fill in.
    if (first.isDate) {
        p.times = {0};
    } else {
        QList<int> hours = parts.byHour, minutes = parts.byMinute, seconds;
        for (int s : parts.bySecond)
            if (s < 60)
                seconds.append(s); // a leap second cannot be shown
        if (!parts.bySecond.isEmpty() && seconds.isEmpty())
            return nullptr;
        if (hours.isEmpty())
            hours = {first.time.hour()};
        if (minutes.isEmpty())
            minutes = {first.time.minute()};
        if (seconds.isEmpty())
            seconds = {first.time.second()};
        for (int h : sortedOnce(hours))
            for (int m : sortedOnce(minutes))
                for (int s : sortedOnce(seconds))
                    p.times.append(h * 3600 + m * 60 + s);
    }
    auto out = std::make_unique<PeriodWalk>(std::move(p), first);
    if (near && near->valid() && near->date > first.date)
        out->jumpTo(near->date.toJulianDay());
    return out;
}
} // namespace

std::unique_ptr<RecurrenceWalk> walk(const Parts &parts, const CalendarTime &first, const std::optional<CalendarTime> &near)
{
    // Qt's calendar has no year 0: a walk that could reach it is none.
    if (!first.valid() || first.date.year() < 1)
        return nullptr;
    // UNTIL is compared with the starts on the series' own wall clock: one
    // given in UTC is read there first.
    std::optional<qint64> until;
    std::optional<QDateTime> untilWall;
    if (parts.untilDate) {
        QDateTime end(*parts.untilDate, parts.untilIsDate ? QTime(0, 0) : parts.untilTime, Qt::UTC);
        if (parts.untilUtc && first.zone && !first.isDate)
            end = first.zone->wallClock(Instant::fromDateTime(end));
        untilWall = end;
        until = wallSeconds(end.date(), end.time());
    }
    SubDaily::Rule fast;
    switch (parts.frequency) {
    case Frequency::hourly: fast.unit = 3600; break;
    case Frequency::minutely: fast.unit = 60; break;
    case Frequency::secondly: fast.unit = 1; break;
    default: return byPeriods(parts, first, until, near);
    }
    // A rule that repeats within a day means nothing to a series of whole days.
    if (first.isDate)
        return nullptr;
    fast.interval = parts.interval;
    fast.count = int(std::min<qint64>(parts.count, std::numeric_limits<int>::max()));
    fast.until = untilWall;
    fast.bySecond = parts.bySecond;
    fast.byMinute = parts.byMinute;
    fast.byHour = parts.byHour;
    for (const WeekDay &w : parts.byDay)
        fast.byDay.append(w.day); // a place before the day means nothing in a rule this fast
    fast.byMonthDay = parts.byMonthDay;
    fast.byYearDay = parts.byYearDay;
    fast.byMonth = parts.byMonth;
    fast.byWeekNo = parts.byWeekNo;
    fast.weekStart = parts.weekStart;
    fast.bySetPos = parts.bySetPos;
    return SubDaily::walk(fast, first, near);
}

std::unique_ptr<RecurrenceWalk> Rule::walk(const CalendarTime &first, const std::optional<CalendarTime> &near) const
{
    if (m_parts.otherScale)
        return Ical::walkRule(m_text, first, near);
    return CalendarRule::walk(m_parts, first, near);
}

} // namespace CalendarRule
