#pragma once
// The agenda of one space over a window: the occurrences of its own
// appointments and the fetched calendar events of the calendars it chose,
// merged into one list sorted by start.
#include "calendar/calendar_item.h"
#include "core/calendar_event.h"

struct WorkspaceData;

namespace CalendarLogic {
// "mac:", the calendar's id, ":", the item's id, ":" and the start in
// seconds since 1970, shortest form with a fraction ("…:1767225600.0").
// Tells the occurrences of a series apart.
QString eventIdentifier(const CalendarEvent &event);
// The calendar's id, ":" and the item's id: one per series, the id of the
// series' calendar link.
QString linkIdentifier(const CalendarEvent &event);

// `fetched` is the calendar bridge's last fetch. Only events of calendars in
// `data.calendarIDs` that start before `to` and end after `from` are kept;
// each carries the ids of the first of the space's links whose id is the
// event's link identifier. Local entries come before calendar entries of the
// same start; the sort is stable and compares starts only. Reads, never
// fails, fetches nothing.
QList<CalendarItem> agenda(const WorkspaceData &data, const QList<CalendarEvent> &fetched, Instant from, Instant to);
} // namespace CalendarLogic
