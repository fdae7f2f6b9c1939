#pragma once
// The connections' screens in the screen table: the command centre's hub and
// the orders setup panel. The hub opens every setup panel the table holds,
// whichever subsystem entered it (mail, Moloni, Shopify enter their own).
#include "ui/screens.h"

namespace ConnectionsViews {
// Enters the subsystem's screens into the shell's table.
void registerScreens(ScreenEntries &registry);
} // namespace ConnectionsViews
