#include "app/due_check.h"
#include "agents/local_execution.h"
#include "records/refresh.h"

#include "world/store.h"

#include <algorithm>

namespace DueCheck {

bool due(const World &world, Instant now)
{
    const WorkspaceData data = world.workspace();
    return std::any_of(world.bots.cbegin(), world.bots.cend(), [&](const Bot &agent) { return LocalWork::localDue(data, agent, now); });
}

bool tick(Store &store)
{
    const Instant now = store.now();
    if (!due(store.world(), now))
        return false;
    return store.commit([now](World &w) { Workflows::refreshWorkflows(w, now, false); });
}

} // namespace DueCheck
