#pragma once
// The user tables' screen in the screen table: the command centre's "Tabelas".
#include "ui/screens.h"

namespace TablesViews {
// Enters the subsystem's screens into the shell's table.
void registerScreens(ScreenEntries &registry);
} // namespace TablesViews
