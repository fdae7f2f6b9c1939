#pragma once
// The agents' screens in the screen table: the people sheet and the command
// centre's "Agentes" section.
#include "ui/screens.h"

namespace AgentsViews {
// Id of the people and agents sheet.
inline const QString peopleSheet = QStringLiteral("people");

// Enters the subsystem's screens into the shell's table.
void registerScreens(ScreenEntries &registry);
} // namespace AgentsViews
