#include "calendar/upcoming.h"

#include "calendar/agenda.h"
#include "world/workspace.h"

#include <QSet>

namespace CalendarLogic {

Window nextDays(Instant now, int days)
{
    const QDate today = Days::localDate(now);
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
    QSet<QUuid> tasks;
    for (const WorkTask &t : data.tasks)
        if (t.projectID == projectID && !t.archived)
            tasks.insert(t.id);
    QList<CalendarItem> out;
    for (CalendarItem &item : upcoming(data, fetched, now, days))
        if (item.projectID == projectID || (item.taskID && tasks.contains(*item.taskID)))
            out.append(std::move(item));
    return out;
}

} // namespace CalendarLogic
