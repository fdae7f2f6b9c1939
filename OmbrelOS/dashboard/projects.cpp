/*
 * Gathers what each project's card shows by going through a space's records once and filing them
 * under their project id. The ProjectSummaries constructor fills two hashes, one of figures by
 * project and one of client names; of() then only looks up and copies. Tasks are kept as
 * positions, so of() relies on being handed the same task list again. summarize() does both steps
 * for a single project.
 */
#include "dashboard/projects.h"

#include "calendar/upcoming.h"
#include "dashboard/briefing.h"
#include "finance/book.h"
#include "records/clients.h"

namespace Dashboard {

QList<WorkProject> visibleProjects(const WorkspaceData &space, bool archived, const QString &query)
{
    // Title and detail are searched as one text, so a query may run across both: "site novo" finds
    // the title "Site" with the detail "novo".
    QList<WorkProject> out;
    for (const WorkProject &p : space.projects)
        if (p.archived == archived && matches(p.title + QLatin1Char(' ') + p.detail, query))
            out.append(p);
    return out;
}

QString ProjectSummary::progress() const
{
    return QStringLiteral("%1 de %2 tarefas concluídas").arg(done).arg(total);
}

QString ProjectSummary::appointmentsTitle() const
{
    return QStringLiteral("Compromissos · próximos 30 dias · %1").arg(appointments.size());
}

ProjectSummaries::ProjectSummaries(const WorkspaceData &space, const QList<CalendarEvent> &fetched, Instant now)
{
    m_byProject.reserve(space.projects.size());
    for (qsizetype i = 0; i < space.tasks.size(); ++i)
        if (const WorkTask &t = space.tasks.at(i); t.projectID && !t.archived) {
            // Indexing creates the entry when it is missing, also for an id that no project of the
            // space has; such entries are simply not asked for. The reference is used up before
            // the next insertion, which could invalidate it.
            Gathered &g = m_byProject[*t.projectID];
            g.tasks.append(i);
            if (t.status == WorkStatus::done)
                ++g.summary.done;
        }
    const QHash<QUuid, QList<CalendarItem>> appointments =
        CalendarLogic::appointmentsByProject(space, fetched, now, projectAppointmentDays);
    // A project with appointments but no tasks gets its entry here.
    for (auto at = appointments.cbegin(); at != appointments.cend(); ++at)
        m_byProject[at.key()].summary.appointments = at.value();
    const QList<WorkAttachment> files = space.attachments.value_or(QList<WorkAttachment>());
    for (const WorkAttachment &a : files)
        if (!a.archived && a.projectID)
            ++m_byProject[*a.projectID].summary.attachments;
    for (const QList<FinanceEntry> walked = FinanceBook::financial(space).entries; const FinanceEntry &e : walked)
        if (!e.archived && e.projectID)
            ++m_byProject[*e.projectID].summary.entries;
    const QList<WorkClient> clients = space.clients.value_or(QList<WorkClient>());
    m_clientNames.reserve(clients.size());
    // insert() would replace an earlier name, so the test is what lets the first client of an id
    // win.
    for (const WorkClient &c : clients)
        if (!m_clientNames.contains(c.id))
            m_clientNames.insert(c.id, c.name);
}

ProjectSummary ProjectSummaries::of(const WorkProject &project, const QList<WorkTask> &spaceTasks, bool tasks) const
{
    ProjectSummary s;
    if (const auto at = m_byProject.constFind(project.id); at != m_byProject.cend()) {
        s = at->summary;
        // The total comes from the stored positions, so it is right even when the tasks themselves
        // are left out.
        s.total = int(at->tasks.size());
        if (tasks) {
            s.tasks.reserve(at->tasks.size());
            // The positions hold only for the list the constructor read; after a task was added or
            // removed they could point to another task or past the end.
            for (qsizetype i : at->tasks)
                s.tasks.append(spaceTasks.at(i));
        }
    }
    // Outside the block above, so a project with no gathered records still shows its client. An
    // unknown client id leaves the name unset.
    if (project.clientID)
        if (const auto name = m_clientNames.constFind(*project.clientID); name != m_clientNames.cend())
            s.client = *name;
    return s;
}

ProjectSummary summarize(const WorkspaceData &space, const QList<CalendarEvent> &fetched, const WorkProject &project,
                         Instant now)
{
    // This goes through the whole space for one project; for several cards, build one
    // ProjectSummaries and call of() for each.
    return ProjectSummaries(space, fetched, now).of(project, space.tasks);
}

QString attachmentsLine(int count) { return QStringLiteral("%1 ficheiros associados na Biblioteca").arg(count); }
QString entriesLine(int count) { return QStringLiteral("%1 movimentos financeiros associados").arg(count); }

WorkTask newProjectTask(const QUuid &projectID)
{
    // Only the project is set here; the task is returned and belongs to no space yet.
    WorkTask t{QString()};
    t.projectID = projectID;
    return t;
}

} // namespace Dashboard
