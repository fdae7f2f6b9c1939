#pragma once
// Typing a date as it is written. Qt's date fields move on to the next part
// as soon as one is full ("05" of the day), and then take the "/" typed
// after it as a wish to skip the part the user was about to type, so
// "05/01/2027" gives the 5th of the month already shown. Watching the whole
// application, a separator typed right after a part moved on by itself is
// taken as the one already passed: "05/01/2027", "5/1/2027" and "05012027"
// all give the 5th of January 2027, in every date and time field.

namespace Kit {

// From the first call on; later calls do nothing.
void typeDatesAsWritten();

} // namespace Kit
