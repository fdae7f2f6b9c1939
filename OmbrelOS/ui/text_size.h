#pragma once
// The text styles follow the desktop's text size: applyTheme takes the
// desktop's font, at the size the user chose for it in the desktop's
// settings, as the body, and every other style keeps its proportion to the
// body. No font of the program has a size of its own.
#include "ui/kit.h"

namespace Kit {

// `style`'s font at `scale` times its size: for a text drawn larger or
// smaller than any style (the brand's name, a badge, a figure read at a
// glance), so that it grows and shrinks with the desktop's text as well.
QFont font(TextStyle style, double scale);

// A length of the layout (a sheet's width, a column's) given as it was drawn
// with a body of 14 pixels, at the size the desktop's body text has: the
// texts it holds take the same room in it with larger or smaller text.
int textScaled(int pixels);

} // namespace Kit
