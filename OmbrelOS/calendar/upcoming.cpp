/*
 * Sets the window of coming days, takes the agenda inside it and groups its items by project.
 * nextDays gives upcoming its bounds, appointmentsByProject groups what upcoming returns, and
 * projectAppointments picks one project out of that grouping.
 */
#include "calendar/upcoming.h"

#include "calendar/agenda.h"
#include "world/workspace.h"

#include <QSet>
#include <algorithm>

namespace CalendarLogic {

Window nextDays(Instant now, int days)
{
    const QDate today = Days::localDate(now);
    // Counted in dates, not in blocks of 24 hours, so a day shortened or lengthened by summer time
    // is still one day. At 15:00 on 10 June, 1 day runs from the start of 10 June to the start of
    // 11 June.
    return {Days::startOfDay(today), Days::startOfDay(today.addDays(days))};
}

QList<CalendarItem> upcoming(const WorkspaceData &data, const QList<CalendarEvent> &fetched, Instant now, int days)
{
    const Window w = nextDays(now, days);
    return agenda(data, fetched, w.from, w.to);
}

QList<CalendarItem> projectAppointments(const WorkspaceData &data, const QList<CalendarEvent> &fetched,
                                        const QUuid &projectID, Instant now, int days)
{
    // Groups the whole agenda to read one entry; a project without appointments gets an empty
    // list.
    return appointmentsByProject(data, fetched, now, days).value(projectID);
}

QHash<QUuid, QList<CalendarItem>> appointmentsByProject(const WorkspaceData &data, const QList<CalendarEvent> &fetched,
                                                        Instant now, int days)
{
    const QList<CalendarItem> items = upcoming(data, fetched, now, days);
    // The projects of the unarchived tasks, by task: only where an
    // appointment is tied to a task.
    QMultiHash<QUuid, QUuid> taskProjects;
    if (std::any_of(items.cbegin(), items.cend(), [](const CalendarItem &item) { return item.taskID.has_value(); }))
        for (const WorkTask &t : data.tasks)
            if (t.projectID && !t.archived)
                taskProjects.insert(t.id, *t.projectID);
    QHash<QUuid, QList<CalendarItem>> out;
    for (const CalendarItem &item : items) {
        QList<QUuid> projects;
        if (item.projectID)
            projects.append(*item.projectID);
        // Equal keys lie together in a QMultiHash, so the walk ends at the first other key. An
        // item tied to a project both directly and through its task is listed there once.
        if (item.taskID)
            for (auto at = taskProjects.constFind(*item.taskID); at != taskProjects.cend() && at.key() == *item.taskID; ++at)
                if (!projects.contains(*at))
                    projects.append(*at);
        // Items are walked in agenda order, so each project's list keeps that order.
        for (const QUuid &project : std::as_const(projects))
            out[project].append(item);
    }
    return out;
}

} // namespace CalendarLogic
