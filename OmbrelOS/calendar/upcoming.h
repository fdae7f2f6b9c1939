#pragma once
// The appointments of the coming days: the agenda of a space from the start
// of today over a number of calendar days, and the part of it that belongs
// to one project. A repeating appointment counts once per occurrence.
#include "calendar/calendar_item.h"
#include "core/calendar_event.h"

#include <QHash>

struct WorkspaceData;

namespace CalendarLogic {
// From the start of `now`'s day to the start of the day `days` calendar
// days later (end excluded).
struct Window {
    Instant from;
    Instant to;
};
Window nextDays(Instant now, int days);

// The space's agenda over nextDays(now, days): its appointments'
// occurrences and the fetched events of its chosen calendars, by start.
QList<CalendarItem> upcoming(const WorkspaceData &data, const QList<CalendarEvent> &fetched, Instant now, int days);

// Of those, the project's: items whose project is `projectID`, or whose task
// is one of the project's unarchived tasks. A calendar event takes its
// project and task from its link.
QList<CalendarItem> projectAppointments(const WorkspaceData &data, const QList<CalendarEvent> &fetched,
                                        const QUuid &projectID, Instant now, int days = 30);
// The same for every project at once, by project: one pass over the agenda
// however many projects the space has.
QHash<QUuid, QList<CalendarItem>> appointmentsByProject(const WorkspaceData &data, const QList<CalendarEvent> &fetched,
                                                        Instant now, int days = 30);
} // namespace CalendarLogic
