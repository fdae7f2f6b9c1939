/*
 * Offers the agents a routine can be given to, and stores a client's routine while creating one
 * month's planning. generate() does all its work inside a single edit of the space: check the
 * agent, store the routine, create the planning, then settle whether the routine stays enabled.
 */
#include "clients/routine.h"

#include "core/identity.h"
#include "records/monthly.h"
#include "records/reference.h"

namespace ClientRoutine {

QList<std::pair<QString, QString>> agentOptions(const World &world)
{
    QList<std::pair<QString, QString>> out{{QStringLiteral("Eu"), QString()}};
    for (const Bot &b : world.bots)
        if (!b.isSuspended())
            out.append({b.name, uuidText(b.id)});
    return out;
}

void generate(World &world, const QUuid &spaceID, const QUuid &clientID, Instant month, const QString &agent,
              bool keep)
{
    // The choice was made on an earlier drawing: it may name an agent that
    // has since left the space, and the tasks must not point at it.
    const std::optional<QUuid> agentID = parseUuid(agent);
    world.editWorkspace(spaceID, [&](WorkspaceData &space) {
        // An empty or unreadable id leaves agentID unset, which skips this check and makes the
        // user responsible.
        if (agentID && !firstWithId(world.agents(spaceID), agentID))
            throw WorkspaceError(QStringLiteral("O agente não pertence ao espaço escolhido."));
        QList<MonthlyRoutine> routines = space.routines.value_or(QList<MonthlyRoutine>());
        MonthlyRoutine routine(clientID);
        for (const MonthlyRoutine &r : std::as_const(routines))
            if (r.clientID == clientID) {
                // Copying the stored routine keeps its id and remaining fields; only the agent and
                // the enabled flag are replaced below.
                routine = r;
                break;
            }
        routine.agentID = agentID;
        routine.enabled = true;
        upsert(routines, routine);
        space.routines = routines;

        Monthly::generateMonthly(space, routine, month);

        // Done last, so that the planning is created from an enabled routine even when it is not
        // to be kept running.
        if (!keep)
            setEnabled(space, routine.id, false);
        for (WorkProject &p : space.projects)
            if (!p.spaceID)
                p.spaceID = spaceID;
    });
}

void setEnabled(WorkspaceData &space, const QUuid &routineID, bool enabled)
{
    if (!space.routines)
        return;
    for (MonthlyRoutine &r : *space.routines)
        if (r.id == routineID) {
            r.enabled = enabled;
            return;
        }
}

} // namespace ClientRoutine
