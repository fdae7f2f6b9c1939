// Project templates: a reusable copy of a project's open tasks, and new
// projects made from it with their deadlines moved to a chosen date.
#include "core/error.h"
#include "records/clients.h"
#include "records/templates.h"

#include <QHash>
#include <limits>

namespace {
// `start` moved by the whole calendar days between the anchor's day and the
// due date's day, keeping the time of day of `start`; none when the
// calendar cannot form the date.
std::optional<Instant> shiftedDue(Instant due, Instant anchor, Instant start)
{
    const QDate from = Days::localDate(anchor);
    const QDate to = Days::localDate(due);
    if (!from.isValid() || !to.isValid())
        return std::nullopt;
    const qint64 days = from.daysTo(to);
    if (days > std::numeric_limits<int>::max() || days < std::numeric_limits<int>::min())
        return std::nullopt;
    if (!start.toDateTime().addDays(days).isValid())
        return std::nullopt;
    return Days::addDays(start, int(days));
}
} // namespace


void Templates::saveTemplate(WorkspaceData &space, const WorkProject &project, Instant at)
{
    QList<WorkTask> copies;
    std::optional<Instant> earliest;
    for (const WorkTask &t : space.tasks) {
        if (t.projectID != project.id || t.archived)
            continue;
        WorkTask copy = t;
        copy.comments = QList<WorkComment>();
        copy.blockedReason.reset();
        copy.inboxID.reset();
        // A client's project may carry the client's private matters in its details.
        if (project.clientID)
            copy.detail.clear();
        if (copy.due && (!earliest || *copy.due < *earliest))
            earliest = copy.due;
        copies.append(copy);
    }
    if (copies.isEmpty())
        throw WorkspaceError(QStringLiteral("Adiciona tarefas antes de guardar um modelo."));

    if (!space.templates)
        space.templates = QList<ProjectTemplate>();
    space.templates->append(ProjectTemplate(project.title, copies, earliest.value_or(at)));
}

void Templates::instantiate(WorkspaceData &space, const ProjectTemplate &templ, const QString &title,
                                const std::optional<QUuid> &clientID, Instant start, const QUuid &spaceID,
                                const QSet<QUuid> &activeAgents)
{
    if (clientID) {
        const WorkClient *client = Clients::firstClient(space, *clientID);
        if (!client || client->archived)
            throw WorkspaceError(QStringLiteral("Escolhe um cliente ativo deste espaço."));
    }

    WorkProject project(title);
    project.spaceID = spaceID;
    project.clientID = clientID;

    // Every template task gets its own new id. A template edited by hand may
    // repeat an id; links to such an id go to its first task.
    QList<QUuid> newIDs;
    QHash<QUuid, QUuid> mapped;
    newIDs.reserve(templ.tasks.size());
    mapped.reserve(templ.tasks.size());
    for (const WorkTask &t : templ.tasks) {
        newIDs.append(newId());
        if (!mapped.contains(t.id))
            mapped.insert(t.id, newIDs.last());
    }

    QList<WorkTask> made;
    made.reserve(templ.tasks.size());
    for (qsizetype i = 0; i < templ.tasks.size(); ++i) {
        WorkTask task = templ.tasks.at(i);
        task.id = newIDs.at(i);
        task.projectID = project.id;
        task.status = WorkStatus::todo;
        task.inboxID.reset();
        task.blockedReason.reset();
        task.comments = QList<WorkComment>();

        const auto parent = task.parentID ? mapped.constFind(*task.parentID) : mapped.cend();
        task.parentID = parent == mapped.cend() ? std::nullopt : std::optional<QUuid>(*parent);

        QList<QUuid> dependencies;
        for (const QUuid &id : task.dependencyIDs.value_or(QList<QUuid>())) {
            const auto found = mapped.constFind(id);
            if (found != mapped.cend())
                dependencies.append(*found);
        }
        task.dependencyIDs = dependencies;

        QList<WorkCheck> checks;
        for (const WorkCheck &step : task.checks.value_or(QList<WorkCheck>()))
            checks.append(WorkCheck(step.title));
        task.checks = checks;

        if (task.agentID && !activeAgents.contains(*task.agentID)) {
            task.agentID.reset();
            task.owner = QStringLiteral("Tu");
        }
        if (task.due)
            task.due = shiftedDue(*task.due, templ.anchor, start);
        made.append(task);
    }

    space.projects.append(project);
    space.tasks.append(made);
}
