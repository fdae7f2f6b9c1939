/*
 * Checks where a desk and its chair are placed for a name, which look a name gets, and which way a
 * chair turns towards its desk. The placement tests build a World, let
 * Workstations::addWorkstation change it in place, and compare it with a copy or an encoding,
 * which therefore has to be taken before the call. When no pair of cells fits, the call must throw
 * a WorkspaceError and leave the world as it was. The tests for looks and chairs set up their own
 * world or plan and only read from it.
 */
#include "shared_fixtures.h"
#include "office/workstations.h"
#include "testing.h"

#include "office/grid.h"
#include "world/world.h"
#include "world/world_codec.h"

#include <limits>

namespace {
// Compared character by character with the message of the thrown error, so a change of wording
// there has to be repeated here.
const QString kNoPlace = QStringLiteral("Não há espaço acessível para mesa e cadeira. Aumenta a planta ou "
                                        "reorganiza o mobiliário na oficina do Arquiteto.");

World withPlan(const Studio &plan, QMap<QString, QUuid> stations = {})
{
    World w;
    w.studio = plan;
    // An empty map leaves the optional workstations unset instead of storing an empty map.
    if (!stations.isEmpty())
        w.workstations = stations;
    return w;
}

// The cell of the desk that addWorkstation added, after checking that it
// came with its chair and nothing else.
GridCell addedDesk(const World &before, const World &after, const QUuid &deskID)
{
    const QList<RoomObject> objects = after.studio->objects;
    const qsizetype n = before.environment().objects.size();
    EXPECT_EQ(objects.size(), n + 2);
    const RoomObject desk = objects.at(n), chair = objects.at(n + 1);
    EXPECT_EQ(desk.id, deskID);
    EXPECT_EQ(desk.kind, Furnishing::desk);
    EXPECT_EQ(chair.kind, Furnishing::chair);
    // A new pair is always expected upright: the chair cell is one row below the desk, which is
    // the seat of a desk with rotation 0.
    EXPECT_EQ(GridCell(chair.x, chair.y), GridCell(desk.x, desk.y + 1));
    return GridCell(desk.x, desk.y);
}

// Returns a null id when the expected error was thrown. If the call succeeds, the id of the new
// desk comes back instead, and the caller's isNull() check fails.
QUuid failingAdd(World &w)
{
    try {
        return Workstations::addWorkstation(w, QStringLiteral("Ana"));
    } catch (const WorkspaceError &e) {
        EXPECT_EQ(e.message(), kNoPlace);
    }
    return {};
}
} // namespace

TEST(AddWorkstation, StartingPlan)
{
    World w; // no plan of its own yet: the starting plan is used and kept
    const QUuid id = Workstations::addWorkstation(w, QStringLiteral("Ana"));
    ASSERT_TRUE(w.studio);
    const QList<RoomObject> &objects = w.studio->objects;
    // Five pieces of the starting plan plus the new pair, which is appended: desk at index 5,
    // chair at index 6.
    ASSERT_EQ(objects.size(), 7);
    EXPECT_EQ(objects.at(0).kind, Furnishing::table);
    EXPECT_EQ(objects.at(5), RoomObject(Furnishing::desk, 1, 0, 0, QStringLiteral("Carvalho"), id));
    const RoomObject chair = objects.at(6);
    // The chair's id is not known beforehand, so the expected object borrows it; the next check
    // only requires that it differs from the desk's. Rotation 2 turns the chair to the desk above
    // it.
    EXPECT_EQ(chair, RoomObject(Furnishing::chair, 1, 1, 2, QStringLiteral("Grafite"), chair.id));
    EXPECT_NE(chair.id, id);
    EXPECT_EQ(w.workstations, (QMap<QString, QUuid>{{QStringLiteral("Ana"), id}}));

    World anonymous;
    const QUuid other = Workstations::addWorkstation(anonymous, std::nullopt);
    EXPECT_EQ(anonymous.studio->objects.at(5).id, other);
    EXPECT_EQ(GridCell(anonymous.studio->objects.at(6).x, anonymous.studio->objects.at(6).y), GridCell(1, 1));
    // Without a name there is nothing to map to the desk, so the optional map is not even created.
    EXPECT_FALSE(anonymous.workstations);

    // A second desk for the same name replaces the entry; the first stays.
    const World first = w;
    const QUuid again = Workstations::addWorkstation(w, QStringLiteral("Ana"));
    EXPECT_EQ(w.workstations, (QMap<QString, QUuid>{{QStringLiteral("Ana"), again}}));
    EXPECT_EQ(addedDesk(first, w, again), GridCell(2, 0));
    // The same name in another Unicode form is the same entry.
    const QUuid forBea = Workstations::addWorkstation(w, QStringLiteral("Ine\u0302s"));
    Workstations::addWorkstation(w, QStringLiteral("Inês"));
    // Ana and one entry for both spellings. The second call replaced the id stored by the first,
    // as the next check shows.
    EXPECT_EQ(w.workstations->size(), 2);
    EXPECT_NE(w.workstations->value(QStringLiteral("Inês")), forBea);
}

TEST(AddWorkstation, PlacementAndWallTests)
{
    const Studio empty;
    // On an otherwise empty plan the first pair tried is desk (0, 0) with chair (0, 1), and the
    // next is one column to the right. A desk at (1, 0) therefore means that the first pair was
    // refused. Any piece positioned at one of the two cells refuses it, even a door or an unknown
    // axis, while a wall at (-1, 0) touches the desk's left side but is positioned at neither
    // cell.
    struct Case {
        const char *name;
        QList<RoomObject> objects;
        QList<Partition> walls;
        GridCell desk;
    } cases[] = {
        {"desk over a rug", {RoomObject(Furnishing::rug, 0, 0)}, {}, {0, 0}},
        {"chair cell holding a chair", {RoomObject(Furnishing::chair, 0, 1)}, {}, {1, 0}},
        {"door at the desk cell", {}, {Partition(0, 0, Partition::vertical(), true)}, {1, 0}},
        {"wall at the chair cell", {}, {Partition(0, 1, Partition::horizontal(), false)}, {1, 0}},
        {"piece of another axis", {}, {Partition(0, 1, QStringLiteral("X"), false)}, {1, 0}},
        {"wall beside the pair", {}, {Partition(-1, 0, Partition::vertical(), false)}, {0, 0}},
        {"wall two rows down", {}, {Partition(0, 2, Partition::horizontal(), false)}, {0, 0}},
    };
    for (const Case &c : cases) {
        Studio plan = empty;
        plan.objects = c.objects;
        if (!c.walls.isEmpty())
            plan.partitions = c.walls;
        World w = withPlan(plan);
        const World before = w;
        // Both worlds are passed by reference, so addedDesk sees w after the call in the last
        // argument has changed it, whatever the order in which the arguments are evaluated.
        EXPECT_EQ(addedDesk(before, w, Workstations::addWorkstation(w, std::nullopt)), c.desk) << c.name;
    }
}

TEST(AddWorkstation, KeepsEverySeatReachableFromTheUser)
{
    // A closed room in the corner: its cells pass the placement and wall
    // tests but cannot be reached from the user's seat at (6, 6).
    Studio plan;
    // The room has no door, so columns 0 to 2 of rows 0 to 2 are shut off. The first pair outside
    // it is desk (3, 0) with chair (3, 1).
    plan.zones.emplace({RoomZone(QStringLiteral("Arquivo"), {}, 0, 0, 3, 3)});
    const RoomObject userDesk(Furnishing::desk, 6, 5);
    plan.objects = {userDesk};
    World w = withPlan(plan, {{QStringLiteral("Tu"), userDesk.id}});
    World before = w;
    EXPECT_EQ(addedDesk(before, w, Workstations::addWorkstation(w, QStringLiteral("Ana"))), GridCell(3, 0));

    // Without a user's desk on the plan the first pair is taken.
    World lost = withPlan(plan, {{QStringLiteral("Tu"), QUuid::createUuid()}});
    before = lost;
    // Cell (0, 0) is inside the closed room, so this result shows that reachability is not tested
    // when the user's desk is missing.
    EXPECT_EQ(addedDesk(before, lost, Workstations::addWorkstation(lost, std::nullopt)), GridCell(0, 0));

    // Bea's seat S is reached from the user's seat A only through (1, 0):
    //   y0:  shelf  .    S |  .      (closed wall right of S)
    //   y1:  Tu     .    Bea  .
    //   y2:  A      .    .    .
    // A desk at (1, 0) would cut S off although its own chair is reachable,
    // so the pair at column 3 is taken.
    Studio corridor(4, 3);
    // The rotations set the seats: 0 puts Tu's below the desk at (0, 2), 2 puts Bea's above the
    // desk at (2, 0).
    const RoomObject tu(Furnishing::desk, 0, 1, 0), bea(Furnishing::desk, 2, 1, 2);
    corridor.objects = {tu, bea, RoomObject(Furnishing::shelf, 0, 0)};
    corridor.partitions = QList<Partition>{Partition(2, 0, Partition::vertical(), false)};
    const QMap<QString, QUuid> seats{{QStringLiteral("Tu"), tu.id}, {QStringLiteral("Bea"), bea.id}};
    World office = withPlan(corridor, seats);
    before = office;
    EXPECT_EQ(addedDesk(before, office, Workstations::addWorkstation(office, QStringLiteral("Ana"))), GridCell(3, 0));
    EXPECT_EQ(office.workstations->size(), 3);

    // Without column 3 every pair left would cut Bea off: the world stays
    // as it was.
    corridor.width = 3;
    World full = withPlan(corridor, seats);
    const QByteArray unchanged = WorldCodec::encode(full);
    // With three columns, (0, 0), (0, 1) and (2, 1) hold furniture, and a desk at (2, 0) would
    // need its chair on Bea's desk. Desks at (1, 0) or (1, 1) both block the only way to Bea's
    // seat, and row 2 has no row below it for a chair.
    EXPECT_TRUE(failingAdd(full).isNull());
    EXPECT_EQ(WorldCodec::encode(full), unchanged);
}

TEST(AddWorkstation, NoPlaceLeft)
{
    // One row leaves no cell for the chair; zero or negative sizes leave no cells at all.
    for (const Studio &plan : {Studio(7, 1), Studio(0, 7), Studio(-3, -3)}) {
        World w = withPlan(plan);
        const QByteArray unchanged = WorldCodec::encode(w);
        EXPECT_TRUE(failingAdd(w).isNull()) << plan.width << " x " << plan.depth;
        EXPECT_EQ(WorldCodec::encode(w), unchanged);
    }
}

TEST(Appearance, LookByName)
{
    World w;
    const Appearance tu = Workstations::appearance(w, QStringLiteral("Tu"));
    EXPECT_EQ(tu, Appearance(QStringLiteral("Mel"), QStringLiteral("Escuro"), QStringLiteral("Branco"),
                             QStringLiteral("Curto"), false));
    EXPECT_EQ(Workstations::appearance(w, QStringLiteral("tu")).outfit, QStringLiteral("Lavanda")); // case counts
    EXPECT_EQ(Workstations::appearance(w, QStringLiteral("Ninguém")).outfit, QStringLiteral("Lavanda"));
    EXPECT_EQ(Workstations::appearance(w, QStringLiteral("Arquiteto")), Appearance()); // the starting plan's

    const Appearance plan(QStringLiteral("Claro"), QStringLiteral("Loiro"), QStringLiteral("Azul"));
    const Appearance core(QStringLiteral("Escuro pele"));
    const Appearance agent(QStringLiteral("Mel"), QStringLiteral("Castanho"), QStringLiteral("Terracota"));
    Studio s;
    s.architect = plan;
    w.studio = s;
    // Each name here also has a rival source: the plan's architect for Arquiteto, a bot with its
    // own look for José. The checks below fix the order, with the plan first for the architect and
    // this map before the bots.
    w.coreAppearances = QMap<QString, Appearance>{{QStringLiteral("Arquiteto"), core},
                                                  {QStringLiteral("Tu"), core},
                                                  {QStringLiteral("José"), core}};
    Bot first(QStringLiteral("Inês"), {}, {}, {}, {});
    Bot second(QStringLiteral("Inês"), {}, {}, {}, {});
    second.appearance = agent;
    Bot rita(QStringLiteral("Rita"), {}, {}, {}, {});
    rita.appearance = agent;
    Bot jose(QStringLiteral("José"), {}, {}, {}, {});
    jose.appearance = agent;
    w.bots = {first, second, rita, jose};

    EXPECT_EQ(Workstations::appearance(w, QStringLiteral("Arquiteto")), plan);
    EXPECT_EQ(Workstations::appearance(w, QStringLiteral("Tu")), core);
    EXPECT_EQ(Workstations::appearance(w, QStringLiteral("Jose\u0301")), core); // decomposed accent, same name
    EXPECT_EQ(Workstations::appearance(w, QStringLiteral("Rita")), agent);
    // The first agent of that name decides, even without a look.
    EXPECT_EQ(Workstations::appearance(w, QStringLiteral("Inês")).outfit, QStringLiteral("Lavanda"));
}

TEST(OrientedForWorkstation, ChairsFaceTheirDesk)
{
    constexpr qint64 big = std::numeric_limits<qint64>::max();
    constexpr qint64 small = std::numeric_limits<qint64>::min();
    const RoomObject chair(Furnishing::chair, 2, 3, 0);
    // Each desk whose seat is the chair's cell (2, 3) gives the chair the remainder of its
    // rotation plus 2, divided by 4, keeping the sign of the sum: 5 gives 7 and so 3, -3 gives -1.
    // The sum must not wrap: the largest rotation leaves 3 when divided by 4, so 1 is expected,
    // and the smallest gives -2.
    struct Case { const char *name; RoomObject desk; qint64 rotation; } cases[] = {
        {"desk above", RoomObject(Furnishing::desk, 2, 2, 0), 2},
        {"desk to the right", RoomObject(Furnishing::desk, 3, 3, 1), 3},
        {"desk below", RoomObject(Furnishing::desk, 2, 4, 2), 0},
        {"desk to the left", RoomObject(Furnishing::desk, 1, 3, 3), 1},
        {"rotation 5", RoomObject(Furnishing::desk, 3, 3, 5), 3},
        {"rotation -1", RoomObject(Furnishing::desk, 1, 3, -1), 1},
        {"rotation -2", RoomObject(Furnishing::desk, 2, 4, -2), 0},
        {"rotation -3", RoomObject(Furnishing::desk, 3, 3, -3), -1},
        {"largest rotation", RoomObject(Furnishing::desk, 1, 3, big), 1},
        {"smallest rotation", RoomObject(Furnishing::desk, 2, 2, small), -2},
        {"table, not a desk", RoomObject(Furnishing::table, 2, 2, 0), 0},
        {"desk whose seat is elsewhere", RoomObject(Furnishing::desk, 2, 2, 1), 0},
    };
    for (const Case &c : cases) {
        Studio s;
        s.objects = {c.desk, chair};
        // Starting from a copy of the chair makes the comparison cover the whole object, so a
        // change to anything but the rotation fails too.
        RoomObject expected = chair;
        expected.rotation = c.rotation;
        EXPECT_EQ(s.orientedForWorkstation(chair), expected) << c.name;
    }

    // The first desk with that seat decides; other kinds pass unchanged.
    Studio two;
    const RoomObject lamp(Furnishing::lamp, 2, 3, 1);
    two.objects = {RoomObject(Furnishing::desk, 3, 3, 1), RoomObject(Furnishing::desk, 2, 2, 0), lamp};
    // Both desks have their seat at (2, 3). The first in the list gives 1 + 2 = 3; the second
    // would give 2.
    EXPECT_EQ(two.orientedForWorkstation(chair).rotation, 3);
    EXPECT_EQ(two.orientedForWorkstation(lamp), lamp);
}
