#include "platform/calendar_rule.h"
#include "platform/calendar_ical.h"
#include "platform/calendar_subdaily.h"

#include <QDateTime>
#include <algorithm>
#include <bitset>
#include <limits>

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

qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// ---- Reading the text -------------------------------------------------------

// A whole number with an optional sign, nothing else.
std::optional<qint64> wholeNumber(QByteArrayView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text = text.sliced(1);
    }
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 out = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        out = out * 10 + (c - '0');
    }
    return negative ? -out : out;
}

// A count or interval: a positive number; one too large for any calendar
// is kept at the largest a rule needs.
std::optional<qint64> positive(QByteArrayView text)
{
    if (text.size() > 18 && !text.startsWith('-') && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::numeric_limits<int>::max();
    const std::optional<qint64> n = wholeNumber(text);
    if (!n || *n < 1)
        return std::nullopt;
    return std::min<qint64>(*n, std::numeric_limits<int>::max());
}

// A list of numbers each in [low, high], or as negative in [-high, -low]
// where `negativeToo`.
bool numbers(const QByteArray &text, int low, int high, bool negativeToo, QList<int> &out)
{
    for (const QByteArray &item : text.split(',')) {
        const std::optional<qint64> n = wholeNumber(item);
        if (!n || !((*n >= low && *n <= high) || (negativeToo && *n <= -qMax(low, 1) && *n >= -high)))
            return false;
        out.append(int(*n));
    }
    return true;
}

std::optional<int> weekday(QByteArrayView text)
{
    static const char *const names[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
    for (int i = 0; i < 7; ++i)
        if (text.compare(QByteArrayView(names[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    return std::nullopt;
}

std::optional<Frequency> frequency(const QByteArray &text)
{
    static const std::pair<const char *, Frequency> names[] = {
        {"SECONDLY", Frequency::secondly}, {"MINUTELY", Frequency::minutely}, {"HOURLY", Frequency::hourly},
        {"DAILY", Frequency::daily},       {"WEEKLY", Frequency::weekly},     {"MONTHLY", Frequency::monthly},
        {"YEARLY", Frequency::yearly}};
    for (const auto &[name, f] : names)
        if (qstricmp(text.constData(), name) == 0)
            return f;
    return std::nullopt;
}

// UNTIL: a date, or a date and time, in UTC when it ends in "Z".
bool until(const QByteArray &text, Parts &out)
{
    const bool utc = text.endsWith('Z') || text.endsWith('z');
    const QByteArray value = utc ? text.chopped(1) : text;
    const auto digits = [&](qsizetype from, qsizetype n) { return wholeNumber(QByteArrayView(value).sliced(from, n)); };
    if (value.size() != 8 && !(value.size() == 15 && (value[8] == 'T' || value[8] == 't')))
        return false;
    for (qsizetype i = 0; i < value.size(); ++i)
        if (i != 8 && (value[i] < '0' || value[i] > '9'))
            return false;
    const QDate date(int(*digits(0, 4)), int(*digits(4, 2)), int(*digits(6, 2)));
    if (!date.isValid())
        return false;
    out.untilDate = date;
    out.untilIsDate = value.size() == 8;
    out.untilUtc = utc && !out.untilIsDate;
    out.untilTime = QTime(0, 0);
    if (!out.untilIsDate) {
        // A leap second is the last second of its minute.
        const QTime time(int(*digits(9, 2)), int(*digits(11, 2)), int(std::min<qint64>(*digits(13, 2), 59)));
        if (!time.isValid())
            return false;
        out.untilTime = time;
    }
    return true;
}

// The parts that are lists of numbers: each number in [low, high], or as
// negative in [-high, -low] where `negativeToo`.
struct NumberPart {
    const char *name;
    int low, high;
    bool negativeToo;
    QList<int> Parts::*list;
};
constexpr NumberPart numberParts[] = {
    {"BYSECOND", 0, 60, false, &Parts::bySecond},   {"BYMINUTE", 0, 59, false, &Parts::byMinute},
    {"BYHOUR", 0, 23, false, &Parts::byHour},       {"BYMONTHDAY", 1, 31, true, &Parts::byMonthDay},
    {"BYYEARDAY", 1, 366, true, &Parts::byYearDay}, {"BYWEEKNO", 1, 53, true, &Parts::byWeekNo},
    {"BYSETPOS", 1, 366, true, &Parts::bySetPos},
};

const NumberPart *numberPart(const QByteArray &name)
{
    for (const NumberPart &part : numberParts)
        if (name == part.name)
            return &part;
    return nullptr;
}

// BYMONTH: months 1 to 12; a leap month ("5L") belongs to another calendar
// scale, which `leapMonth` notes.
bool months(const QByteArray &value, Parts &out, bool &leapMonth)
{
    bool ok = true;
    for (QByteArray item : value.split(',')) {
        if (item.endsWith('L') || item.endsWith('l')) {
            leapMonth = true;
            item.chop(1);
        }
        const std::optional<qint64> n = wholeNumber(item);
        ok = ok && n && *n >= 1 && *n <= 12;
        if (ok)
            out.byMonth.append(int(*n));
    }
    return ok;
}

// BYDAY: weekdays, each with its place among the period's (-53 to 53) or
// none.
bool days(const QByteArray &value, Parts &out)
{
    bool ok = true;
    for (const QByteArray &item : value.split(',')) {
        const std::optional<int> day = item.size() >= 2 ? weekday(QByteArrayView(item).last(2)) : std::nullopt;
        const QByteArrayView place = QByteArrayView(item).chopped(std::min<qsizetype>(item.size(), 2));
        const std::optional<qint64> nth = place.isEmpty() ? std::optional<qint64>(0) : wholeNumber(place);
        ok = ok && day && nth && *nth >= -53 && *nth <= 53 && (*nth != 0 || place.isEmpty());
        if (ok)
            out.byDay.append(WeekDay{*day, int(*nth)});
    }
    return ok;
}
} // namespace

std::optional<Parts> parse(const QByteArray &text)
{
    Parts out;
    QList<QByteArray> seen;
    bool leapMonth = false, scale = false, skip = false, gregorian = true;
    for (const QByteArray &piece : text.trimmed().split(';')) {
        if (piece.isEmpty())
            continue; // a trailing semicolon, as some servers write
        const qsizetype equals = piece.indexOf('=');
        if (equals <= 0)
            return std::nullopt;
        const QByteArray name = piece.left(equals).trimmed().toUpper();
        const QByteArray value = piece.mid(equals + 1).trimmed();
        if (seen.contains(name) || value.isEmpty())
            return std::nullopt;
        seen.append(name);
        bool ok = true;
        if (name == "FREQ") {
            const std::optional<Frequency> f = frequency(value);
            ok = bool(f);
            out.frequency = f.value_or(Frequency::daily);
        } else if (name == "INTERVAL" || name == "COUNT") {
            const std::optional<qint64> n = positive(value);
            ok = bool(n);
            (name == "INTERVAL" ? out.interval : out.count) = n.value_or(1);
        } else if (name == "UNTIL") {
            ok = until(value, out);
        } else if (const NumberPart *part = numberPart(name)) {
            ok = numbers(value, part->low, part->high, part->negativeToo, out.*(part->list));
        } else if (name == "BYMONTH") {
            ok = months(value, out, leapMonth);
        } else if (name == "BYDAY") {
            ok = days(value, out);
        } else if (name == "WKST") {
            const std::optional<int> day = weekday(value);
            ok = bool(day);
            out.weekStart = day.value_or(1);
        } else if (name == "RSCALE") {
            scale = true;
            gregorian = qstricmp(value.constData(), "GREGORIAN") == 0;
        } else if (name == "SKIP") {
            ok = qstricmp(value.constData(), "OMIT") == 0 || qstricmp(value.constData(), "BACKWARD") == 0
              || qstricmp(value.constData(), "FORWARD") == 0;
            skip = qstricmp(value.constData(), "OMIT") != 0;
        } else {
            ok = false;
        }
        if (!ok)
            return std::nullopt;
    }
    if (!seen.contains("FREQ") || (leapMonth && !scale))
        return std::nullopt;
    out.otherScale = scale && (!gregorian || skip || leapMonth);
    return out;
}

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
};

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
        default: target = floorDiv(QDate::fromJulianDay(near).year() - m_firstYear, m_plan.interval); break;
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
            from = QDate(int(year), 1, 1).toJulianDay();
            to = QDate(int(year) + 1, 1, 1).toJulianDay();
            break;
        }
        }
        return from < kLastDay;
    }

    bool kept(const Day &d) const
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
        if (p.byDay && !p.weekdays[d.weekday] && !std::binary_search(m_placedDays.begin(), m_placedDays.end(), d.julian))
            return false;
        return p.weeks.isEmpty() || inWeeks(d.julian, p.weeks, p.weekStart);
    }

    // The days a place in BYDAY names (the second Tuesday, the last Friday)
    // in [from, to].
    void placeDays(qint64 from, qint64 last)
    {
        const int firstWeekday = QDate::fromJulianDay(from).dayOfWeek();
        const int lastWeekday = QDate::fromJulianDay(last).dayOfWeek();
        for (const WeekDay &w : m_plan.placed) {
            const qint64 at = w.nth > 0 ? from + (w.day - firstWeekday + 7) % 7 + qint64(w.nth - 1) * 7
                                        : last - (lastWeekday - w.day + 7) % 7 + qint64(w.nth + 1) * 7;
            if (at >= from && at <= last)
                m_placedDays.append(at);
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
        if (!m_plan.placed.isEmpty()) {
            if (m_plan.frequency == Frequency::yearly && m_plan.months.any()) {
                const int year = QDate::fromJulianDay(from).year();
                for (int m = 1; m <= 12; ++m)
                    if (m_plan.months[m]) {
                        const QDate d(year, m, 1);
                        placeDays(d.toJulianDay(), d.toJulianDay() + d.daysInMonth() - 1);
                    }
            } else {
                placeDays(from, to - 1);
            }
            std::sort(m_placedDays.begin(), m_placedDays.end());
        }
        Day d = Day::of(from);
        while (d.julian < to) {
            if (m_plan.months.any() && !m_plan.months[d.month]) {
                d = Day::of(d.julian + d.daysInMonth - d.day + 1); // on to the next month
                continue;
            }
            if (kept(d))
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
    // What the rule leaves out is the first start's: the month and day of
    // a yearly rule, the day of a monthly one, the weekday of a weekly one.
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

std::shared_ptr<const Rule> Rule::fromText(const QByteArray &text)
{
    std::optional<Parts> parts = parse(text);
    if (!parts)
        return nullptr;
    return std::make_shared<Rule>(text.trimmed(), std::move(*parts));
}

std::unique_ptr<RecurrenceWalk> Rule::walk(const CalendarTime &first, const std::optional<CalendarTime> &near) const
{
    if (m_parts.otherScale)
        return Ical::walkRule(m_text, first, near);
    return CalendarRule::walk(m_parts, first, near);
}

} // namespace CalendarRule
