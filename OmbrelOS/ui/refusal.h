#pragma once
// Why a sheet did not do what it was asked, said where the fault is. A
// refusal shows its text on a line right under the field at fault (under
// the row or the block of the sheet that holds it), gives that field the
// keyboard, scrolled into view, and says the text there to assistive
// tools, so a user who hears the screen learns why and is where to mend
// it. The line stays until the sheet takes it back (a new try, the field
// mended). A refusal that no field answers for is shown on the sheet's own
// line and said where the keyboard is.
class QLabel;
class QString;
class QWidget;

namespace Kit {

// Refuses because of `field`: shows `text` on the refusal line under
// `under` (the field itself when null), gives `field` the keyboard (its
// first control that takes Tab, for a field made of several) and
// announces the text there. The line is made the first time, in the
// vertical layout that holds `under` or the row that holds it, named
// after `under` + "Refused", and goes with `under`.
QLabel *refuse(QWidget *field, const QString &text, QWidget *under = nullptr);
// Shows `text` on `line`, a sheet's own line, hidden while the text is
// empty, brings the line into view and announces the text where the
// keyboard is: a refusal no field answers for.
void refuseOn(QLabel *line, const QString &text);
// Hides the refusal line under `under`, if it has one.
void clearRefusal(QWidget *under);
// Hides every refusal line made for a widget inside `within`.
void clearRefusals(QWidget *within);

} // namespace Kit
