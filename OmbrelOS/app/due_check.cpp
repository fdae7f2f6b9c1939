#include "app/due_check.h"

#include "world/store.h"

#include <algorithm>

namespace DueCheck {

bool due(const World &world, Instant now)
{
    const WorkspaceData data = world.workspace();
    return std::any_of(world.bots.cbegin(), world.bots.cend(), [&](const Bot &agent) { return data.localDue(agent, now); });
}

bool tick(Store &store)
{
    const Instant now = store.now();
    if (!due(store.world(), now))
        return false;
    return store.commit([now](World &w) { w.refreshWorkflows(now, false); });
}

} // namespace DueCheck
