#pragma once
// The finance screen in the screen table: the command centre's "Financeiro".
#include "ui/screens.h"

namespace FinanceViews {
// Enters the subsystem's screens into the shell's table.
void registerScreens(ScreenRegistry &registry);
} // namespace FinanceViews
