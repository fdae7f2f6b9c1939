#pragma once
// The Moloni connector's setup panel in the screen table.
#include "ui/screens.h"

namespace MoloniViews {
// Enters the subsystem's screens into the shell's table.
void registerScreens(ScreenEntries &registry);
} // namespace MoloniViews
