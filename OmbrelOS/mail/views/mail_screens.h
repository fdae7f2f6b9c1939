#pragma once
// The mail connector's setup panel in the screen table.
#include "ui/screens.h"

namespace MailViews {
// Enters the subsystem's screens into the shell's table.
void registerScreens(ScreenEntries &registry);
} // namespace MailViews
