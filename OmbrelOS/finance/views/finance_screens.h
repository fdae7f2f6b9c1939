#pragma once
// The finance screen in the screen table: the command centre's "Financeiro",
// and its compact form, which today's briefing shows.
#include "ui/screens.h"

namespace FinanceViews {
// Enters the subsystem's screens into the shell's table.
void registerScreens(ScreenEntries &registry);
} // namespace FinanceViews
