#pragma once
// Typing a time (or any sectioned date and time) as it is written. Qt's
// sectioned fields move on to the next part as soon as one is full ("9" of
// the hour, "05" of a day), and then take the separator typed after it as
// a wish to skip the part the user was about to type, so "9:05" loses its
// minutes. Watching the whole application, a separator typed right after a
// part moved on by itself is taken as the one already passed: "9:05" and
// "09:05" give 09:05 in the hour of a date-and-time field. (Dates
// themselves are typed into the kit's date field, ui/date_field.h.)

namespace Kit {

// From the first call on; later calls do nothing.
void typeDatesAsWritten();

} // namespace Kit
