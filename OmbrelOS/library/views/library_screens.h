#pragma once
// The library's screens in the screen table: the command centre's library and
// search, and the files setup panel of the connections hub.
#include "ui/screens.h"

namespace LibraryViews {
// Enters the subsystem's screens into the shell's table.
void registerScreens(ScreenEntries &registry);
} // namespace LibraryViews
