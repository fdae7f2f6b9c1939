/*
 * Guards the start of an AI run by reading the world and throwing at the first refusal; nothing is
 * changed. agentFor compares the task, applies the daily limit and picks the agent. It does not
 * look for an open run, so a caller must also use checkNoOpenRun.
 */
#include "agents/run_checks.h"
#include "core/error.h"
#include "world/world.h"

namespace RunChecks {

namespace {
// Reduces comments to their texts, so a difference in any other comment field does not count as a
// change.
QList<QString> commentTexts(const WorkTask &t)
{
    QList<QString> out;
    for (const WorkComment &c : t.comments.value_or(QList<WorkComment>()))
        out.append(c.text);
    return out;
}

// The result points into `data.tasks` and is valid only while that list is left alone.
const WorkTask *openTask(const WorkspaceData &data, const QUuid &id)
{
    for (const WorkTask &t : data.tasks)
        if (t.id == id && !t.archived && t.status != WorkStatus::done)
            return &t;
    return nullptr;
}
} // namespace

// Counts by start time whatever the state, so failed and cancelled runs also use up the day's
// limit.
int startedOn(const World &world, Instant day)
{
    int n = 0;
    for (const CampusSpace &space : world.spaces.value_or(QList<CampusSpace>())) {
        for (const AgentRun &run : world.data(space.id).runs.value_or(QList<AgentRun>()))
            n += Days::sameDay(run.started, day) ? 1 : 0;
    }
    return n;
}

bool sameForRun(const WorkTask &a, const WorkTask &b)
{
    // List comparison respects order, so reordered dependencies count as a change; absent and
    // empty ones are equal.
    return a.title == b.title && a.detail == b.detail && a.agentID == b.agentID && a.projectID == b.projectID
        && commentTexts(a) == commentTexts(b) && a.blockedReason == b.blockedReason
        && a.dependencyIDs.value_or(QList<QUuid>()) == b.dependencyIDs.value_or(QList<QUuid>());
}

Bot agentFor(const World &world, const QUuid &space, const WorkTask &task, Instant now, int dailyLimit)
{
    const WorkTask *stored = openTask(world.data(space), task.id);
    if (!stored || !sameForRun(*stored, task))
        throw WorkspaceError(QStringLiteral("A tarefa mudou. Fecha a revisão e volta a abrir."));

    // With a limit of 10, nine earlier runs let the tenth start; ten refuse the next.
    if (startedOn(world, now) >= dailyLimit)
        throw WorkspaceError(QStringLiteral("Atingiste o limite diário de ") + QString::number(dailyLimit)
                             + QStringLiteral(" pedidos de IA. Podes ajustá-lo em Agentes."));

    const QList<Bot> agents = world.agents(space);
    // An unassigned task matches nobody and ends in the refusal below.
    const auto agent = std::find_if(agents.cbegin(), agents.cend(),
                                    [&](const Bot &b) { return task.agentID && b.id == *task.agentID; });
    if (agent == agents.cend())
        throw WorkspaceError(QStringLiteral("Atribui primeiro a tarefa a um agente deste espaço."));
    return *agent;
}

void checkNoOpenRun(const WorkspaceData &data, const QUuid &taskID)
{
    for (const AgentRun &r : data.runs.value_or(QList<AgentRun>())) {
        if (r.taskID == taskID && (r.state == RunState::running || r.state == RunState::review))
            throw WorkspaceError(QStringLiteral("Esta tarefa já tem uma execução ou proposta por rever."));
    }
}

} // namespace RunChecks
