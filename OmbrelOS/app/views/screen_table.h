#pragma once
// Every screen of the program, entered once into the shell's table: each
// subsystem enters its own (<subsystem>/views/*_screens.h), the shell its
// campus, team and person sheets.
#include "ui/screens.h"

namespace ScreenTable {
// Ids of the shell's own sheets; those of the subsystems' sheets are in
// their registration headers (ArchitectViews::editorSheet, ...).
inline const QString campus = QStringLiteral("campus");
inline const QString team = QStringLiteral("team");
inline const QString person = QStringLiteral("person");

// Fills `registry` with every sheet, command-centre section and setup panel.
void registerAll(ScreenEntries &registry);
} // namespace ScreenTable
