// Arbitrary bytes as an event file of a calendar folder: reading it as the
// reading helper does, sending it to the program and expanding it over a
// window must end, never crash or hang, and give only occurrences inside
// the window. Cut in pieces as the program cuts a large file, it gives the
// events it gives whole, in order.
#include "calendar/occurrences.h"
#include "platform/calendar_wire.h"

#include <QByteArray>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static CalendarZones zones;
    const Instant from = Days::local(2026, 1, 1);
    const Instant to = Days::local(2026, 2, 1);
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::shared_ptr<const CalendarDocument> document =
        CalendarFiles::decode(CalendarFiles::transfer(text, zones, from), zones);
    if (!document)
        std::abort(); // the helper's own answer always reads back
    for (const CalendarOccurrences::Series &series : CalendarOccurrences::series(*document, QStringLiteral("e")))
        for (const CalendarEvent &e : CalendarOccurrences::expand(series, from, to))
            if (!(e.start < to) || e.end < e.start || (e.end < from))
                std::abort();
    const QList<QByteArray> pieces = CalendarFiles::pieces(text, 96);
    if (pieces.size() > 1) {
        QStringList whole, inPieces;
        for (const CalendarComponent &c : document->events)
            whole << c.uid;
        for (const QByteArray &piece : pieces) {
            const std::shared_ptr<const CalendarDocument> read = CalendarFiles::read(piece, zones);
            for (const CalendarComponent &c : read->events)
                inPieces << c.uid;
        }
        if (inPieces != whole)
            std::abort();
    }
    return 0;
}
