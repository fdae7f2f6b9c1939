#pragma once
// The calendar's screens in the screen table: the command centre's agenda and
// the reminders' setup panel of the connections hub.
#include "ui/screens.h"

namespace CalendarViews {
// Enters the subsystem's screens into the shell's table.
void registerScreens(ScreenEntries &registry);
} // namespace CalendarViews
