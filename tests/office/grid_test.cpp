#include "shared_fixtures.h"
#include "testing.h"

#include "office/grid.h"

#include <QSet>
#include <limits>

namespace {
using Cells = QList<GridCell>;
const QString kHorizontal = Partition::horizontal();
const QString kVertical = Partition::vertical();

Studio plan(QList<RoomObject> objects = {}, QList<Partition> walls = {})
{
    Studio s;
    s.objects = std::move(objects);
    if (!walls.isEmpty())
        s.partitions = std::move(walls);
    return s;
}

// The properties every non-empty route has, whatever its cells.
void expectWalk(const Studio &s, GridCell from, const Cells &walk)
{
    GridCell at = from;
    for (const GridCell &c : walk) {
        EXPECT_EQ(std::abs(c.x - at.x) + std::abs(c.y - at.y), 1);
        EXPECT_TRUE(s.walkable(c));
        at = c;
    }
}
} // namespace

TEST(GridCell, EqualityAndHash)
{
    const QSet<GridCell> cells{{1, 2}, {2, 1}, {1, 2}};
    EXPECT_EQ(cells.size(), 2);
    EXPECT_TRUE(cells.contains(GridCell(2, 1)));
    EXPECT_NE(GridCell(1, 2), GridCell(2, 1));
    // Every cell of a plan, negative coordinates included, hashes apart
    // from every other, (x, y) apart from (y, x), whatever the seed.
    for (size_t seed : {size_t(0), size_t(9)}) {
        QSet<size_t> hashes;
        for (int x = -24; x < 24; ++x)
            for (int y = -24; y < 24; ++y)
                hashes.insert(qHash(GridCell(x, y), seed));
        EXPECT_EQ(hashes.size(), 48 * 48) << seed;
    }
}

TEST(Walkable, BoundsAndFurniture)
{
    const Studio s = plan({RoomObject(Furnishing::desk, 1, 1), RoomObject(Furnishing::rug, 2, 2),
                           RoomObject(Furnishing::chair, 3, 3), RoomObject(Furnishing::rug, 4, 4),
                           RoomObject(Furnishing::sofa, 4, 4), RoomObject(Furnishing::shelf, 9, 9)});
    constexpr qint64 big = std::numeric_limits<qint64>::max();
    struct Case { qint64 x, y; bool ok; } cases[] = {
        {0, 0, true}, {6, 6, true}, {7, 0, false}, {0, 7, false}, {-1, 0, false}, {0, -1, false},
        {1, 1, false}, {2, 2, true}, {3, 3, true}, {4, 4, false}, {big, big, false}, {-big - 1, 0, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(s.walkable(GridCell(c.x, c.y)), c.ok) << c.x << ", " << c.y;
}

TEST(Route, ShortestWalkInNeighbourOrder)
{
    const Studio open = plan();
    // Ties go to +x before +y: along the row first, then down.
    EXPECT_EQ(open.route({0, 0}, {2, 2}), (Cells{{1, 0}, {2, 0}, {2, 1}, {2, 2}}));
    EXPECT_EQ(open.route({3, 3}, {3, 2}), (Cells{{3, 2}}));
    EXPECT_EQ(open.route({3, 3}, {1, 1}), (Cells{{2, 3}, {1, 3}, {1, 2}, {1, 1}}));

    // Around a table and over a rug and a chair.
    const Studio furnished = plan({RoomObject(Furnishing::table, 1, 0), RoomObject(Furnishing::rug, 1, 1),
                                   RoomObject(Furnishing::chair, 2, 1)});
    const Cells around = furnished.route({0, 0}, {2, 0});
    EXPECT_EQ(around, (Cells{{0, 1}, {1, 1}, {2, 1}, {2, 0}}));
    expectWalk(furnished, {0, 0}, around);
    EXPECT_EQ(furnished.route({0, 0}, {2, 1}), (Cells{{0, 1}, {1, 1}, {2, 1}}));
}

TEST(Route, NothingToWalk)
{
    const Studio s = plan({RoomObject(Furnishing::desk, 3, 3), RoomObject(Furnishing::shelf, 5, 5)});
    EXPECT_TRUE(s.route({2, 2}, {2, 2}).isEmpty());    // already there
    EXPECT_TRUE(s.route({2, 2}, {3, 3}).isEmpty());    // onto a desk
    EXPECT_TRUE(s.route({2, 2}, {7, 2}).isEmpty());    // off the plan
    EXPECT_TRUE(s.route({2, 2}, {-1, 2}).isEmpty());

    // A cell enclosed by furniture, either as target or as start.
    const Studio boxed = plan({RoomObject(Furnishing::plant, 1, 0), RoomObject(Furnishing::plant, 0, 1)});
    EXPECT_TRUE(boxed.route({4, 4}, {0, 0}).isEmpty());
    EXPECT_TRUE(boxed.route({0, 0}, {4, 4}).isEmpty());
}

TEST(Route, StartNeedNotBeWalkable)
{
    const Studio s = plan({RoomObject(Furnishing::desk, 0, 0)});
    EXPECT_EQ(s.route({0, 0}, {1, 0}), (Cells{{1, 0}}));
    EXPECT_EQ(s.route({-1, 1}, {0, 1}), (Cells{{0, 1}}));
    EXPECT_EQ(s.route({7, 6}, {5, 6}), (Cells{{6, 6}, {5, 6}}));
    // A start at the edge of the integer range has no neighbour past it.
    constexpr qint64 big = std::numeric_limits<qint64>::max();
    EXPECT_TRUE(s.route({big, big}, {1, 0}).isEmpty());
    EXPECT_TRUE(s.route({-big - 1, -big - 1}, {1, 0}).isEmpty());
}

TEST(Route, ClosedWallsBlockDoorsOpen)
{
    // A vertical piece at (1, 1) separates (1, 1) and (2, 1), both ways.
    const Studio wall = plan({}, {Partition(1, 1, kVertical, false)});
    EXPECT_EQ(wall.route({1, 1}, {2, 1}), (Cells{{1, 2}, {2, 2}, {2, 1}}));
    EXPECT_EQ(wall.route({2, 1}, {1, 1}).size(), 3);
    // A horizontal piece at (3, 3) separates (3, 3) and (3, 4), both ways.
    const Studio floorWall = plan({}, {Partition(3, 3, kHorizontal, false)});
    EXPECT_EQ(floorWall.route({3, 3}, {3, 4}).size(), 3);
    EXPECT_EQ(floorWall.route({3, 4}, {3, 3}), (Cells{{4, 4}, {4, 3}, {3, 3}}));

    // Doors and pieces of an unknown axis block nothing.
    EXPECT_EQ(plan({}, {Partition(1, 1, kVertical, true)}).route({1, 1}, {2, 1}), (Cells{{2, 1}}));
    EXPECT_EQ(plan({}, {Partition(1, 1, QStringLiteral("Diagonal"), false)}).route({1, 1}, {2, 1}),
              (Cells{{2, 1}}));

    // A wall across the whole plan: no way over it, until a door opens it.
    QList<Partition> line;
    for (qint64 y = 0; y < 7; ++y)
        line.append(Partition(2, y, kVertical, false));
    EXPECT_TRUE(plan({}, line).route({0, 3}, {5, 3}).isEmpty());
    line[5].door = true;
    const Cells through = plan({}, line).route({0, 3}, {5, 3});
    EXPECT_EQ(through.size(), 9);
    EXPECT_TRUE(through.contains(GridCell(2, 5)) && through.contains(GridCell(3, 5)));
}

TEST(Route, RoomsAreEnteredOnlyThroughTheirDoors)
{
    Studio s;
    s.zones = QList<RoomZone>{RoomZone(QStringLiteral("Sala"), {}, 3, 3, 2, 2)};
    EXPECT_TRUE(s.route({0, 0}, {3, 3}).isEmpty());
    EXPECT_TRUE(s.route({3, 3}, {0, 0}).isEmpty());
    EXPECT_EQ(s.route({3, 3}, {4, 4}), (Cells{{4, 3}, {4, 4}}));

    Studio withDoor;
    withDoor.addRoom(RoomZone(QStringLiteral("Sala"), {}, 3, 3, 2, 2)); // door under (4, 4)
    const Cells in = withDoor.route({0, 0}, {3, 3});
    ASSERT_FALSE(in.isEmpty());
    EXPECT_EQ(in.size(), 12);
    EXPECT_TRUE(in.contains(GridCell(4, 5)) && in.contains(GridCell(4, 4)));
    expectWalk(withDoor, {0, 0}, in);
}

TEST(Seat, FollowsTheRotationWrapped)
{
    constexpr qint64 big = std::numeric_limits<qint64>::max();
    constexpr qint64 small = std::numeric_limits<qint64>::min();
    const Studio s;
    struct Case { qint64 rotation; GridCell seat; } cases[] = {
        {0, {3, 4}}, {1, {2, 3}}, {2, {3, 2}}, {3, {4, 3}},
        {-1, {4, 3}}, {-2, {3, 2}}, {-3, {2, 3}}, {-4, {3, 4}}, {4, {3, 4}}, {5, {2, 3}},
        {big, {4, 3}}, {small, {3, 4}}, {small + 1, {2, 3}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(s.seat(RoomObject(Furnishing::desk, 3, 3, c.rotation)), c.seat) << c.rotation;

    // Kind and bounds are not looked at.
    EXPECT_EQ(s.seat(RoomObject(Furnishing::plant, 6, 6)), GridCell(6, 7));
    EXPECT_FALSE(s.walkable(s.seat(RoomObject(Furnishing::desk, 6, 6))));
    // At the edge of the integer range the seat stays off every plan.
    EXPECT_EQ(s.seat(RoomObject(Furnishing::desk, small, 0, 1)), GridCell(small, 0));
}
