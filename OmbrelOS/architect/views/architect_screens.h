#pragma once
// The Architect's sheets in the screen table: the floor-plan editor and the
// AI chat.
#include "ui/screens.h"

namespace ArchitectViews {
// Ids of the sheets the header and the office open.
inline const QString editorSheet = QStringLiteral("editor");
inline const QString chatSheet = QStringLiteral("chat");

// Enters the subsystem's screens into the shell's table.
void registerScreens(ScreenEntries &registry);
} // namespace ArchitectViews
