#include "dashboard/projects.h"

#include "calendar/upcoming.h"
#include "dashboard/briefing.h"
#include "finance/book.h"
#include "records/clients.h"

namespace Dashboard {

QList<WorkProject> visibleProjects(const WorkspaceData &space, bool archived, const QString &query)
{
    QList<WorkProject> out;
    for (const WorkProject &p : space.projects)
        if (p.archived == archived && matches(p.title + QLatin1Char(' ') + p.detail, query))
            out.append(p);
    return out;
}

QString ProjectSummary::progress() const
{
    return QStringLiteral("%1 de %2 tarefas concluídas").arg(done).arg(tasks.size());
}

QString ProjectSummary::appointmentsTitle() const
{
    return QStringLiteral("Compromissos · próximos 30 dias · %1").arg(appointments.size());
}

ProjectSummary summarize(const WorkspaceData &space, const QList<CalendarEvent> &fetched, const WorkProject &project,
                         Instant now)
{
    ProjectSummary s;
    for (const WorkTask &t : space.tasks)
        if (t.projectID == project.id && !t.archived) {
            s.tasks.append(t);
            if (t.status == WorkStatus::done)
                ++s.done;
        }
    if (project.clientID)
        if (const WorkClient *c = Clients::firstClient(space, *project.clientID))
            s.client = c->name;
    s.appointments = CalendarLogic::projectAppointments(space, fetched, project.id, now, projectAppointmentDays);
    for (const WorkAttachment &a : space.attachments.value_or(QList<WorkAttachment>()))
        if (!a.archived && a.projectID == project.id)
            ++s.attachments;
    for (const FinanceEntry &e : FinanceBook::financial(space).entries)
        if (!e.archived && e.projectID == project.id)
            ++s.entries;
    return s;
}

QString attachmentsLine(int count) { return QStringLiteral("%1 ficheiros associados na Biblioteca").arg(count); }
QString entriesLine(int count) { return QStringLiteral("%1 movimentos financeiros associados").arg(count); }

WorkTask newProjectTask(const QUuid &projectID)
{
    WorkTask t{QString()};
    t.projectID = projectID;
    return t;
}

} // namespace Dashboard
