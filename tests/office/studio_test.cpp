/*
 * Checks the stored form of a studio plan and the rules for what may stand in it. The first part
 * covers the furniture kinds, which are saved by their Portuguese names. The next covers JSON,
 * where a full plan must encode, decode and encode again to the same bytes and where a bad record
 * is refused with the path of the faulty key. The last part covers canPlace, which judges one
 * cell, and fits, which judges whether a plan's contents lie within a given size.
 */
#include "json_cases.h"

#include "office/studio.h"

#include <QHash>
#include <QSet>
#include <limits>

using testing_json::keysOf;
using testing_json::withKey;
using testing_json::withoutKey;

namespace {
// Each fixture is a whole record, so a test that changes one key tests that key alone.
const QByteArray kObject = R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","kind":"Secretária","x":1,"y":2,)"
                           R"("rotation":0,"finish":"Carvalho"})";
// This one must also match the encoder byte for byte, key order included, because the encoded
// default look is compared with it.
const QByteArray kLook = R"({"skin":"Mel","hair":"Escuro","outfit":"Lima","hairstyle":"Curto","glasses":true})";
const QByteArray kZone = R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"Sala","function":"Reuniões",)"
                         R"("x":0,"y":0,"width":2,"depth":2})";
const QByteArray kPartition = R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","x":1,"y":1,"axis":"Vertical","door":true})";
} // namespace

TEST(Furnishings, CatalogueNamesAndSymbols)
{
    const QList<Furnishing> all = Furnishings::all();
    ASSERT_EQ(all.size(), 19);
    EXPECT_EQ(all.first(), Furnishing::armchair);
    EXPECT_EQ(all.last(), Furnishing::board);
    QSet<QString> names;
    QSet<size_t> hashes;
    QHash<Furnishing, QString> byKind;
    for (Furnishing k : all) {
        names.insert(Furnishings::rawValue(k));
        EXPECT_EQ(Furnishings::from(Furnishings::rawValue(k)), k);
        hashes.insert(qHash(k, 7));
        byKind.insert(k, Furnishings::rawValue(k));
    }
    EXPECT_EQ(names.size(), 19);
    EXPECT_EQ(hashes.size(), 19); // no two kinds share a bucket by design
    for (Furnishing k : all)
        EXPECT_EQ(byKind.value(k), Furnishings::rawValue(k));

    EXPECT_EQ(Furnishings::from(QStringLiteral("Secretária")), Furnishing::desk);
    // Accents may be composed or decomposed but not missing: both spellings of the accented letter
    // match, a plain a does not.
    EXPECT_EQ(Furnishings::from(QStringLiteral("Secreta\u0301ria")), Furnishing::desk); // decomposed accent
    EXPECT_FALSE(Furnishings::from(QStringLiteral("Secretaria")).has_value());
    EXPECT_FALSE(Furnishings::from(QStringLiteral("secretária")).has_value());
    EXPECT_FALSE(Furnishings::from(QStringLiteral("desk")).has_value());
    EXPECT_EQ(Furnishings::rawValue(Furnishing::coffee), QStringLiteral("Máquina de café"));
    EXPECT_EQ(Furnishings::symbol(Furnishing::desk), QStringLiteral("desktopcomputer"));
    EXPECT_EQ(Furnishings::symbol(Furnishing::rug), QStringLiteral("rectangle.pattern.checkered"));
    EXPECT_EQ(Furnishings::symbol(Furnishing::pedestal), QStringLiteral("square.grid.2x2"));
}

TEST(StudioRecords, DefaultsAndKeys)
{
    const Studio s;
    EXPECT_EQ(s.width, 7);
    EXPECT_EQ(s.depth, 7);
    EXPECT_EQ(s.wall, QStringLiteral("Sálvia"));
    EXPECT_EQ(s.architect, Appearance());
    // The unset optional lists, zones and partitions, leave no key at all.
    EXPECT_EQ(keysOf(json::encode(s)),
              (QStringList{"architect", "depth", "floor", "objects", "pattern", "wall", "width"}));
    EXPECT_EQ(json::encode(Appearance()), kLook);

    const RoomObject o(Furnishing::lamp, 1, 1);
    EXPECT_FALSE(o.id.isNull());
    EXPECT_EQ(o.rotation, 0);
    EXPECT_EQ(o.finish, QStringLiteral("Carvalho"));

    Studio empty;
    // Empty and absent are kept apart in the JSON: zones becomes [], partitions is left out, and
    // decoding has to restore that difference.
    empty.zones = QList<RoomZone>{};
    const QByteArray j = json::encode(empty);
    EXPECT_TRUE(j.contains("\"zones\":[]"));
    EXPECT_FALSE(j.contains("partitions"));
    const Studio back = json::decode<Studio>(j);
    ASSERT_TRUE(back.zones.has_value());
    EXPECT_TRUE(back.zones->isEmpty());
    EXPECT_FALSE(back.partitions.has_value());
    EXPECT_EQ(back, empty);
    EXPECT_NE(back, Studio()); // an empty list is not an absent one
}

TEST(StudioRecords, StrictReadingRefusesMissingKeysAndUnknownKinds)
{
    const QByteArray studio = json::encode(Studio::initial());
    // Each row gives a label, the bad JSON and the path the error has to name. Kinds are read
    // strictly: an English or unaccented name is an error and is not replaced by a default.
    testing_json::expectRefused<RoomObject>({
        {"object without finish", withoutKey(kObject, "finish"), "finish"},
        {"object without rotation", withoutKey(kObject, "rotation"), "rotation"},
        {"kind without accent", withKey(kObject, "kind", "\"Secretaria\""), "kind"},
        {"kind in English", withKey(kObject, "kind", "\"desk\""), "kind"},
        {"x as text", withKey(kObject, "x", "\"1\""), "x"},
    });
    testing_json::expectRefused<Appearance>({
        {"look without glasses", withoutKey(kLook, "glasses"), "glasses"},
        {"look without skin", withoutKey(kLook, "skin"), "skin"},
    });
    testing_json::expectRefused<RoomZone>({
        {"room without function", withoutKey(kZone, "function"), "function"},
        {"room width as fraction", withKey(kZone, "width", "2.5"), "width"},
    });
    // The number 1 is not taken for true.
    testing_json::expectRefused<Partition>({
        {"partition without door", withoutKey(kPartition, "door"), "door"},
        {"door as number", withKey(kPartition, "door", "1"), "door"},
    });
    // Errors inside lists carry the index. Zones may be absent, but once present their entries are
    // read as strictly as the rest.
    testing_json::expectRefused<Studio>({
        {"plan without objects", withoutKey(studio, "objects"), "objects"},
        {"plan without architect", withoutKey(studio, "architect"), "architect"},
        {"plan without pattern", withoutKey(studio, "pattern"), "pattern"},
        {"bad object in plan", withKey(studio, "objects", "[{\"kind\":\"Mesa\"}]"), "objects[0].id"},
        {"bad room in plan", withKey(studio, "zones", "[{}]"), "zones[0].id"},
    });
}

TEST(StudioRecords, FullPlanRoundTripsInOrder)
{
    Studio s = Studio::initial(QStringLiteral("Nogueira"));
    s.objects.append(RoomObject(Furnishing::rug, 3, 3, 2, QStringLiteral("Lavanda")));
    s.architect = Appearance(QStringLiteral("Claro"), QStringLiteral("Loiro"), QStringLiteral("Azul"),
                             QStringLiteral("Sem cabelo"), false);
    // Both optional lists are filled, so the round trip covers keys the default plan leaves out.
    s.zones = QList<RoomZone>{RoomZone(QStringLiteral("Sala"), QStringLiteral("Reuniões"), 0, 0, 3, 2)};
    s.partitions = QList<Partition>{Partition(2, 1, Partition::horizontal(), true)};
    const QByteArray j = json::encode(s);
    const Studio back = json::decode<Studio>(j);
    EXPECT_EQ(back, s);
    // Comparing bytes as well catches a change in key order, which comparing the values can't see.
    EXPECT_EQ(json::encode(back), j);
}

TEST(StudioRecords, InitialPlan)
{
    const Studio a = Studio::initial(QStringLiteral("Nogueira"));
    // The finish given to initial goes to the table only; the other four pieces keep Carvalho.
    struct Expected { Furnishing kind; qint64 x, y; const char *finish; } expected[] = {
        {Furnishing::table, 3, 3, "Nogueira"}, {Furnishing::chair, 2, 3, "Carvalho"},
        {Furnishing::chair, 4, 3, "Carvalho"}, {Furnishing::plant, 0, 0, "Carvalho"},
        {Furnishing::board, 4, 0, "Carvalho"},
    };
    ASSERT_EQ(a.objects.size(), 5);
    for (int i = 0; i < 5; ++i) {
        const RoomObject &o = a.objects.at(i);
        EXPECT_EQ(o.kind, expected[i].kind) << i;
        EXPECT_EQ(o.x, expected[i].x) << i;
        EXPECT_EQ(o.y, expected[i].y) << i;
        EXPECT_EQ(o.rotation, 0);
        EXPECT_EQ(o.finish, QString::fromUtf8(expected[i].finish)) << i;
    }
    EXPECT_EQ(Studio::initial().objects.at(0).finish, QStringLiteral("Carvalho"));
    const Studio b = Studio::initial(QStringLiteral("Nogueira"));
    EXPECT_NE(a.objects.at(0).id, b.objects.at(0).id);
    EXPECT_FALSE(a.zones || a.partitions);
    EXPECT_EQ(a.width, 7);
}

TEST(StudioRecords, CanPlace)
{
    Studio s;
    const RoomObject desk(Furnishing::desk, 1, 1);
    const RoomObject rug(Furnishing::rug, 2, 2);
    const RoomObject sofa(Furnishing::sofa, 3, 3);
    const RoomObject rugUnderSofa(Furnishing::rug, 3, 3);
    // The cell at 3, 3 holds two pieces with the rug stored last, so the check has to go through
    // the whole list and not stop at the sofa.
    s.objects = {desk, rug, sofa, rugUnderSofa};
    using K = std::optional<Furnishing>;
    const std::optional<QUuid> none;

    // A cell takes one rug and one other piece. Without a kind it has to be empty once the
    // excluded piece is set aside: leaving out the sofa at 3, 3 leaves the rug, which allows a
    // sofa there but not an unnamed kind. Valid x runs from 0 to width - 1, so 7 is out on the
    // default plan.
    struct Case { const char *name; qint64 x, y; std::optional<QUuid> excluding; K kind; bool ok; } cases[] = {
        {"rug onto desk", 1, 1, none, Furnishing::rug, true},
        {"chair onto desk", 1, 1, none, Furnishing::chair, false},
        {"anything onto desk", 1, 1, none, K(), false},
        {"desk onto rug", 2, 2, none, Furnishing::desk, true},
        {"rug onto rug", 2, 2, none, Furnishing::rug, false},
        {"anything onto rug", 2, 2, none, K(), false},
        {"third onto rug and sofa", 3, 3, none, Furnishing::lamp, false},
        {"rug onto rug and sofa", 3, 3, none, Furnishing::rug, false},
        {"moving the desk itself", 1, 1, desk.id, K(), true},
        {"moving the sofa, rug stays", 3, 3, sofa.id, Furnishing::sofa, true},
        {"moving the sofa, cell not empty", 3, 3, sofa.id, K(), false},
        {"free cell", 0, 0, none, K(), true},
        {"x at width", 7, 0, none, Furnishing::plant, false},
        {"x at -1", -1, 0, none, Furnishing::plant, false},
        {"y at depth", 0, 7, none, K(), false},
        {"far out", std::numeric_limits<qint64>::min(), 0, none, K(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s.canPlace(c.x, c.y, c.excluding, c.kind), c.ok) << c.name;
}

TEST(StudioRecords, Fits)
{
    constexpr qint64 big = std::numeric_limits<qint64>::max();
    // With nothing in it, a plan fits any size, even a negative one.
    Studio plain;
    EXPECT_TRUE(plain.fits(0, 0));
    EXPECT_TRUE(plain.fits(-3, -3));

    Studio room;
    // The room ends at x 2 + 5 = 7 and y 0 + 1 = 1, so 7 by 1 is the smallest size that holds it.
    room.zones = QList<RoomZone>{RoomZone(QStringLiteral("Sala"), {}, 2, 0, 5, 1)};
    EXPECT_TRUE(room.fits(7, 1));
    EXPECT_FALSE(room.fits(6, 1));
    EXPECT_FALSE(room.fits(7, 0));

    Studio huge; // the sum leaves the integer range: does not fit any size
    // Here big - 1 + 5 passes the qint64 maximum; a wrapped, negative sum would look small enough
    // to fit.
    huge.zones = QList<RoomZone>{RoomZone(QStringLiteral("Sala"), {}, big - 1, 0, 5, 1)};
    EXPECT_FALSE(huge.fits(big, big));

    Studio objects;
    // A piece fills its cell, so the desk at 4, 2 needs 5 by 3.
    objects.objects = {RoomObject(Furnishing::desk, 4, 2), RoomObject(Furnishing::plant, -5, -5)};
    EXPECT_TRUE(objects.fits(5, 3)); // negative coordinates pass
    EXPECT_FALSE(objects.fits(4, 3));
    EXPECT_FALSE(objects.fits(5, 2));

    Studio walls;
    // A partition counts by its cell, like a piece: 5, 5 needs 6 by 6.
    walls.partitions = QList<Partition>{Partition(5, 5, Partition::vertical(), false)};
    EXPECT_TRUE(walls.fits(6, 6));
    EXPECT_FALSE(walls.fits(5, 6));
    EXPECT_FALSE(walls.fits(6, 5));
}
