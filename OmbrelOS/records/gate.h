#pragma once
// The completion gate: a task becomes done only when nothing around it is
// still open (runs, subtasks, dependencies, blocks, checklist).
#include "world/workspace.h"

namespace Gate {
// The dependencies of `task` that still hold it back.
QList<WorkTask> blocking(const WorkspaceData &space, const WorkTask &task);
// Sets a task's status; marking it done throws WorkspaceError while
// anything around it is still open. An unknown id changes nothing.
void setStatus(WorkspaceData &space, const QUuid &taskID, WorkStatus status);
} // namespace Gate
