#include "platform/calendar_subdaily.h"
#include "platform/calendar_rule.h"

#include <QHash>
#include <algorithm>
#include <numeric>

namespace SubDaily {

namespace {
constexpr qint64 kDay = 86400;
// The checks one walk may make of intervals and days the rule leaves out
// before it gives up: a rule whose parts never meet (BYMONTH=2 with
// BYMONTHDAY=30) ends instead of searching for ever, and one that meets
// them rarely is still found for decades.
constexpr int kChecks = 100000;
// The days in a row the rule's day parts may leave out before the walk asks
// whether any day at all can meet them.
constexpr int kDaysBeforeProbe = 400;

qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
qint64 ceilDiv(qint64 a, qint64 b) { return -floorDiv(-a, b); }

// A wall-clock reading as seconds counted from the start of the Julian
// days, so that readings subtract as a clock on the wall would.
qint64 wallSeconds(QDate date, QTime time) { return date.toJulianDay() * kDay + time.msecsSinceStartOfDay() / 1000; }

// The values of a list that lie in [low, high], sorted, each once; the
// negative forms of BYMONTHDAY, BYYEARDAY and BYSETPOS are kept as such.
QList<int> within(const QList<int> &values, int low, int high, bool negativeToo = false)
{
    QList<int> out;
    for (int v : values)
        if ((v >= low && v <= high) || (negativeToo && v <= -low && v >= -high))
            out.append(v);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Whether `value` is named by `list`, whose negative entries count from
// the end of a span of `size`.
bool names(const QList<int> &list, int value, int size)
{
    for (int v : list)
        if (v == value || (v < 0 && size + 1 + v == value))
            return true;
    return false;
}

class Walk final : public RecurrenceWalk {
public:
    Walk(const Rule &rule, const CalendarTime &first, QList<qint64> offsets, QList<int> byHour, QList<int> byMinute,
         QList<int> bySecond)
        : m_frame(first), m_rule(rule), m_offsets(std::move(offsets)), m_byHour(std::move(byHour)),
          m_byMinute(std::move(byMinute)), m_bySecond(std::move(bySecond))
    {
        m_first = wallSeconds(first.date, first.time);
        m_base = floorDiv(m_first, rule.unit) * rule.unit;
        m_period = rule.interval * rule.unit;
        if (rule.until)
            m_until = wallSeconds(rule.until->date(), rule.until->time());
        m_byDays = !rule.byMonth.isEmpty() || !rule.byDay.isEmpty() || !rule.byMonthDay.isEmpty() || !rule.byYearDay.isEmpty()
                || !rule.byWeekNo.isEmpty();
    }

    bool limited() const { return m_byDays || !m_byHour.isEmpty() || !m_byMinute.isEmpty() || !m_bySecond.isEmpty(); }

    // Starts at the interval that holds `near`; a rule that counts its
    // starts counts those of the intervals it passes.
    void jumpTo(qint64 near)
    {
        if (near <= m_first)
            return;
        const qint64 k = std::max<qint64>(0, floorDiv(near - m_base, m_period));
        if (m_rule.count && k > 0 && limited()) {
            if (m_byDays && !someDayKept()) {
                m_ended = true;
                return;
            }
            const qint64 before = startsBefore(k);
            if (before >= m_rule.count) {
                m_ended = true;
                return;
            }
            m_given = before;
        } else if (m_rule.count && k > 0) {
            // Every interval gives each of its starts; the first loses
            // those before the series' first start.
            const qint64 firstOnes =
                std::count_if(m_offsets.begin(), m_offsets.end(), [&](qint64 o) { return m_base + o >= m_first; });
            const qint64 before = firstOnes + (k - 1) * m_offsets.size();
            if (before >= m_rule.count) {
                m_ended = true;
                return;
            }
            m_given = before;
        }
        m_k = k;
    }

    std::optional<CalendarTime> next() override
    {
        while (!m_ended) {
            if (m_index == 0) {
                const qint64 start = m_base + m_k * m_period;
                if (start >= kLastDay * kDay)
                    break;
                qint64 resume = 0;
                if (!kept(start, resume)) {
                    m_k = std::max(m_k + 1, ceilDiv(resume - m_base, m_period));
                    continue;
                }
            }
            const qint64 at = m_base + m_k * m_period + m_offsets[m_index];
            if (++m_index == m_offsets.size()) {
                m_index = 0;
                ++m_k;
            }
            if (at < m_first)
                continue;
            if ((m_until && at > *m_until) || (m_rule.count && m_given >= m_rule.count))
                break;
            ++m_given;
            const QDate day = QDate::fromJulianDay(floorDiv(at, kDay));
            return m_frame.withReading(day, QTime::fromMSecsSinceStartOfDay(int(at - floorDiv(at, kDay) * kDay) * 1000));
        }
        m_ended = true;
        return std::nullopt;
    }

private:
    // The Julian day of 10000-01-01: no start is sought beyond it.
    static constexpr qint64 kLastDay = 5373485;

    bool spent()
    {
        if (--m_checks > 0)
            return false;
        m_ended = true;
        return true;
    }

    // Whether any day at all meets the rule's day parts: the years 2001 to
    // 2028 hold every kind of year (each weekday of 1 January, common and
    // leap), and with it every way days of months, years and weeks fall.
    bool someDayKept() const
    {
        for (QDate month(2001, 1, 1); month.year() < 2029; month = month.addMonths(1)) {
            if (!m_rule.byMonth.isEmpty() && !m_rule.byMonth.contains(month.month()))
                continue;
            const qint64 from = month.toJulianDay();
            for (qint64 day = from; day < from + month.daysInMonth(); ++day)
                if (dayKept(day))
                    return true;
        }
        return false;
    }

    // Whether the interval that begins at `start` is kept by BYHOUR,
    // BYMINUTE and BYSECOND.
    bool timeKept(qint64 start) const
    {
        const int inDay = int(start - floorDiv(start, kDay) * kDay);
        return (m_byHour.isEmpty() || m_byHour.contains(inDay / 3600))
            && (m_byMinute.isEmpty() || m_byMinute.contains(inDay / 60 % 60))
            && (m_bySecond.isEmpty() || m_bySecond.contains(inDay % 60));
    }

    // How many intervals begin in [from, to).
    qint64 intervalsIn(qint64 from, qint64 to) const
    {
        return std::max<qint64>(0, ceilDiv(to - m_base, m_period) - ceilDiv(from - m_base, m_period));
    }

    // How many intervals that BYHOUR, BYMINUTE and BYSECOND keep begin in
    // [from, to), both within one day: each interval is looked at where
    // there are fewer of them than spans of the day those parts keep (each
    // hour, minute or second they name), else the intervals of each span
    // are counted by division.
    qint64 keptIntervalsIn(qint64 from, qint64 to) const
    {
        if (m_byHour.isEmpty() && m_byMinute.isEmpty() && m_bySecond.isEmpty())
            return intervalsIn(from, to);
        const qint64 dayStart = floorDiv(from, kDay) * kDay;
        const qint64 hours = m_byHour.isEmpty() ? 24 : m_byHour.size();
        const qint64 minutes = m_byMinute.isEmpty() ? (m_bySecond.isEmpty() ? 1 : 60) : m_byMinute.size();
        const qint64 seconds = m_bySecond.isEmpty() ? 1 : m_bySecond.size();
        const qint64 all = intervalsIn(from, to);
        if (all <= hours * minutes * seconds) {
            qint64 n = 0;
            for (qint64 k = ceilDiv(from - m_base, m_period); m_base + k * m_period < to; ++k)
                n += timeKept(m_base + k * m_period);
            return n;
        }
        const auto span = [&](qint64 at, qint64 length) {
            return intervalsIn(std::max(at, from), std::min(at + length, to));
        };
        qint64 n = 0;
        for (qint64 h = 0; h < 24; ++h) {
            if (!m_byHour.isEmpty() && !m_byHour.contains(int(h)))
                continue;
            const qint64 hour = dayStart + h * 3600;
            if (m_byMinute.isEmpty() && m_bySecond.isEmpty()) {
                n += span(hour, 3600);
                continue;
            }
            for (qint64 m = 0; m < 60; ++m) {
                if (!m_byMinute.isEmpty() && !m_byMinute.contains(int(m)))
                    continue;
                const qint64 minute = hour + m * 60;
                if (m_bySecond.isEmpty()) {
                    n += span(minute, 60);
                    continue;
                }
                for (int s : m_bySecond)
                    n += span(minute + s, 1);
            }
        }
        return n;
    }

    // How many starts the intervals before the `k`th give, counted a day
    // at a time: a day the day parts leave out gives none, and the days
    // whose intervals fall alike (the same time after the day begins) give
    // alike, so each such way is counted once; without day parts, the
    // days repeat in rounds of a few, each round counted once.
    qint64 startsBefore(qint64 k)
    {
        const qint64 end = m_base + k * m_period;
        QHash<qint64, qint64> byPhase;
        const auto inDay = [&](qint64 day) -> qint64 {
            if (m_byDays && !dayKept(day))
                return 0;
            const qint64 from = std::max(day * kDay, m_base), to = std::min(day * kDay + kDay, end);
            if (from != day * kDay || to != day * kDay + kDay)
                return keptIntervalsIn(from, to);
            const qint64 phase = (from - m_base) % m_period;
            auto known = byPhase.constFind(phase);
            if (known == byPhase.constEnd())
                known = byPhase.insert(phase, keptIntervalsIn(from, to));
            return *known;
        };
        qint64 day = floorDiv(m_base, kDay);
        const qint64 lastDay = floorDiv(end - 1, kDay);
        qint64 intervals = 0;
        if (!m_byDays && lastDay - day > 1) {
            const qint64 round = m_period / std::gcd(m_period, kDay);
            const qint64 rounds = (lastDay - day - 1) / round; // of the whole days between the first and the last
            if (rounds > 0 && round <= 4096) {
                intervals += inDay(day++);
                qint64 one = 0;
                for (qint64 i = 0; i < round; ++i)
                    one += inDay(day + i);
                intervals += rounds * one;
                day += rounds * round;
            }
        }
        for (; day <= lastDay && intervals <= m_rule.count; ++day)
            intervals += inDay(day);
        qint64 starts = intervals * m_offsets.size();
        // The first interval gives nothing before the series' first start.
        if (timeKept(m_base) && (!m_byDays || dayKept(floorDiv(m_base, kDay))))
            starts -= std::count_if(m_offsets.begin(), m_offsets.end(), [&](qint64 o) { return m_base + o < m_first; });
        return starts;
    }

    bool dayKept(qint64 julianDay) const
    {
        const QDate d = QDate::fromJulianDay(julianDay);
        return (m_rule.byMonth.isEmpty() || m_rule.byMonth.contains(d.month()))
            && (m_rule.byDay.isEmpty() || m_rule.byDay.contains(d.dayOfWeek()))
            && (m_rule.byMonthDay.isEmpty() || names(m_rule.byMonthDay, d.day(), d.daysInMonth()))
            && (m_rule.byYearDay.isEmpty() || names(m_rule.byYearDay, d.dayOfYear(), d.daysInYear()))
            && (m_rule.byWeekNo.isEmpty() || CalendarRule::inWeeks(julianDay, m_rule.byWeekNo, m_rule.weekStart));
    }

    // Whether the interval that begins at `start` is kept by the rule's
    // parts; when it is not, `resume` is the first moment one may be.
    bool kept(qint64 start, qint64 &resume)
    {
        const qint64 day = floorDiv(start, kDay);
        if (m_byDays && !dayKept(day)) {
            qint64 next = day + 1;
            for (int skipped = 0; !dayKept(next) && next < kLastDay; ++skipped, ++next) {
                if (spent())
                    return false;
                if (skipped == kDaysBeforeProbe && !m_probed) {
                    m_probed = true;
                    if (!someDayKept()) {
                        m_ended = true;
                        return false;
                    }
                }
            }
            resume = next * kDay;
            return false;
        }
        const int inDay = int(start - day * kDay);
        // Each part that leaves this interval out sends the search to the
        // next value it names, or past the unit above it.
        const auto following = [&](const QList<int> &list, int value, qint64 unitStart, qint64 unit, qint64 whole) {
            const auto later = std::upper_bound(list.begin(), list.end(), value);
            resume = later != list.end() ? unitStart + *later * unit : unitStart + whole;
        };
        if (!m_byHour.isEmpty() && !m_byHour.contains(inDay / 3600))
            following(m_byHour, inDay / 3600, day * kDay, 3600, kDay);
        else if (!m_byMinute.isEmpty() && !m_byMinute.contains(inDay / 60 % 60))
            following(m_byMinute, inDay / 60 % 60, start - inDay % 3600, 60, 3600);
        else if (!m_bySecond.isEmpty() && !m_bySecond.contains(inDay % 60))
            following(m_bySecond, inDay % 60, start - inDay % 60, 1, 60);
        else
            return true;
        spent();
        return false;
    }

    CalendarTime m_frame;
    Rule m_rule;
    QList<qint64> m_offsets; // the starts of one interval, from its beginning
    QList<int> m_byHour, m_byMinute, m_bySecond; // the parts that keep or drop whole intervals
    bool m_byDays = false;
    qint64 m_first = 0, m_base = 0, m_period = 1;
    std::optional<qint64> m_until;
    qint64 m_k = 0;       // the interval walked
    qsizetype m_index = 0; // the next of its starts
    qint64 m_given = 0;   // starts given, counted from the first
    int m_checks = kChecks;
    bool m_probed = false; // whether someDayKept has been asked
    bool m_ended = false;
};
} // namespace

std::unique_ptr<RecurrenceWalk> walk(const Rule &given, const CalendarTime &first, const std::optional<CalendarTime> &near)
{
    if (!first.valid() || first.isDate || given.interval < 1 || (given.unit != 3600 && given.unit != 60 && given.unit != 1))
        return nullptr;
    Rule rule = given;
    rule.byMonth = within(given.byMonth, 1, 12);
    rule.byDay = within(given.byDay, 1, 7);
    rule.byMonthDay = within(given.byMonthDay, 1, 31, true);
    rule.byYearDay = within(given.byYearDay, 1, 366, true);
    rule.byWeekNo = within(given.byWeekNo, 1, 53, true);
    const QList<int> hours = within(given.byHour, 0, 23);
    const QList<int> minutes = within(given.byMinute, 0, 59);
    const QList<int> seconds = within(given.bySecond, 0, 59);
    // A part whose values all lie out of range names nothing at all.
    using Part = std::pair<const QList<int> *, const QList<int> *>;
    for (const auto &[asked, kept] : {Part{&given.byMonth, &rule.byMonth}, Part{&given.byDay, &rule.byDay},
                                      Part{&given.byMonthDay, &rule.byMonthDay}, Part{&given.byYearDay, &rule.byYearDay},
                                      Part{&given.byWeekNo, &rule.byWeekNo},
                                      Part{&given.byHour, &hours}, Part{&given.byMinute, &minutes},
                                      Part{&given.bySecond, &seconds}})
        if (!asked->isEmpty() && kept->isEmpty())
            return nullptr;

    // What fills one interval: the minutes and seconds of an hour, the
    // seconds of a minute, each from the first start where the rule names
    // none; the parts at or above the rule's own unit keep or drop it.
    const bool hourly = rule.unit == 3600, minutely = rule.unit == 60;
    QList<qint64> offsets;
    const QList<int> fillMinutes = hourly ? (minutes.isEmpty() ? QList<int>{first.time.minute()} : minutes) : QList<int>{0};
    const QList<int> fillSeconds =
        hourly || minutely ? (seconds.isEmpty() ? QList<int>{first.time.second()} : seconds) : QList<int>{0};
    for (int m : fillMinutes)
        for (int s : fillSeconds)
            offsets.append(qint64(m) * 60 + s);
    std::sort(offsets.begin(), offsets.end());
    if (!rule.bySetPos.isEmpty()) {
        QList<qint64> picked;
        for (int p : within(rule.bySetPos, 1, 366, true)) {
            const qsizetype i = p > 0 ? p - 1 : offsets.size() + p;
            if (i >= 0 && i < offsets.size())
                picked.append(offsets[i]);
        }
        std::sort(picked.begin(), picked.end());
        picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
        offsets = picked;
    }
    if (offsets.isEmpty())
        return nullptr;

    // Hours limit every such rule, minutes one that repeats by the minute
    // or faster, seconds one that repeats by the second.
    auto out = std::make_unique<Walk>(rule, first, std::move(offsets), hours, hourly ? QList<int>{} : minutes,
                                      hourly || minutely ? QList<int>{} : seconds);
    if (near && near->valid())
        out->jumpTo(wallSeconds(near->date, near->time));
    return out;
}

} // namespace SubDaily
