// Checking and labelling the records an event of the calendars is tied to.
#include "calendar/relation.h"
#include "core/error.h"
#include "records/clients.h"
#include "records/reference.h"

// Completes a choice of task, project and client by walking up from task to project to client,
// where a link found on a record replaces the id passed in. Labelling derives nothing: it looks up
// the three ids as given and skips those without a record. Both look clients up in
// Clients::customerList, so one absent from that list counts as gone.
CalendarLink CalendarLinks::relation(const WorkspaceData &space, const std::optional<QUuid> &project, const std::optional<QUuid> &client,
                                     const std::optional<QUuid> &task)
{
    std::optional<QUuid> projectID = project;
    std::optional<QUuid> clientID = client;
    if (task) {
        const WorkTask *t = firstWithId(space.tasks, task);
        if (!t)
            throw WorkspaceError(QStringLiteral("A tarefa associada já não está disponível neste espaço."));
        // A task without a project leaves the caller's project standing.
        if (t->projectID)
            projectID = t->projectID;
    }
    if (projectID) {
        const WorkProject *p = firstWithId(space.projects, projectID);
        if (!p)
            throw WorkspaceError(QStringLiteral("O projeto associado já não está disponível neste espaço."));
        if (p->clientID)
            clientID = p->clientID;
    }
    const QList<WorkClient> clientList = Clients::customerList(space);
    // Checked last, on the final id: a missing client passed in goes unnoticed when the project
    // names its own.
    if (clientID && !firstWithId(clientList, clientID))
        throw WorkspaceError(QStringLiteral("O cliente associado já não está disponível neste espaço."));
    return CalendarLink(QString(), projectID, clientID, task);
}

QString CalendarLinks::relationLabel(const WorkspaceData &space, const std::optional<QUuid> &project, const std::optional<QUuid> &client,
                                     const std::optional<QUuid> &task)
{
    QStringList parts;
    const QList<WorkClient> clientList = Clients::customerList(space);
    if (const WorkClient *c = firstWithId(clientList, client))
        parts << c->name;
    if (const WorkProject *p = firstWithId(space.projects, project))
        parts << p->title;
    if (const WorkTask *t = firstWithId(space.tasks, task))
        parts << t->title;
    // Joining only the parts found leaves no stray separator: without a project, "client · task".
    return parts.join(QStringLiteral(" · "));
}
