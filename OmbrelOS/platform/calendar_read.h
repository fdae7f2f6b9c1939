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
// Files above this size are not read: tens of megabytes hold decades of a
// busy calendar as exports write them; what is larger is no calendar a
// calendar program wrote.
inline constexpr qint64 maxBytes = qint64(64) << 20;
// The size of the pieces a large file is read in, each on its own in the
// reading helper, so that its time and memory stay those of a small file.
inline constexpr qsizetype pieceBytes = 512 << 10;

// Whether a text may be a calendar file at all: no larger than `maxBytes`,
// no NUL byte.
bool readable(const QByteArray &text);

// Where the components of a text's calendars (and its loose components)
// lie in it, in its order, with their names in capitals; none when the text
// is not made of whole components (one left open, text outside them, a
// calendar inside another).
struct Component {
    qsizetype from = 0, to = 0;
    QByteArray name;
    bool inCalendar = false;
};
std::optional<QList<Component>> components(const QByteArray &text);

// A text larger than `size` cut into calendars of whole components of about
// that size with every zone definition of the text (one larger component
// alone), which read one after the other give the events the text
// gives, in its order. A text that is not made of whole components, or
// whose zone definitions alone pass `size`, is left whole.
QList<QByteArray> pieces(const QByteArray &text, qsizetype size = pieceBytes);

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
    bool calendar = false; // false for text that is no calendar at all
};
Read readWithDefinitions(const QByteArray &text, CalendarZones &zones);
} // namespace CalendarFiles

// The steps of reading, for the writer, which parses a file whole (its zone
// definitions too) to change it in place.
namespace CalendarParse {
// The text without the empty lines old exports put before continuation
// lines, which would cut those properties off their values.
QByteArray withoutEmptyLines(const QByteArray &text);
// Of a calendar text, only what the reading takes from it: the lines of
// calendars and events, and of their events the properties read into
// CalendarComponent (of a property an event holds once, its first few).
QByteArray onlyWhatIsRead(const QByteArray &text);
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
