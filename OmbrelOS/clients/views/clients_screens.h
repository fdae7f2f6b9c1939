#pragma once
// The clients' screen in the screen table: the command centre's "Clientes".
#include "ui/screens.h"

namespace ClientsViews {
// Enters the subsystem's screens into the shell's table.
void registerScreens(ScreenEntries &registry);
} // namespace ClientsViews
