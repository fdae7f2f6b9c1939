#pragma once
// What the reading helper sends the program for each file: the events it
// read, with the zone definitions the file carries, as bytes. The program
// trusts none of them (the helper has read a hostile file): it reads them
// back strictly, resolves the zones itself and makes the rules anew.
#include "platform/calendar_read.h"

#include "core/instant.h"

namespace CalendarFiles {
// The helper's side: reads the text as `read` does, makes libical work
// once on every zone it names and every rule it walks (near `near`, the
// time the program asks about), and gives the document as bytes for
// `decode`.
QByteArray transfer(const QByteArray &text, CalendarZones &zones, Instant near);
// The program's side: the document `transfer` made, its zones resolved
// through `zones` and its rules made anew; null when the bytes are out of
// form. `calendar`, when given, is told whether the text was a calendar at
// all.
std::shared_ptr<CalendarDocument> decode(const QByteArray &bytes, CalendarZones &zones, bool *calendar = nullptr);
} // namespace CalendarFiles
