#pragma once
// The office plan of a space: a grid of floor cells with furniture, rooms
// and wall pieces, and the look of the characters. Coordinates are cells:
// x counts columns (0 at the left), y rows (0 at the top of the plan).
// Colours are stored as palette colour names.
#include "core/json_fwd.h"

#include <QSet>

struct GridCell; // office/grid.h

// The furniture catalogue, in the order the editors offer it.
enum class Furnishing {
    armchair, gameTable, console, coffee, printer, bin, bench, screen, pedestal,
    table, chair, plant, shelf, sofa, lamp, rug, desk, cabinet, board
};

namespace Furnishings {
QString rawValue(Furnishing k);                        // stored Portuguese name, also the label
std::optional<Furnishing> from(const QString &name);   // canonical equivalence, case counts
QList<Furnishing> all();
QString symbol(Furnishing k);                          // symbol image name for the top-down plan
} // namespace Furnishings

size_t qHash(Furnishing k, size_t seed = 0) noexcept;

// One piece of furniture; it stands on exactly one cell.
struct RoomObject {
    QUuid id;
    Furnishing kind = Furnishing::table;
    qint64 x = 0;
    qint64 y = 0;
    qint64 rotation = 0; // quarter turns, 0..3
    QString finish = QStringLiteral("Carvalho");

    RoomObject() = default; // blank, for reading
    RoomObject(Furnishing kind, qint64 x, qint64 y, qint64 rotation = 0,
               QString finish = QStringLiteral("Carvalho"), QUuid id = newId())
        : id(id), kind(kind), x(x), y(y), rotation(rotation), finish(std::move(finish)) {}

    bool operator==(const RoomObject &) const = default;
    RECORD_MEMBERS(RoomObject)

    template <class F>
    static void fields(F &&f)
    {
        f("id", &RoomObject::id);
        f("kind", &RoomObject::kind);
        f("x", &RoomObject::x);
        f("y", &RoomObject::y);
        f("rotation", &RoomObject::rotation);
        f("finish", &RoomObject::finish);
    }
};

// The look of a character (the Architect, agents, the user).
struct Appearance {
    QString skin = QStringLiteral("Mel");
    QString hair = QStringLiteral("Escuro");
    QString outfit = QStringLiteral("Lima");
    QString hairstyle = QStringLiteral("Curto"); // "Curto", "Comprido", "Sem cabelo"
    bool glasses = true;

    Appearance() = default; // the default look
    explicit Appearance(QString skin, QString hair = QStringLiteral("Escuro"), QString outfit = QStringLiteral("Lima"),
                        QString hairstyle = QStringLiteral("Curto"), bool glasses = true)
        : skin(std::move(skin)), hair(std::move(hair)), outfit(std::move(outfit)),
          hairstyle(std::move(hairstyle)), glasses(glasses) {}

    bool operator==(const Appearance &) const = default;

    template <class F>
    static void fields(F &&f)
    {
        f("skin", &Appearance::skin);
        f("hair", &Appearance::hair);
        f("outfit", &Appearance::outfit);
        f("hairstyle", &Appearance::hairstyle);
        f("glasses", &Appearance::glasses);
    }
};

// One room: the cells x <= cx < x + width, y <= cy < y + depth. Rooms may
// overlap; the first in list order owns a shared cell.
struct RoomZone {
    QUuid id;
    QString name;
    QString function;
    qint64 x = 0;
    qint64 y = 0;
    qint64 width = 0;
    qint64 depth = 0;

    RoomZone() = default; // blank, for reading
    RoomZone(QString name, QString function, qint64 x, qint64 y, qint64 width, qint64 depth, QUuid id = newId())
        : id(id), name(std::move(name)), function(std::move(function)), x(x), y(y), width(width), depth(depth) {}

    // Whether the room covers cell (x, y) (half-open on both axes).
    bool contains(qint64 x, qint64 y) const;
    // Whether the two rooms share at least one cell; rooms that only touch
    // along a border do not overlap.
    bool overlaps(const RoomZone &other) const;

    bool operator==(const RoomZone &) const = default;

    template <class F>
    static void fields(F &&f)
    {
        f("id", &RoomZone::id);
        f("name", &RoomZone::name);
        f("function", &RoomZone::function);
        f("x", &RoomZone::x);
        f("y", &RoomZone::y);
        f("width", &RoomZone::width);
        f("depth", &RoomZone::depth);
    }
};

// One wall piece on a side of cell (x, y): "Horizontal" is its bottom side,
// "Vertical" its right side. A door is an opening people cross.
struct Partition {
    QUuid id;
    qint64 x = 0;
    qint64 y = 0;
    QString axis;
    bool door = false;

    static QString horizontal() { return QStringLiteral("Horizontal"); }
    static QString vertical() { return QStringLiteral("Vertical"); }

    Partition() = default; // blank, for reading
    Partition(qint64 x, qint64 y, QString axis, bool door, QUuid id = newId())
        : id(id), x(x), y(y), axis(std::move(axis)), door(door) {}

    bool operator==(const Partition &) const = default;

    template <class F>
    static void fields(F &&f)
    {
        f("id", &Partition::id);
        f("x", &Partition::x);
        f("y", &Partition::y);
        f("axis", &Partition::axis);
        f("door", &Partition::door);
    }
};

// The office plan. Default: 7 x 7, sand floor, sage walls, squares, no
// furniture, no rooms and no partitions (absent, not empty).
struct Studio {
    qint64 width = 7;
    qint64 depth = 7;
    QString floor = QStringLiteral("Areia");
    QString wall = QStringLiteral("Sálvia");
    QString pattern = QStringLiteral("Quadrados"); // "Quadrados" or "Liso"
    QList<RoomObject> objects;
    Appearance architect;
    std::optional<QList<RoomZone>> zones;
    std::optional<QList<Partition>> partitions;

    Studio() = default; // the default plan
    explicit Studio(qint64 width, qint64 depth = 7, QString floor = QStringLiteral("Areia"),
                    QString wall = QStringLiteral("Sálvia"), QString pattern = QStringLiteral("Quadrados"),
                    QList<RoomObject> objects = {}, Appearance architect = {},
                    std::optional<QList<RoomZone>> zones = std::nullopt,
                    std::optional<QList<Partition>> partitions = std::nullopt);
    RECORD_MEMBERS(Studio)

    // The starting plan of an office that has none: a table with the given
    // finish, two chairs, a plant and a board, each with a new id.
    static Studio initial(const QString &furniture = QStringLiteral("Carvalho"));

    // Whether an object of `kind` may stand on (x, y). `excluding` is the
    // object being moved; without `kind` the cell must be free of anything.
    // A rug may share its cell with one object that is not a rug.
    bool canPlace(qint64 x, qint64 y, std::optional<QUuid> excluding = std::nullopt,
                  std::optional<Furnishing> kind = std::nullopt) const;
    // Whether the furniture, rooms and partitions lie inside a plan of
    // width x depth. Lower bounds are not checked.
    bool fits(qint64 width, qint64 depth) const;

    // Rooms and walls (office/rooms.cpp).
    // The plan's walls and doors: every room border as closed wall pieces
    // (none with a negative coordinate; a border shared by two rooms is one
    // piece), with the explicit partitions laid over them by (x, y, axis).
    // Derived on every call, derived pieces get fresh ids; sorted by x + y.
    QList<Partition> wallSegments() const;
    // Appends the room unchanged and opens one door in its border: bottom,
    // else top, else right, else left, at the middle of that side; a room
    // that spans the whole plan gets none. `partitions` is present afterwards.
    void addRoom(const RoomZone &zone);
    // Removes the room with this id and the doors in its border; closed
    // partitions stay. An unknown id changes nothing.
    void dissolveRoom(const QUuid &id);

    // Walking on the floor grid (office/grid.cpp; include office/grid.h).
    // A cell inside the plan on which nothing but rugs and chairs stands.
    bool walkable(const GridCell &cell) const;
    // A shortest walk from `from` (excluded, need not be walkable) to `to`
    // (included) over walkable cells, crossing no closed wall; neighbours
    // are tried +x, -x, +y, -y. Empty when `to` is not walkable, equals
    // `from`, or cannot be reached.
    QList<GridCell> route(const GridCell &from, const GridCell &to) const;
    // Every cell to which the route from `from` is not empty, found in one
    // search (`from` itself is not among them).
    QSet<GridCell> reachableFrom(const GridCell &from) const;
    // The cell in front of an object by its rotation (any integer, reduced
    // to a quarter turn): 0 below, 1 left, 2 above, 3 right. Not checked
    // against the plan.
    GridCell seat(const RoomObject &object) const;

    // Workstations (office/workstations.cpp).
    // A chair standing at a desk's seat turned to face that desk, for
    // drawing; any other object comes back unchanged.
    RoomObject orientedForWorkstation(const RoomObject &object) const;

    bool operator==(const Studio &) const = default;

    template <class F>
    static void fields(F &&f)
    {
        f("width", &Studio::width);
        f("depth", &Studio::depth);
        f("floor", &Studio::floor);
        f("wall", &Studio::wall);
        f("pattern", &Studio::pattern);
        f("objects", &Studio::objects);
        f("architect", &Studio::architect);
        f("zones", &Studio::zones);
        f("partitions", &Studio::partitions);
    }
};

namespace json {
void write(Writer &w, Furnishing v);
void read(Value &v, Furnishing &out, Context &c);
} // namespace json
JSON_RECORD(RoomObject)
JSON_RECORD(Appearance)
JSON_RECORD(RoomZone)
JSON_RECORD(Partition)
JSON_RECORD(Studio)
