#pragma once
// A calendar file's repetition rule (RRULE): its text read as RFC 5545
// writes it, kept as the file wrote it, and its starts reckoned here as RFC
// 5545 says for every frequency (libical 3 walks several shapes wrongly,
// loses an INTERVAL above 32 767 and can spin for seconds on a rule that
// rarely meets its parts). Only a rule of another calendar scale (RSCALE,
// RFC 7529) is still walked by libical, which alone knows those calendars.
//
// A rule that repeats by the day or more slowly is walked one period (day,
// week from WKST, month, year) at a time: the period's days that every
// BYxxx part keeps, each at every time BYHOUR, BYMINUTE and BYSECOND give
// (or the first start's own), BYSETPOS picking among all of them. Where a
// part is absent the first start fills it in (a yearly rule without days
// keeps the first start's month and day, a weekly one its weekday). The
// period that holds a later moment is found by arithmetic, so that a series
// that began decades ago costs no more than one that began yesterday; a
// rule that counts its starts counts those of the periods it passes without
// giving them. Rules that repeat within a day go to platform/calendar_subdaily.h.
//
// Where RFC 5545 leaves a reading open, the rule is read as libical, the
// desktop's own calendars' library, reads it, so that the user sees the
// days the calendar that wrote the file shows: what the rule does not give
// comes from the first start (a yearly BYMONTHDAY without BYMONTH keeps the
// first start's month, a yearly BYWEEKNO without BYDAY its weekday), a
// yearly rule with week numbers steps the years those weeks make up, a
// yearly rule with week numbers and days of the month or year is not
// walked, and the first week of a weekly BYSETPOS is the whole week. A rule
// whose parts no day can meet ends at once.
#include "core/calendar_file.h"

#include <QByteArray>
#include <QList>
#include <memory>
#include <optional>

namespace CalendarRule {

enum class Frequency { secondly, minutely, hourly, daily, weekly, monthly, yearly };

// A day of the week a BYDAY names (Qt's days, Monday 1 … Sunday 7), and its
// place in the month or year (1 the first, -1 the last; 0 every one).
struct WeekDay {
    int day = 1;
    int nth = 0;
};

// The parts of a rule, as written; lists empty when the rule has none.
struct Parts {
    Frequency frequency = Frequency::daily;
    qint64 interval = 1;
    qint64 count = 0; // COUNT; 0 for none
    // UNTIL: a date (at the start of its day), or a time on the series'
    // own clock unless `untilUtc`.
    std::optional<QDate> untilDate;
    QTime untilTime;
    bool untilIsDate = false, untilUtc = false;
    QList<int> bySecond, byMinute, byHour, byMonthDay, byYearDay, byWeekNo, byMonth, bySetPos;
    QList<WeekDay> byDay;
    int weekStart = 1; // WKST, Monday unless the rule says otherwise
    // Another calendar scale than the Gregorian, or a SKIP other than
    // OMIT: walked by libical.
    bool otherScale = false;
};

// The parts of a rule's text; none when the text is out of form (no FREQ,
// a part twice, an unknown part, a value out of its range), as libical
// drops such a rule.
std::optional<Parts> parse(const QByteArray &text);

// The starts `parts` give a series that begins at `first`, from the period
// that holds `near` on when given; none when it can give no start at all.
std::unique_ptr<RecurrenceWalk> walk(const Parts &parts, const CalendarTime &first,
                                     const std::optional<CalendarTime> &near);

// Whether the day (Julian) lies in one of `weeks` (BYWEEKNO: 1 the first
// week of its year, the one with at least four of its days; -1 the last),
// weeks beginning on `weekStart` (Qt's days).
bool inWeeks(qint64 julianDay, const QList<int> &weeks, int weekStart);

// A rule as a calendar file holds it.
class Rule final : public RecurrenceRule {
public:
    Rule(QByteArray text, Parts parts) : m_text(std::move(text)), m_parts(std::move(parts)) {}
    // The rule a text writes; null when the text is out of form.
    static std::shared_ptr<const Rule> fromText(const QByteArray &text);

    std::unique_ptr<RecurrenceWalk> walk(const CalendarTime &first, const std::optional<CalendarTime> &near) const override;
    // The rule's text as the file wrote it.
    const QByteArray &text() const { return m_text; }
    const Parts &parts() const { return m_parts; }

private:
    QByteArray m_text;
    Parts m_parts;
};

} // namespace CalendarRule
