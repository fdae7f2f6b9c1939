/*
 * Decides how one occurrence of a calendar file's event is edited, and finds it again once the
 * edit is written. Planning looks the series up by identity, expands it around the occurrence to
 * confirm it is there, picks the component that takes the edit and fills in texts, times, sequence
 * and stamp. Reading back matches on the original start, which stays put when an occurrence is
 * moved.
 */
#include "calendar/occurrence_change.h"
#include "calendar/occurrences.h"

#include <algorithm>

namespace OccurrenceChange {
namespace {

using CalendarOccurrences::Series;

// Asking for "x#2" makes series() build "x" as well, hence the exact comparison. The result points
// into `document`, which must outlive it.
std::optional<Series> seriesOf(const CalendarDocument &document, const QString &fallbackUid, const QString &uid)
{
    for (const Series &s : CalendarOccurrences::series(document, fallbackUid, uid))
        if (s.uid == uid)
            return s;
    return std::nullopt;
}

// `event` must point into this document's own list, as the pointers held by a Series do.
int indexOf(const CalendarDocument &document, const CalendarComponent *event)
{
    return int(event - document.events.constData());
}

CalendarTime utcFrame()
{
    CalendarTime t;
    t.utc = true;
    return t;
}

CalendarTime dateValue(QDate d)
{
    CalendarTime t;
    t.isDate = true;
    t.date = d;
    t.time = QTime(0, 0);
    return t;
}

// The times `values` take in `event`, each in the frame the event already
// uses: a zone stays that zone, UTC stays UTC. An all-day event takes dates
// (its end the day after its last day); a timed one that was all-day takes
// UTC, which every reader places alike.
void putTimes(CalendarEdit &edit, const CalendarComponent &event, const EventValues &v)
{
    if (v.allDay) {
        const QDate first = Days::localDate(v.start);
        QDate after = Days::localDate(v.end);
        // An end of 5 May 10:00 becomes 6 May, so that the 5th is covered; an end at midnight of 5
        // May already is the day after.
        if (Days::startOfDay(after) != v.end)
            after = after.addDays(1);
        // An empty or reversed span still takes one day.
        if (after <= first)
            after = first.addDays(1);
        edit.start = dateValue(first);
        edit.end = dateValue(after);
        return;
    }
    CalendarTime start = event.start && !event.start->isDate ? *event.start : utcFrame();
    // An event with no timed end of its own, such as one given by a duration, writes its end in
    // the start's frame.
    const CalendarTime end = event.end && !event.end->isDate ? *event.end : start;
    edit.start = CalendarOccurrences::inFrameOf(v.start, start);
    edit.end = CalendarOccurrences::inFrameOf(v.end, end);
}
} // namespace

std::optional<Plan> plan(const CalendarDocument &document, const QString &fallbackUid, const CalendarEvent &occurrence,
                         const EventValues &values, Instant now)
{
    const std::optional<Series> own = seriesOf(document, fallbackUid, occurrence.itemID);
    if (!own)
        return std::nullopt;
    // A second more on each side keeps even an occurrence without length inside the window; the
    // exact start is matched next.
    const QList<CalendarEvent> fresh =
        CalendarOccurrences::expand(*own, occurrence.start.addSeconds(-1), occurrence.end.addSeconds(1));
    const auto found = std::find_if(fresh.begin(), fresh.end(), [&](const CalendarEvent &e) { return e.start == occurrence.start; });
    if (found == fresh.end())
        return std::nullopt;

    Plan out;
    out.current = *found;
    // expand() leaves the calendar's id and title unset.
    out.current.calendarID = occurrence.calendarID;
    out.current.calendarTitle = occurrence.calendarTitle;
    CalendarEdit &edit = out.edit;
    const CalendarComponent *target = nullptr;
    // A lone event has no original start. If several changes replace the same start, the last in
    // the list is taken.
    if (const std::optional<Instant> original = out.current.originalStart) {
        // A repeating event: this occurrence's own changed event, made the
        // first time from the series and rewritten afterwards.
        for (const CalendarComponent *change : own->changes)
            if (CalendarOccurrences::replacedStart(own->main, *change->recurrenceId) == original)
                target = change;
        if (!target && own->main && own->main->start) {
            target = own->main;
            edit.copyOf = true;
            // Names the start being replaced, not the new one, in the frame of the series' start.
            edit.recurrenceId = CalendarOccurrences::inFrameOf(*original, *own->main->start);
            // The copy needs the identity the series goes by when its main event writes none.
            if (own->main->uid.isEmpty())
                edit.uid = own->uid;
        }
    } else {
        target = own->main;
    }
    if (!target)
        return std::nullopt;

    edit.component = indexOf(document, target);
    edit.title = values.title;
    edit.notes = values.notes;
    edit.location = values.location;
    putTimes(edit, *target, values);
    // A negative sequence counts as 0: -1 gives 1, 4 gives 5.
    edit.sequence = std::max(0, target->sequence) + 1;
    edit.stamp = now;
    return out;
}

CalendarEvent readBack(const CalendarDocument &after, const QString &fallbackUid, const CalendarEvent &current,
                       const EventValues &values)
{
    // Filled in as the fallback first; a match below replaces it whole.
    CalendarEvent out = current;
    out.title = values.title;
    out.notes = values.notes;
    out.location = values.location;
    out.start = values.start;
    out.end = values.end;
    out.allDay = values.allDay;
    // Searched around the new times, since the occurrence may have moved. For a lone event both
    // original starts are absent, which compares equal.
    if (const std::optional<Series> own = seriesOf(after, fallbackUid, current.itemID))
        for (const CalendarEvent &e :
             CalendarOccurrences::expand(*own, Days::addDays(values.start, -1), Days::addDays(values.end, 1)))
            if (e.originalStart == current.originalStart) {
                out = e;
                out.calendarID = current.calendarID;
                out.calendarTitle = current.calendarTitle;
            }
    return out;
}

} // namespace OccurrenceChange
