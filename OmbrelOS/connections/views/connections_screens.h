#pragma once
// The connections' screens in the screen table: the command centre's hub, and
// the orders and Shopify setup panels it opens. The hub opens every setup
// panel the table holds, whichever subsystem entered it.
#include "ui/screens.h"

namespace ConnectionsViews {
// Enters the subsystem's screens into the shell's table.
void registerScreens(ScreenRegistry &registry);
} // namespace ConnectionsViews
