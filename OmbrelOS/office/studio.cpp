/*
 * Names the furniture and checks what a plan can hold: whether one cell can take an object, and
 * whether the contents lie inside a given size. One table pairs each Furnishing with its
 * Portuguese text, and naming, parsing, hashing and JSON go through it, so a changed text also
 * changes what is written to saved plans. The checks only read the plan and stop at the first
 * conflict.
 */
#include "office/studio.h"
#include "core/json_impl.h"

#include <QHash>

namespace {
// Rows follow the order of the enum, and 19 is its number of values. A new piece of furniture
// needs its row here and a higher count.
const json::EnumTable<Furnishing, 19> furnishingTable{{
    {Furnishing::armchair, u"Poltrona"},
    {Furnishing::gameTable, u"Mesa de jogos"},
    {Furnishing::console, u"Consola"},
    {Furnishing::coffee, u"Máquina de café"},
    {Furnishing::printer, u"Impressora"},
    {Furnishing::bin, u"Papeleira"},
    {Furnishing::bench, u"Banco"},
    {Furnishing::screen, u"Televisão"},
    {Furnishing::pedestal, u"Expositor"},
    {Furnishing::table, u"Mesa"},
    {Furnishing::chair, u"Cadeira"},
    {Furnishing::plant, u"Planta"},
    {Furnishing::shelf, u"Estante"},
    {Furnishing::sofa, u"Sofá"},
    {Furnishing::lamp, u"Candeeiro"},
    {Furnishing::rug, u"Tapete"},
    {Furnishing::desk, u"Secretária"},
    {Furnishing::cabinet, u"Armário"},
    {Furnishing::board, u"Quadro"},
}};

// Cell bound test for a start plus a length, false when the sum leaves
// the 64-bit range.
bool endWithin(qint64 start, qint64 length, qint64 limit)
{
    qint64 end = 0;
    // A start of 9223372036854775807 plus a length of 1 has no 64-bit sum. The builtin reports
    // that, where a plain signed addition would be undefined.
    if (__builtin_add_overflow(start, length, &end))
        return false;
    // The end is exclusive, so equality passes: start 4 with length 3 just fits a limit of 7.
    return end <= limit;
}
} // namespace

namespace Furnishings {
QString rawValue(Furnishing k) { return furnishingTable.text(k); }
std::optional<Furnishing> from(const QString &name) { return furnishingTable.from(name); }
QList<Furnishing> all() { return furnishingTable.all(); }

QString symbol(Furnishing k)
{
    switch (k) {
    case Furnishing::table: return QStringLiteral("table.furniture");
    case Furnishing::chair: return QStringLiteral("chair");
    case Furnishing::plant: return QStringLiteral("leaf");
    case Furnishing::shelf: return QStringLiteral("books.vertical");
    case Furnishing::sofa: return QStringLiteral("sofa");
    case Furnishing::lamp: return QStringLiteral("lamp.floor");
    case Furnishing::rug: return QStringLiteral("rectangle.pattern.checkered");
    case Furnishing::desk: return QStringLiteral("desktopcomputer");
    case Furnishing::cabinet: return QStringLiteral("cabinet");
    case Furnishing::board: return QStringLiteral("rectangle.inset.filled");
    // The nine kinds from armchair to pedestal share this symbol. A new enum value lands here too,
    // without a compiler warning.
    default: return QStringLiteral("square.grid.2x2");
    }
}
} // namespace Furnishings

// Equal kinds have equal names, so the hash agrees with ==.
size_t qHash(Furnishing k, size_t seed) noexcept { return qHash(Furnishings::rawValue(k), seed); }

Studio::Studio(qint64 width, qint64 depth, QString floor, QString wall, QString pattern, QList<RoomObject> objects,
               Appearance architect, std::optional<QList<RoomZone>> zones, std::optional<QList<Partition>> partitions)
    : width(width), depth(depth), floor(std::move(floor)), wall(std::move(wall)), pattern(std::move(pattern)),
      objects(std::move(objects)), architect(std::move(architect)), zones(std::move(zones)),
      partitions(std::move(partitions))
{
}

Studio Studio::initial(const QString &furniture)
{
    Studio s;
    // The chairs stand left and right of the table at (3, 3). Only the table takes the given
    // finish; the others keep the default.
    s.objects = {
        RoomObject(Furnishing::table, 3, 3, 0, furniture),
        RoomObject(Furnishing::chair, 2, 3),
        RoomObject(Furnishing::chair, 4, 3),
        RoomObject(Furnishing::plant, 0, 0),
        RoomObject(Furnishing::board, 4, 0),
    };
    return s;
}

bool Studio::canPlace(qint64 x, qint64 y, std::optional<QUuid> excluding, std::optional<Furnishing> kind) const
{
    if (x < 0 || y < 0 || x >= width || y >= depth)
        return false;
    for (const RoomObject &o : objects) {
        // A moved object does not block itself, so it may be put back on its own cell.
        if (excluding && *excluding == o.id)
            continue;
        if (o.x != x || o.y != y)
            continue;
        // Only like blocks like: a chair may join a rug, a second rug may not. The loop goes on
        // after a permitted pair, since a later object on the same cell can still refuse.
        if (!kind || (o.kind == Furnishing::rug) == (*kind == Furnishing::rug))
            return false;
    }
    return true;
}

bool Studio::fits(qint64 w, qint64 d) const
{
    // An object fills one cell, so its coordinate must stay below the size; a room is tested by
    // its exclusive end instead.
    for (const RoomObject &o : objects)
        if (o.x >= w || o.y >= d)
            return false;
    if (zones)
        for (const RoomZone &z : *zones)
            if (!endWithin(z.x, z.width, w) || !endWithin(z.y, z.depth, d))
                return false;
    if (partitions)
        for (const Partition &p : *partitions)
            if (p.x >= w || p.y >= d)
                return false;
    return true;
}

void json::write(Writer &w, Furnishing v) { writeEnum(w, v, furnishingTable); }
void json::read(Value &v, Furnishing &out, Context &c) { readEnum(v, out, c, furnishingTable); }

JSON_RECORD_IMPL(RoomObject)
JSON_RECORD_IMPL(Appearance)
JSON_RECORD_IMPL(RoomZone)
JSON_RECORD_IMPL(Partition)
JSON_RECORD_IMPL(Studio)

RECORD_MEMBERS_IMPL(Studio)

RECORD_MEMBERS_IMPL(RoomObject)
