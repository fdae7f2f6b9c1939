#pragma once
// The Shopify connector's setup panel in the screen table.
#include "ui/screens.h"

namespace ShopifyViews {
// Enters the subsystem's screens into the shell's table.
void registerScreens(ScreenEntries &registry);
} // namespace ShopifyViews
