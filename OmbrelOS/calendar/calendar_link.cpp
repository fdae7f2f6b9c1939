#include "calendar/calendar_link.h"
#include "core/error.h"
#include "core/json_impl.h"
#include "records/reference.h"
#include "world/workspace.h"

JSON_RECORD_IMPL(CalendarLink)

CalendarLink WorkspaceData::relation(const std::optional<QUuid> &project, const std::optional<QUuid> &client,
                                     const std::optional<QUuid> &task) const
{
    std::optional<QUuid> projectID = project;
    std::optional<QUuid> clientID = client;
    if (task) {
        const WorkTask *t = firstWithId(tasks, task);
        if (!t)
            throw WorkspaceError(QStringLiteral("A tarefa associada já não está disponível neste espaço."));
        if (t->projectID)
            projectID = t->projectID;
    }
    if (projectID) {
        const WorkProject *p = firstWithId(projects, projectID);
        if (!p)
            throw WorkspaceError(QStringLiteral("O projeto associado já não está disponível neste espaço."));
        if (p->clientID)
            clientID = p->clientID;
    }
    const QList<WorkClient> clientList = customerList();
    if (clientID && !firstWithId(clientList, clientID))
        throw WorkspaceError(QStringLiteral("O cliente associado já não está disponível neste espaço."));
    return CalendarLink(QString(), projectID, clientID, task);
}

QString WorkspaceData::relationLabel(const std::optional<QUuid> &project, const std::optional<QUuid> &client,
                                     const std::optional<QUuid> &task) const
{
    QStringList parts;
    const QList<WorkClient> clientList = customerList();
    if (const WorkClient *c = firstWithId(clientList, client))
        parts << c->name;
    if (const WorkProject *p = firstWithId(projects, project))
        parts << p->title;
    if (const WorkTask *t = firstWithId(tasks, task))
        parts << t->title;
    return parts.join(QStringLiteral(" · "));
}
