#pragma once
// When the events of a calendar file occur: a file's events grouped into
// series, each series expanded into its occurrences inside a window, with
// its excluded dates, extra dates and changed or cancelled occurrences.
// Works on the plain values a calendar file is read into; reads no file.
#include "core/calendar_event.h"
#include "core/calendar_file.h"

#include <atomic>

namespace CalendarOccurrences {
// The most recurrence steps one series may take in one query, so a rule
// that repeats every second cannot stall a load.
inline constexpr int maxSteps = 20000;
// The most occurrences one series gives in one window, the earliest first:
// an hourly series fills a 90-day window with 2 160; one that repeats every
// minute would give 129 600, and forty of them gigabytes.
inline constexpr int maxOccurrences = 2500;

// One event series of a file: its main event (none when the file holds only
// changed occurrences) and its changed or cancelled occurrences.
struct Series {
    QString uid;
    const CalendarComponent *main = nullptr;
    QList<const CalendarComponent *> changes;
};

// The series of a document in file order, pointing into it. Each main
// event is a series of its own: the first of a UID takes that UID, the n-th
// (n > 1) UID + "#n" (files that give two events one UID mean both); one
// without a UID takes `fallbackUid` (the file's base name), the n-th of
// them `fallbackUid` + "#n". A changed occurrence belongs to the series of
// its UID whose main event gives its RECURRENCE-ID (else to the first of
// them); one without a UID to the last main event without one before it
// (else to the first).
// With `only`, the series of that identity alone, and those that share its
// UID, without looking at any other event.
QList<Series> series(const CalendarDocument &document, const QString &fallbackUid,
                     const std::optional<QString> &only = std::nullopt);

// The moment a file's time names: a date at the user's local midnight, a
// UTC time as such, a zoned time in its zone, a floating time (or one whose
// zone is unknown) in the user's local time, a reading that clock skips
// with the offset before the gap and one it shows twice as the first. None
// when unreadable.
std::optional<Instant> instant(const CalendarTime &t);
// The start of the occurrence a changed one replaces, as its RECURRENCE-ID
// names it in the series of `main` (null when the file holds no main
// event): a time given for a series of whole days names the day its
// reading is written on, in whatever frame it is given (midnight in UTC
// for the day it means), as libical and other readers take it; any other
// the moment it names. None when unreadable.
std::optional<Instant> replacedStart(const CalendarComponent *main, const CalendarTime &recurrenceId);
// `at` as a time of the frame of `like`: a date, UTC, the same zone (its
// name kept as spelled), or the user's local wall clock.
CalendarTime inFrameOf(Instant at, const CalendarTime &like);

// The occurrences of one series that meet the window (start before `to`
// and end after `from`; one without length when it lies inside it), sorted
// as they are found: the series' own, then its changed occurrences. The
// calendar's id and title are left for the caller. Only the steps near the
// window are taken, at most `maxSteps` of them, and at most `limit`
// occurrences are given. Gives up, with what it has, when `stop` is set.
QList<CalendarEvent> expand(const Series &series, Instant from, Instant to, int limit = maxOccurrences,
                            const std::atomic_bool *stop = nullptr);
} // namespace CalendarOccurrences
