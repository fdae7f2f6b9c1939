#pragma once
// The briefings' count line and the local briefing of the active space.
#include "world/world.h"

namespace Briefing {
// The open tasks, those overdue at `at` and those awaiting approval, as
// "N tarefas pendentes · N em atraso · N para aprovação.".
QString taskSummary(const WorkspaceData &space, Instant at);
// Overdue counted on the day of `at`.
QString localBriefing(const World &world, Instant at);
} // namespace Briefing
