// The completion gate: a task becomes done only when nothing around it is
// still open (runs, subtasks, dependencies, blocks, checklist).
#include "core/error.h"
#include "records/gate.h"

// Results come as copies in the order of space.tasks, not of dependencyIDs. An id that matches no
// task of the space adds nothing, so a dangling dependency doesn't block.
QList<WorkTask> Gate::blocking(const WorkspaceData &space, const WorkTask &task)
{
    QList<WorkTask> result;
    if (!task.dependencyIDs || task.dependencyIDs->isEmpty())
        return result;
    const QSet<QUuid> wanted(task.dependencyIDs->cbegin(), task.dependencyIDs->cend());
    for (const WorkTask &t : space.tasks)
        if (wanted.contains(t.id) && t.holdsDependents())
            result.append(t);
    return result;
}

// All checks run before the single write at the end, so a throw leaves the space untouched.
// Statuses other than done skip the checks, which means reopening a task is not gated.
void Gate::setStatus(WorkspaceData &space, const QUuid &taskID, WorkStatus status)
{
    qsizetype index = -1;
    for (qsizetype i = 0; i < space.tasks.size(); ++i) {
        if (space.tasks.at(i).id == taskID) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return;

    if (status == WorkStatus::done) {
        if (space.runs) {
            // A run waiting in review blocks as much as a running one; a failed run does not.
            for (const AgentRun &run : *space.runs)
                if (run.taskID == taskID && (run.state == RunState::running || run.state == RunState::review))
                    throw WorkspaceError(QStringLiteral("Revê e aprova primeiro o resultado em Agentes."));
        }
        // Looks at direct children only. An archived subtask is not open and so doesn't block,
        // whereas an archived dependency does.
        for (const WorkTask &t : space.tasks)
            if (t.parentID == taskID && t.isOpen())
                throw WorkspaceError(QStringLiteral("Conclui primeiro as subtarefas desta tarefa."));

        const WorkTask &task = space.tasks.at(index);
        const bool blocked = !Gate::blocking(space, task).isEmpty() || task.hasBlockReason();
        bool unticked = false;
        // An absent or empty checklist leaves unticked false and so passes.
        if (task.checks)
            for (const WorkCheck &c : *task.checks)
                unticked = unticked || !c.done;
        if (blocked || unticked)
            throw WorkspaceError(
                QStringLiteral("Resolve os bloqueios e conclui a checklist antes de terminar a tarefa."));
    }
    space.tasks[index].status = status;
}
