#pragma once
// Every screen of the program, entered once into the shell's table.
#include "ui/screens.h"

namespace ScreenTable {
// Ids of the window-level sheets the header and the office open.
inline const QString campus = QStringLiteral("campus");
inline const QString editor = QStringLiteral("editor");
inline const QString people = QStringLiteral("people");
inline const QString chat = QStringLiteral("chat");
inline const QString team = QStringLiteral("team");
inline const QString person = QStringLiteral("person");

// Fills `registry` with every sheet and command-centre section.
void registerAll(ScreenRegistry &registry);
} // namespace ScreenTable
