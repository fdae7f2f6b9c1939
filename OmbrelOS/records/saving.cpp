// Saving a task, project or client into a space, with the checks that keep
// every link of a task inside its space and free of cycles.
#include "records/reference.h"
#include "records/gate.h"
#include "records/clients.h"
#include "records/saving.h"

#include <QHash>
#include <QSet>
#include <vector>

namespace {
// Whether the dependency links of the stored tasks lead from `start` back to
// `target`. The stored version of the target is never expanded: reaching its
// id already closes the ring. Walked with an explicit stack so that a long
// chain of dependencies cannot exhaust the call stack.
bool dependenciesReach(const QList<QUuid> &start, const QUuid &target, const QList<WorkTask> &tasks,
                       const QHash<QUuid, qsizetype> &byId)
{
    // Visited marks by the task's position: one lookup by id per step, and
    // no set that grows with the walk.
    std::vector<bool> visited(size_t(tasks.size()), false);
    QList<QUuid> pending(start.crbegin(), start.crend());
    while (!pending.isEmpty()) {
        const QUuid id = pending.takeLast();
        if (id == target)
            return true;
        const auto found = byId.constFind(id);
        if (found == byId.cend() || visited[size_t(*found)])
            continue;
        visited[size_t(*found)] = true;
        const std::optional<QList<QUuid>> &next = tasks.at(*found).dependencyIDs;
        if (next)
            for (auto it = next->crbegin(); it != next->crend(); ++it)
                pending.append(*it);
    }
    return false;
}
} // namespace

void Saving::saveTask(World &world, const WorkTask &task, const QUuid &spaceID)
{
    WorkspaceData records = world.data(spaceID);
    const QHash<QUuid, qsizetype> byId = firstIndexById(records.tasks);
    const auto stored = [&](const QUuid &id) -> const WorkTask * {
        const auto found = byId.constFind(id);
        return found == byId.cend() ? nullptr : &records.tasks.at(*found);
    };

    if (task.projectID) {
        const bool known = std::any_of(records.projects.cbegin(), records.projects.cend(),
                                       [&](const WorkProject &p) { return p.id == *task.projectID; });
        if (!known)
            throw WorkspaceError(QStringLiteral("O projeto não pertence ao espaço escolhido ou está arquivado."));
    }

    if (task.agentID) {
        const QList<Bot> team = world.agents(spaceID);
        const Bot *agent = firstWithId(team, task.agentID);
        if (!agent)
            throw WorkspaceError(QStringLiteral("O agente não pertence ao espaço escolhido."));
        if (agent->isSuspended()) {
            // A task keeps a suspended agent it already had; none is newly given one.
            const WorkTask *before = stored(task.id);
            if (!before || before->agentID != task.agentID)
                throw WorkspaceError(QStringLiteral("Este agente está suspenso. Escolhe outro responsável."));
        }
    }

    if (task.parentID) {
        const WorkTask *parent = stored(*task.parentID);
        if (*task.parentID == task.id || !parent || parent->archived)
            throw WorkspaceError(QStringLiteral("A tarefa principal é inválida ou pertence a outro espaço."));
        QSet<QUuid> visited;
        std::optional<QUuid> cursor = task.parentID;
        while (cursor) {
            if (*cursor == task.id || visited.contains(*cursor))
                throw WorkspaceError(QStringLiteral("A hierarquia de subtarefas criaria um ciclo."));
            visited.insert(*cursor);
            const WorkTask *up = stored(*cursor);
            cursor = up ? up->parentID : std::nullopt;
        }
    }

    const QList<QUuid> dependencies = task.dependencyIDs.value_or(QList<QUuid>());
    for (const QUuid &id : dependencies) {
        const WorkTask *dependency = stored(id);
        if (id == task.id || !dependency || dependency->archived)
            throw WorkspaceError(QStringLiteral("Dependência inválida ou fora deste espaço."));
    }
    if (dependenciesReach(dependencies, task.id, records.tasks, byId))
        throw WorkspaceError(QStringLiteral("Estas dependências criariam um ciclo."));

    const auto at = byId.constFind(task.id);
    const qsizetype index = at == byId.cend() ? -1 : *at;
    if (task.status == WorkStatus::done) {
        // The gate sees the task as it is being saved, and runs on every save
        // as done; it may still refuse, so it decides on a copy.
        if (index < 0)
            records.tasks.append(task);
        else
            records.tasks[index] = task;
        Gate::setStatus(records, task.id, WorkStatus::done);
        world.editWorkspace(spaceID, [&](WorkspaceData &space) { space = std::move(records); });
        return;
    }
    // Nothing below throws: the task goes into the stored list itself, which
    // is copied only while something else holds it (a commit's copy of the
    // world does), never twice, and not at all when the world is the only
    // holder.
    records = WorkspaceData();
    CampusSpace *entry = world.space(spaceID);
    if (!entry)
        throw WorkspaceError(QStringLiteral("O espaço de destino já não existe."));
    std::optional<WorkspaceData> &kept = world.isActive(spaceID) ? world.work : entry->work;
    if (!kept)
        kept.emplace();
    WorkspaceData &space = *kept;
    if (index < 0)
        space.tasks.append(task);
    else
        space.tasks[index] = task;
}

void Saving::saveProject(World &world, const WorkProject &project, const QUuid &spaceID)
{
    if (project.clientID) {
        const WorkspaceData records = world.data(spaceID);
        const WorkClient *client = Clients::firstClient(records, *project.clientID);
        if (!client || client->archived)
            throw WorkspaceError(QStringLiteral("O cliente não pertence ao espaço ou está arquivado."));
    }
    WorkProject placed = project;
    placed.spaceID = spaceID;
    world.editWorkspace(spaceID, [&](WorkspaceData &space) { upsert(space.projects, placed); });
}

void Saving::saveClient(World &world, const WorkClient &client, const QUuid &spaceID)
{
    world.editWorkspace(spaceID, [&](WorkspaceData &space) {
        QList<WorkClient> clients = Clients::customerList(space);
        upsert(clients, client);
        space.clients = std::move(clients);
    });
}

QString Saving::taskOwner(const Bot *agent, bool reception, const std::optional<QString> &legacy)
{
    if (agent)
        return agent->name;
    if (reception)
        return QStringLiteral("Receção");
    if (legacy)
        return *legacy;
    return QStringLiteral("Tu");
}

QString Saving::ownerLabel(const World &world, const WorkTask &task)
{
    if (task.receptionRequested.value_or(false))
        return QStringLiteral("Receção · por distribuir");
    if (!task.agentID)
        return task.owner;
    if (const Bot *agent = firstWithId(world.bots, task.agentID))
        return agent->name;
    return QStringLiteral("Agente indisponível");
}

std::optional<QString> Saving::assignmentLabel(const World &world, const WorkTask &task)
{
    if (task.status == WorkStatus::done)
        return std::nullopt;
    if (task.receptionRequested.value_or(false))
        return QStringLiteral("Aguarda triagem local");
    if (!task.agentID)
        return std::nullopt;
    const Bot *agent = firstWithId(world.bots, task.agentID);
    if (agent && agent->isSuspended())
        return QStringLiteral("Agente suspenso");
    return QStringLiteral("Atribuída · prepara a proposta em Agentes");
}
