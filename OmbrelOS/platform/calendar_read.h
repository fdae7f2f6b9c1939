#pragma once
// Calendar file text (.ics) read into plain values (core/calendar_file.h)
// with libical: the events of every calendar the text holds, in file order,
// their times in the zones they name (platform/calendar_zones.h). A crafted
// file can keep libical busy for minutes, so the program itself reads files
// only through the reading helper (platform/calendar_reader.h); it parses
// here only what it writes back (platform/calendar_write.h). Safe on any
// thread: libical is entered by one at a time.
#include "platform/calendar_zones.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <memory>

struct icalcomponent_impl;

namespace CalendarFiles {
// Files above this size are not calendar events and are not read.
inline constexpr qint64 maxBytes = 1 << 20;

// Whether a text may be a calendar file at all: no larger than `maxBytes`,
// no NUL byte.
bool readable(const QByteArray &text);

// The text of an open file, up to one byte past `maxBytes` (so that a file
// too large shows as such), in a buffer the size the file says it has: a
// buffer of the largest size for each of thousands of small files costs a
// load more than reading them.
QByteArray readFrom(QFile &file);

// The events of one file's text; an empty document for text that is no
// calendar (malformed, binary, another kind of component).
std::shared_ptr<const CalendarDocument> read(const QByteArray &text, CalendarZones &zones);

// The same, with the zone definitions the text carries (by TZID), which
// the reading helper sends along with the events.
struct Read {
    std::shared_ptr<CalendarDocument> document;
    QHash<QByteArray, QByteArray> definitions;
};
Read readWithDefinitions(const QByteArray &text, CalendarZones &zones);
} // namespace CalendarFiles

// The steps of reading, for the writer, which parses a file whole (its zone
// definitions too) to change it in place.
namespace CalendarParse {
// The text without the empty lines old exports put before continuation
// lines, which would cut those properties off their values.
QByteArray withoutEmptyLines(const QByteArray &text);
// The text as libical's parser must be given it for what the program reads
// to be what the file holds: texts with the blanks at either end and empty
// ones, and repetition rules as written, under a name of the program's own
// (`ruleProperty`): libical keeps a rule's INTERVAL in 16 bits and drops a
// rule it cannot hold, and the program reads rules itself.
QByteArray asWritten(const QByteArray &text);
inline constexpr auto ruleProperty = "X-OMBREL-RRULE";
// The rules of a parsed text under their own name again (RRULE), as written,
// for a text written back.
void restoreRules(icalcomponent_impl *root);
// The events of a parsed text, in file order.
QList<icalcomponent_impl *> eventsOf(icalcomponent_impl *root);
// Those events as plain values, their zones resolved with the file's own
// definitions. Under libical's lock.
std::shared_ptr<CalendarDocument> documentOf(const QList<icalcomponent_impl *> &events, CalendarZones &zones,
                                             const QHash<QByteArray, QByteArray> &definitions);
} // namespace CalendarParse
