#pragma once
// The steps of a repetition rule that repeats within a day (HOURLY,
// MINUTELY, SECONDLY), reckoned here rather than by libical, whose jump to
// a later start keeps the phase of such a rule only when its interval
// divides an hour or a day, and which runs an HOURLY rule's BYHOUR as a
// list of hours regardless of its interval. Every start is the series'
// first start plus a whole number of intervals on its own wall clock, kept
// or dropped by the rule's BYxxx parts as RFC 5545 says: BYMINUTE and
// BYSECOND fill each hour or minute where the rule repeats more slowly
// than them, every other part keeps or drops a whole interval, and
// BYSETPOS picks among what one interval holds. A jump to a later start
// finds its interval by division, so a series that began years ago costs
// no more than one that began yesterday.
#include "core/calendar_file.h"

#include <QList>
#include <memory>
#include <optional>

namespace SubDaily {

// A rule's parts as they matter here; lists empty when the rule has none.
struct Rule {
    qint64 unit = 3600; // the frequency's seconds: 3600 HOURLY, 60 MINUTELY, 1 SECONDLY
    qint64 interval = 1;
    int count = 0; // COUNT; 0 for none
    // UNTIL on the series' wall clock, last start included.
    std::optional<QDateTime> until;
    QList<int> bySecond, byMinute, byHour;
    QList<int> byDay; // Qt's days of the week, Monday 1 … Sunday 7
    QList<int> byMonthDay, byYearDay, byMonth, bySetPos;
    QList<int> byWeekNo; // the weeks of the year, counted from
    int weekStart = 1;   // this day (Qt's)
};

// The starts `rule` gives a series that begins at `first` (a time, not a
// date), from the interval that holds `near` on when given. None when the
// rule can give no start at all.
std::unique_ptr<RecurrenceWalk> walk(const Rule &rule, const CalendarTime &first, const std::optional<CalendarTime> &near);

} // namespace SubDaily
