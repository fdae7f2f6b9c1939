// Taking an agent out of the active space, keeping its whole profile among
// the space's records so that it can be brought back later.
#include "records/reference.h"
#include "core/text.h"
#include "world/world.h"

// Both methods edit a local copy of the workspace records and assign it to `work` after the checks
// that can throw, so a refusal leaves the world as it was. Removal moves the profile from `bots`
// to `removedAgents`, hands the agent's tasks to "Tu" and frees its desk by name. Restoring moves
// the profile back under its old id, but returns neither the tasks nor the desk.
void World::removeAgent(const QUuid &agentID)
{
    const Bot *found = firstWithId(bots, agentID);
    if (!found)
        return;
    // A copy, because `removeIf` below invalidates the pointer and the name is still needed to
    // free the desk.
    const Bot agent = *found;

    WorkspaceData records = workspace();
    if (records.runs) {
        for (const AgentRun &run : *records.runs)
            if (run.agentID == agentID && run.state == RunState::running)
                throw WorkspaceError(
                    QStringLiteral("Aguarda que a execução deste agente termine antes de o remover."));
    }

    if (!records.removedAgents)
        records.removedAgents = QList<Bot>();
    records.removedAgents->append(agent);
    for (WorkTask &t : records.tasks) {
        if (t.agentID == agentID) {
            t.agentID.reset();
            t.owner = QStringLiteral("Tu");
        }
    }
    work = std::move(records);
    bots.removeIf([&](const Bot &b) { return b.id == agentID; });
    // The desk stays in the plan, now without an occupant.
    if (workstations)
        Text::removeKeys(*workstations, agent.name);
}

void World::restoreAgent(const QUuid &agentID)
{
    WorkspaceData records = workspace();
    if (!records.removedAgents)
        return;
    const Bot *found = firstWithId(*records.removedAgents, agentID);
    if (!found)
        return;
    const Bot agent = *found;

    // Names are compared in canonical form and without regard to case, so "Editor" blocks the
    // return of "EDITOR".
    const QString name = Text::canonical(agent.name);
    for (const Bot &present : bots)
        if (Text::canonical(present.name).compare(name, Qt::CaseInsensitive) == 0)
            throw WorkspaceError(
                QStringLiteral("Já existe um agente com este nome. Renomeia-o antes de recuperar este perfil."));

    records.removedAgents->removeIf([&](const Bot &b) { return b.id == agentID; });
    bots.append(agent);
    work = std::move(records);
}
