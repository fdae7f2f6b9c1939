#include "calendar/calendar_link.h"
#include "records/error.h"
#include "records/json_impl.h"
#include "records/workspace.h"

JSON_RECORD_IMPL(CalendarLink)

namespace {
// The first record with the id, archived or not: links name records by id alone.
template <class T>
const T *byId(const QList<T> &list, const std::optional<QUuid> &id)
{
    if (!id)
        return nullptr;
    for (const T &r : list)
        if (r.id == *id)
            return &r;
    return nullptr;
}
} // namespace

CalendarLink WorkspaceData::relation(const std::optional<QUuid> &project, const std::optional<QUuid> &client,
                                     const std::optional<QUuid> &task) const
{
    std::optional<QUuid> projectID = project;
    std::optional<QUuid> clientID = client;
    if (task) {
        const WorkTask *t = byId(tasks, task);
        if (!t)
            throw WorkspaceError(QStringLiteral("A tarefa associada já não está disponível neste espaço."));
        if (t->projectID)
            projectID = t->projectID;
    }
    if (projectID) {
        const WorkProject *p = byId(projects, projectID);
        if (!p)
            throw WorkspaceError(QStringLiteral("O projeto associado já não está disponível neste espaço."));
        if (p->clientID)
            clientID = p->clientID;
    }
    if (clientID && !byId(customerList(), clientID))
        throw WorkspaceError(QStringLiteral("O cliente associado já não está disponível neste espaço."));
    return CalendarLink(QString(), projectID, clientID, task);
}

QString WorkspaceData::relationLabel(const std::optional<QUuid> &project, const std::optional<QUuid> &client,
                                     const std::optional<QUuid> &task) const
{
    QStringList parts;
    const QList<WorkClient> clientList = customerList();
    if (const WorkClient *c = byId(clientList, client))
        parts << c->name;
    if (const WorkProject *p = byId(projects, project))
        parts << p->title;
    if (const WorkTask *t = byId(tasks, task))
        parts << t->title;
    return parts.join(QStringLiteral(" · "));
}
