#pragma once
// What assistive tools hear of a pick list (QComboBox): its name is its
// accessible name, else the text of the labels that name it; its value,
// and its read-only text, is the choice it shows; its description is its
// own. Qt's interface on this
// desktop announces the choice as the name, so that a form of pick lists
// sounds like a row of answers and no question.

namespace Kit {

// Makes that the interface of every pick list of the application, from
// the first call on (Kit::applyTheme calls it); later calls do nothing.
void namePickListsByLabel();

} // namespace Kit
