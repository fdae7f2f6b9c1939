/*
 * Turns away a blank title before asking the store for anything, then appends the request within
 * one updateWorkspace call.
 */
#include "app/services/quick_capture.h"

#include "world/store.h"

namespace QuickCapture {

bool save(Store &store, const QString &title, const QString &detail)
{
    if (!canSave(title))
        return false;
    const Instant now = store.now();
    return store.updateWorkspace([&](WorkspaceData &data) { append(data, title, detail, now); });
}

} // namespace QuickCapture
