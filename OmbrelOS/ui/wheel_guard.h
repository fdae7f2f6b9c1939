#pragma once
// The wheel turned over a form scrolls the form. Qt's pick lists and number,
// date and time fields take a wheel turn over them as a change of their
// value, and take the keyboard with it: a user scrolling a long form past a
// pick list or a date changed it without seeing it change.
// Watching the whole application, such a control takes the wheel only once
// the user has given it the keyboard (by a click or Tab); otherwise the turn
// goes on to the page under it.

namespace Kit {

// From the first call on; later calls do nothing.
void keepTheWheelForThePage();

} // namespace Kit
