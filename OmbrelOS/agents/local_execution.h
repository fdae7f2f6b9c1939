#pragma once
// The agents' local functions run on a space's records.
#include "world/workspace.h"

namespace LocalWork {
// An agent's function is due when the agent is not suspended, has a
// function and this space holds no report of that agent and function dated
// on the local day of `at`.
bool localDue(const WorkspaceData &space, const Bot &agent, Instant at);
void executeLocal(WorkspaceData &space, const Bot &agent, Instant at, bool force = false);
} // namespace LocalWork
