#pragma once
// Quick capture saved through the store.
#include "app/quick_capture.h"

class Store;

namespace QuickCapture {
// Appends the request (see `append`) to the active space's inbox at the
// store's current time. Returns whether the store saved it; a blank title
// saves nothing.
bool save(Store &store, const QString &title, const QString &detail);
} // namespace QuickCapture
