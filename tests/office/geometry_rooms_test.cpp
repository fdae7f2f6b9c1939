#include "testing.h"

#include "office/studio.h"

#include <limits>
#include <set>
#include <tuple>

namespace {
const QString H = Partition::horizontal();
const QString V = Partition::vertical();

using Wall = std::tuple<qint64, qint64, QString, bool>; // x, y, axis, door

// The wall list as a set of positions, after checking that it is sorted
// by x + y and names every position once.
std::set<Wall> walls(const Studio &s)
{
    const QList<Partition> list = s.wallSegments();
    std::set<Wall> out;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const Partition &p = list.at(i);
        if (i > 0) {
            const Partition &q = list.at(i - 1);
            EXPECT_TRUE(__int128(q.x) + q.y <= __int128(p.x) + p.y) << "not sorted at " << i;
        }
        EXPECT_FALSE(p.id.isNull());
        out.insert({p.x, p.y, p.axis, p.door});
    }
    EXPECT_EQ(out.size(), size_t(list.size())) << "a position appears twice";
    return out;
}

RoomZone room(qint64 x, qint64 y, qint64 width, qint64 depth)
{
    return RoomZone(QStringLiteral("Sala"), QStringLiteral("Reuniões"), x, y, width, depth);
}

Studio withRooms(QList<RoomZone> rooms, std::optional<QList<Partition>> partitions = std::nullopt)
{
    Studio s;
    s.zones = std::move(rooms);
    s.partitions = std::move(partitions);
    return s;
}
} // namespace

TEST(RoomGeometry, ContainsAndOverlaps)
{
    const RoomZone r = room(2, 3, 2, 1);
    EXPECT_TRUE(r.contains(2, 3));
    EXPECT_TRUE(r.contains(3, 3));
    EXPECT_FALSE(r.contains(4, 3));
    EXPECT_FALSE(r.contains(2, 4));
    EXPECT_FALSE(r.contains(1, 3));
    EXPECT_FALSE(r.contains(2, 2));

    const RoomZone left = room(0, 0, 2, 3);
    const RoomZone touching = room(2, 0, 2, 3);
    const RoomZone sharing = room(1, 0, 2, 3);
    const RoomZone below = room(0, 3, 2, 1);
    EXPECT_FALSE(left.overlaps(touching));
    EXPECT_FALSE(touching.overlaps(left));
    EXPECT_TRUE(left.overlaps(sharing));
    EXPECT_TRUE(sharing.overlaps(left));
    EXPECT_FALSE(left.overlaps(below));
    EXPECT_TRUE(left.overlaps(left));

    // Sums past the 64-bit range are exact, not wrapped.
    constexpr qint64 big = std::numeric_limits<qint64>::max();
    const RoomZone huge = room(big - 1, 0, big, 1);
    EXPECT_TRUE(huge.contains(big, 0));
    EXPECT_TRUE(huge.overlaps(room(big, 0, 1, 1)));
    EXPECT_FALSE(huge.overlaps(room(0, 0, 1, 1)));
}

TEST(WallSegments, RoomBordersBecomeClosedWalls)
{
    EXPECT_TRUE(Studio().wallSegments().isEmpty());
    EXPECT_TRUE(withRooms({}, QList<Partition>{}).wallSegments().isEmpty());

    // A room in the corner has no top or left border.
    EXPECT_EQ(walls(withRooms({room(0, 0, 3, 2)})),
              (std::set<Wall>{{0, 1, H, false}, {1, 1, H, false}, {2, 1, H, false},
                              {2, 0, V, false}, {2, 1, V, false}}));

    // A room reaching the last row and column has walls on the outer edge.
    EXPECT_EQ(walls(withRooms({room(4, 5, 3, 2)})),
              (std::set<Wall>{{4, 4, H, false}, {5, 4, H, false}, {6, 4, H, false},
                              {4, 6, H, false}, {5, 6, H, false}, {6, 6, H, false},
                              {3, 5, V, false}, {3, 6, V, false}, {6, 5, V, false}, {6, 6, V, false}}));

    // Two rooms side by side share one wall per cell side.
    EXPECT_EQ(walls(withRooms({room(0, 1, 2, 2), room(2, 1, 2, 2)})),
              (std::set<Wall>{{0, 0, H, false}, {1, 0, H, false}, {2, 0, H, false}, {3, 0, H, false},
                              {0, 2, H, false}, {1, 2, H, false}, {2, 2, H, false}, {3, 2, H, false},
                              {1, 1, V, false}, {1, 2, V, false}, {3, 1, V, false}, {3, 2, V, false}}));

    // A room of negative size gives nothing; one of zero width only its
    // vertical sides, as the border walk yields them.
    EXPECT_TRUE(withRooms({room(2, 2, -1, 2)}).wallSegments().isEmpty());
    EXPECT_EQ(walls(withRooms({room(2, 2, 0, 1)})), (std::set<Wall>{{1, 2, V, false}}));
}

TEST(WallSegments, ExplicitPartitionsOverrideByPosition)
{
    const Partition door(1, 1, V, true);
    const Studio s = withRooms({room(0, 1, 2, 2), room(2, 1, 2, 2)}, QList<Partition>{door});
    const QList<Partition> list = s.wallSegments();
    EXPECT_EQ(list.count(door), 1); // kept whole, its own id included
    const std::set<Wall> w = walls(s);
    EXPECT_EQ(w.size(), 12u);
    EXPECT_FALSE(w.count({1, 1, V, false}));

    // The later of two pieces at one position wins; free-standing pieces,
    // even at negative coordinates or with an unknown axis, are kept.
    const Partition first(3, 3, H, true), second(3, 3, H, false), odd(3, 3, QStringLiteral("Diagonal"), false),
        outside(-2, 0, V, false);
    const QList<Partition> free = withRooms({}, QList<Partition>{first, second, odd, outside}).wallSegments();
    EXPECT_EQ(free.size(), 3);
    EXPECT_TRUE(free.contains(second));
    EXPECT_FALSE(free.contains(first));
    EXPECT_TRUE(free.contains(odd));
    EXPECT_EQ(free.first(), outside); // smallest x + y first

    // Derived pieces are new on every read; explicit ones keep their ids.
    const Studio one = withRooms({room(1, 1, 1, 1)});
    const QUuid derived = one.wallSegments().first().id;
    EXPECT_NE(derived, one.wallSegments().first().id);
    EXPECT_EQ(derived.version(), QUuid::Random);
    EXPECT_EQ(derived.variant(), QUuid::DCE);
}

TEST(WallSegments, ExtremeCoordinatesDoNotWrap)
{
    constexpr qint64 big = std::numeric_limits<qint64>::max();
    constexpr qint64 small = std::numeric_limits<qint64>::min();
    // A border past the 64-bit range has no piece; sorting sums exactly.
    const Studio s = withRooms({room(big, 0, 1, 1)},
                               QList<Partition>{Partition(small, small, H, false), Partition(big, big, V, false)});
    const QList<Partition> list = s.wallSegments();
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list.first().x, small);
    EXPECT_EQ(list.last().x, big);
    EXPECT_EQ(walls(s), (std::set<Wall>{{small, small, H, false}, {big, big, V, false}, {big, 0, H, false},
                                        {big - 1, 0, V, false}, {big, 0, V, false}}));
}

TEST(AddRoom, DoorGoesToTheFirstFreeSide)
{
    struct Case {
        const char *name;
        RoomZone zone;
        std::optional<Wall> door;
    } cases[] = {
        {"bottom, middle column", room(1, 1, 3, 2), Wall{2, 2, H, true}},
        {"bottom, width 4", room(0, 0, 4, 2), Wall{2, 1, H, true}},
        {"bottom, width 1", room(5, 0, 1, 1), Wall{5, 0, H, true}},
        {"top when reaching the last row", room(1, 5, 4, 2), Wall{3, 4, H, true}},
        {"right when spanning all rows", room(0, 0, 3, 7), Wall{2, 3, V, true}},
        {"left when also reaching the last column", room(2, 0, 5, 7), Wall{1, 3, V, true}},
        {"none for the whole plan", room(0, 0, 7, 7), std::nullopt},
    };
    for (const Case &c : cases) {
        Studio s;
        s.addRoom(c.zone);
        ASSERT_TRUE(s.zones && s.partitions) << c.name;
        EXPECT_EQ(*s.zones, QList<RoomZone>{c.zone}) << c.name;
        if (!c.door) {
            EXPECT_TRUE(s.partitions->isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(s.partitions->size(), 1) << c.name;
        const Partition &p = s.partitions->first();
        EXPECT_EQ((Wall{p.x, p.y, p.axis, p.door}), *c.door) << c.name;
        EXPECT_FALSE(p.id.isNull());
        // The door opens the room's wall at that position.
        EXPECT_TRUE(walls(s).count(*c.door)) << c.name;
    }
}

TEST(AddRoom, ReplacesAPieceAtTheDoorAndKeepsTheRest)
{
    Studio s;
    const Partition wall(2, 2, H, false), other(0, 0, V, false), again(2, 2, H, true);
    s.partitions = QList<Partition>{wall, other, again};
    s.zones = QList<RoomZone>{room(5, 5, 1, 1)};
    const RoomZone added = room(1, 1, 3, 2);
    s.addRoom(added);
    ASSERT_EQ(s.zones->size(), 2);
    EXPECT_EQ(s.zones->last(), added);
    ASSERT_EQ(s.partitions->size(), 2);
    EXPECT_EQ(s.partitions->first(), other);
    const Partition &door = s.partitions->last();
    EXPECT_EQ((Wall{door.x, door.y, door.axis, door.door}), (Wall{2, 2, H, true}));
    EXPECT_NE(door.id, again.id);

    // Nothing is checked: an overlapping copy of a room is appended as is.
    s.addRoom(added);
    EXPECT_EQ(s.zones->size(), 3);
    EXPECT_EQ(s.partitions->size(), 2);
}

TEST(DissolveRoom, RemovesTheRoomAndTheDoorsInItsBorder)
{
    const RoomZone r = room(1, 1, 3, 2);
    const RoomZone neighbour = room(4, 1, 2, 2);
    const Partition bottomDoor(2, 2, H, true), topDoor(1, 0, H, true), sharedDoor(3, 2, V, true),
        leftWall(0, 1, V, false), elsewhere(5, 5, H, true), besideBorder(4, 2, H, true), oddAxis(0, 2, QStringLiteral("X"), true);
    Studio s = withRooms({r, neighbour, r},
                         QList<Partition>{bottomDoor, leftWall, topDoor, elsewhere, sharedDoor, besideBorder, oddAxis});
    s.dissolveRoom(r.id);
    EXPECT_EQ(*s.zones, QList<RoomZone>{neighbour}); // every room with that id goes
    // An axis other than horizontal counts as a side wall.
    EXPECT_EQ(*s.partitions, (QList<Partition>{leftWall, elsewhere, besideBorder}));
    // The neighbour's border is closed again where the shared door was.
    EXPECT_TRUE(walls(s).count({3, 2, V, false}));

    // Unknown ids and absent lists change nothing.
    const Studio before = s;
    s.dissolveRoom(QUuid::createUuid());
    EXPECT_EQ(s, before);
    Studio bare;
    bare.dissolveRoom(r.id);
    EXPECT_EQ(bare, Studio());
    Studio noWalls = withRooms({r});
    noWalls.dissolveRoom(r.id);
    EXPECT_TRUE(noWalls.zones && noWalls.zones->isEmpty());
    EXPECT_FALSE(noWalls.partitions);
}
