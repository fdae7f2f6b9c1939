// The work that moves on by itself: runs cut off by a stop, monthly
// routines, the agents' daily local functions and project spaces.
#include "records/reference.h"
#include "agents/local_execution.h"
#include "records/monthly.h"
#include "records/clients.h"
#include "records/refresh.h"

#include <QHash>

void Workflows::refreshWorkflows(World &world, Instant at, bool recovery)
{
    if (!world.spaces)
        return;
    QList<QUuid> ids;
    for (const CampusSpace &s : *world.spaces)
        ids.append(s.id);

    for (const QUuid &spaceID : ids) {
        const QList<Bot> team = world.agents(spaceID);
        world.editWorkspace(spaceID, [&](WorkspaceData &data) {
            if (recovery && data.runs) {
                // Read through const access: a space without a cut-off run
                // keeps its lists as they are, shared with the last save.
                std::optional<QHash<QUuid, qsizetype>> taskAt;
                for (qsizetype r = 0; r < data.runs->size(); ++r) {
                    if (data.runs->at(r).state != RunState::running)
                        continue;
                    AgentRun &run = (*data.runs)[r];
                    run.state = RunState::failed;
                    run.error = QStringLiteral("A app encerrou durante a execução. Nenhuma ação externa foi realizada; podes tentar novamente.");
                    run.finished = at;
                    if (!taskAt)
                        taskAt = firstIndexById(data.tasks);
                    // the first task with that id that is still in progress
                    for (qsizetype i = taskAt->value(run.taskID, data.tasks.size()); i < data.tasks.size(); ++i) {
                        const WorkTask &t = data.tasks.at(i);
                        if (t.id == run.taskID && t.status == WorkStatus::progress) {
                            data.tasks[i].status = WorkStatus::todo;
                            break;
                        }
                    }
                }
            }

            if (data.routines) {
                const QList<MonthlyRoutine> routines = *data.routines;
                for (const MonthlyRoutine &routine : routines) {
                    if (!routine.enabled)
                        continue;
                    if (!Clients::activeClient(data, routine.clientID))
                        continue;
                    if (routine.agentID) {
                        const Bot *agent = firstWithId(team, routine.agentID);
                        if (!agent || agent->isSuspended() || agent->allowLocalCreation == std::optional<bool>(false))
                            continue;
                    }
                    Monthly::generateMonthly(data, routine, at);
                }
            }

            for (const Bot &agent : team)
                LocalWork::executeLocal(data, agent, at, false);

            for (qsizetype i = 0; i < data.projects.size(); ++i)
                if (!data.projects.at(i).spaceID)
                    data.projects[i].spaceID = spaceID;
        });
    }
}
