#pragma once
// The icon theme the kit's symbols come from, shared by the theme that the
// whole application takes and the symbols drawn before it does.

namespace Kit {

// Adds the system's icon folders to Qt's search path and chooses Adwaita;
// once, however often it is called.
void useIconTheme();

} // namespace Kit
