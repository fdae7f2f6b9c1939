/*
 * Reads the clock once, so the due test and the refresh in the commit use the same instant.
 */
#include "app/services/due_check.h"
#include "records/refresh.h"
#include "world/store.h"

namespace DueCheck {

bool tick(Store &store)
{
    const Instant now = store.now();
    if (!due(store.world(), now))
        return false;
    return store.commit([now](World &w) { Workflows::refreshWorkflows(w, now, false); });
}

} // namespace DueCheck
