#pragma once
// The agenda of one space over a window: the occurrences of its own
// appointments and the fetched calendar events of the calendars it chose,
// merged into one list sorted by start.
#include "calendar/calendar_item.h"
#include "platform/calendar_store.h"

struct WorkspaceData;

namespace CalendarLogic {
// `fetched` is the calendar bridge's last fetch. Only events of calendars in
// `data.calendarIDs` that start before `to` and end after `from` are kept;
// each carries the ids of the first of the space's links whose id is the
// event's link identifier. Local entries come before calendar entries of the
// same start; the sort is stable and compares starts only. Reads, never
// fails, fetches nothing.
QList<CalendarItem> agenda(const WorkspaceData &data, const QList<CalendarEvent> &fetched, Instant from, Instant to);
} // namespace CalendarLogic
