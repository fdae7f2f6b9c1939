// The completion gate: a task becomes done only when nothing around it is
// still open (runs, subtasks, dependencies, blocks, checklist).
#include "core/error.h"
#include "world/workspace.h"

QList<WorkTask> WorkspaceData::blocking(const WorkTask &task) const
{
    QList<WorkTask> result;
    if (!task.dependencyIDs || task.dependencyIDs->isEmpty())
        return result;
    const QSet<QUuid> wanted(task.dependencyIDs->cbegin(), task.dependencyIDs->cend());
    for (const WorkTask &t : tasks)
        if (wanted.contains(t.id) && t.holdsDependents())
            result.append(t);
    return result;
}

void WorkspaceData::setStatus(const QUuid &taskID, WorkStatus status)
{
    qsizetype index = -1;
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        if (tasks.at(i).id == taskID) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return;

    if (status == WorkStatus::done) {
        if (runs) {
            for (const AgentRun &run : *runs)
                if (run.taskID == taskID && (run.state == RunState::running || run.state == RunState::review))
                    throw WorkspaceError(QStringLiteral("Revê e aprova primeiro o resultado em Agentes."));
        }
        for (const WorkTask &t : tasks)
            if (t.parentID == taskID && t.isOpen())
                throw WorkspaceError(QStringLiteral("Conclui primeiro as subtarefas desta tarefa."));

        const WorkTask &task = tasks.at(index);
        const bool blocked = !blocking(task).isEmpty() || task.hasBlockReason();
        bool unticked = false;
        if (task.checks)
            for (const WorkCheck &c : *task.checks)
                unticked = unticked || !c.done;
        if (blocked || unticked)
            throw WorkspaceError(
                QStringLiteral("Resolve os bloqueios e conclui a checklist antes de terminar a tarefa."));
    }
    tasks[index].status = status;
}
