// Taking an agent out of the active space, keeping its whole profile among
// the space's records so that it can be brought back later.
#include "records/reference.h"
#include "core/text.h"
#include "agents/agent_removal.h"

// Removal is all or nothing with respect to a running run: the records are edited in a local
// variable and stored only after the check has passed, so the throw leaves `world` as it was. An
// id that matches no present agent returns quietly.
void Agents::removeAgent(World &world, const QUuid &agentID)
{
    const Bot *found = firstWithId(world.bots, agentID);
    if (!found)
        return;
    // A copy, because `found` points into `world.bots` and the removal below erases that element
    // while the name is still needed for the desks.
    const Bot agent = *found;

    WorkspaceData records = world.workspace();
    if (records.runs) {
        for (const AgentRun &run : *records.runs)
            if (run.agentID == agentID && run.state == RunState::running)
                throw WorkspaceError(
                    QStringLiteral("Aguarda que a execução deste agente termine antes de o remover."));
    }

    if (!records.removedAgents)
        records.removedAgents = QList<Bot>();
    records.removedAgents->append(agent);
    // The agent's tasks stay, handed back to the user. restoreAgent does not reassign them.
    for (WorkTask &t : records.tasks) {
        if (t.agentID == agentID) {
            t.agentID.reset();
            t.owner = QStringLiteral("Tu");
        }
    }
    world.work = std::move(records);
    world.bots.removeIf([&](const Bot &b) { return b.id == agentID; });
    // The desk stays in the plan, now without an occupant.
    if (world.workstations)
        Text::removeKeys(*world.workstations, agent.name);
}

void Agents::restoreAgent(World &world, const QUuid &agentID)
{
    WorkspaceData records = world.workspace();
    if (!records.removedAgents)
        return;
    const Bot *found = firstWithId(*records.removedAgents, agentID);
    if (!found)
        return;
    const Bot agent = *found;

    const QString name = Text::canonical(agent.name);
    // The desk map refers to agents by name, so a restored profile may not share one with a
    // present agent, even in different case.
    for (const Bot &present : world.bots)
        if (Text::canonical(present.name).compare(name, Qt::CaseInsensitive) == 0)
            throw WorkspaceError(
                QStringLiteral("Já existe um agente com este nome. Renomeia-o antes de recuperar este perfil."));

    records.removedAgents->removeIf([&](const Bot &b) { return b.id == agentID; });
    world.bots.append(agent);
    world.work = std::move(records);
}
