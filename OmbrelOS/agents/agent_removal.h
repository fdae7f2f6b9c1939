#pragma once
// Removing an agent from the active space and bringing it back.
#include "world/world.h"

namespace Agents {
void removeAgent(World &world, const QUuid &agentID);
void restoreAgent(World &world, const QUuid &agentID);
} // namespace Agents
