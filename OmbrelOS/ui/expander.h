#pragma once
// A button that opens and closes what follows it (a group's header, the
// name of a card that opens into its details), as assistive tools hear it:
// a button, expandable, expanded while open and collapsed while closed,
// whose Press opens or closes it. Never a check box, whatever it is made
// of: a reader says "expandido", not "marcado".
class QAbstractButton;

namespace Kit {

// `button` is heard so from now on, open while it is checked (a checkable
// button, as a disclosure is).
void expander(QAbstractButton *button);
// The same for a button that is not checkable, open as told: the name of a
// card, made anew each time the card opens or closes.
void expander(QAbstractButton *button, bool open);

} // namespace Kit
