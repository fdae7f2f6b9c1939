#pragma once
// The change of one occurrence of a calendar file's event, decided without
// touching the file: which event of the file takes it (the occurrence's own
// changed event, a new one made from the series for a repeating event, or
// the event itself), and the texts and times it takes, each time in the
// frame the event already uses. The file's writer carries it out.
#include "core/calendar_event.h"
#include "core/calendar_file.h"

namespace OccurrenceChange {

struct Plan {
    CalendarEdit edit;
    // The occurrence as the file holds it now.
    CalendarEvent current;
};

// Finds `occurrence` afresh in `document` (its series, starting where the
// occurrence says) and plans putting `values` into it alone; `now` stamps
// the change. None when the occurrence is no longer there.
std::optional<Plan> plan(const CalendarDocument &document, const QString &fallbackUid, const CalendarEvent &occurrence,
                         const EventValues &values, Instant now);

// The occurrence as `after` (the file once changed) now gives it; `current`
// with `values` when it cannot be found again.
CalendarEvent readBack(const CalendarDocument &after, const QString &fallbackUid, const CalendarEvent &current,
                       const EventValues &values);

} // namespace OccurrenceChange
