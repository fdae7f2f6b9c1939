#include "app/due_check.h"

#include "world/store.h"

#include <algorithm>

namespace DueCheck {

bool due(const World &world, Instant now)
{
    const WorkspaceData data = world.workspace();
    const QList<LocalReport> reports = data.localReports.value_or(QList<LocalReport>{});
    return std::any_of(world.bots.begin(), world.bots.end(), [&](const Bot &agent) {
        if (agent.isSuspended() || agent.function() == LocalFunction::none)
            return false;
        return std::none_of(reports.begin(), reports.end(), [&](const LocalReport &r) {
            return r.agentID == agent.id && r.function == agent.function() && Days::sameDay(r.date, now);
        });
    });
}

bool tick(Store &store)
{
    const Instant now = store.now();
    if (!due(store.world(), now))
        return false;
    return store.commit([now](World &w) { w.refreshWorkflows(now, false); });
}

} // namespace DueCheck
