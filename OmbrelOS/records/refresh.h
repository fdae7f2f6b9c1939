#pragma once
// The workflow refresh: what changes in every space as time passes.
#include "world/world.h"

namespace Workflows {
void refreshWorkflows(World &world, Instant at, bool recovery = false);
} // namespace Workflows
