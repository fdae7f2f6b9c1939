/*
 * Tests the world's agents against one snapshot of the active workspace and stops at the first
 * that is due.
 */
#include "app/due_check.h"
#include "agents/local_execution.h"
#include "world/world.h"

#include <algorithm>

namespace DueCheck {

bool due(const World &world, Instant now)
{
    const WorkspaceData data = world.workspace();
    return std::any_of(world.bots.cbegin(), world.bots.cend(), [&](const Bot &agent) { return LocalWork::localDue(data, agent, now); });
}

} // namespace DueCheck
