// The work that moves on by itself: runs cut off by a stop, monthly
// routines, the agents' daily local functions and project spaces.
#include "world/world.h"

#include <QHash>

void World::refreshWorkflows(Instant at, bool recovery)
{
    if (!spaces)
        return;
    QList<QUuid> ids;
    for (const CampusSpace &s : *spaces)
        ids.append(s.id);

    for (const QUuid &spaceID : ids) {
        const QList<Bot> team = agents(spaceID);
        editWorkspace(spaceID, [&](WorkspaceData &data) {
            if (recovery && data.runs) {
                QHash<QUuid, qsizetype> taskAt;
                for (qsizetype i = data.tasks.size() - 1; i >= 0; --i)
                    taskAt.insert(data.tasks[i].id, i);
                for (AgentRun &run : *data.runs) {
                    if (run.state != RunState::running)
                        continue;
                    run.state = RunState::failed;
                    run.error = QStringLiteral("A app encerrou durante a execução. Nenhuma ação externa foi realizada; podes tentar novamente.");
                    run.finished = at;
                    // the first task with that id that is still in progress
                    for (qsizetype i = taskAt.value(run.taskID, data.tasks.size()); i < data.tasks.size(); ++i) {
                        WorkTask &t = data.tasks[i];
                        if (t.id == run.taskID && t.status == WorkStatus::progress) {
                            t.status = WorkStatus::todo;
                            break;
                        }
                    }
                }
            }

            if (data.routines) {
                const QList<WorkClient> clients = data.customerList();
                const QList<MonthlyRoutine> routines = *data.routines;
                for (const MonthlyRoutine &routine : routines) {
                    if (!routine.enabled)
                        continue;
                    const bool activeClient = std::any_of(clients.begin(), clients.end(), [&](const WorkClient &c) {
                        return c.id == routine.clientID && !c.archived;
                    });
                    if (!activeClient)
                        continue;
                    if (routine.agentID) {
                        const auto agent = std::find_if(team.begin(), team.end(), [&](const Bot &b) { return b.id == *routine.agentID; });
                        if (agent == team.end() || agent->suspended.value_or(false) || agent->allowLocalCreation == std::optional<bool>(false))
                            continue;
                    }
                    data.generateMonthly(routine, at);
                }
            }

            for (const Bot &agent : team)
                data.executeLocal(agent, at, false);

            for (WorkProject &p : data.projects)
                if (!p.spaceID)
                    p.spaceID = spaceID;
        });
    }
}
