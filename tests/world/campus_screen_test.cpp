/*
 * Exercises the operations on a campus's spaces directly on a World value, with no store or
 * database. The fixture starts from the seeded world and appends two spaces, so tests can compare
 * ids in list order. Operations that change the world are checked both for their effect and for
 * leaving it alone when they refuse or find no match, mostly by comparing encoded bytes before and
 * after.
 */
#include "shared_fixtures.h"
#include "testing.h"

#include "world/campus.h"
#include "world/campus.h"
#include "world/world_codec.h"

namespace {

// A campus of the personal office (active) and two more spaces.
struct CampusFixture : ::testing::Test {
    World world = ProductSeed::world();
    CampusSpace shop = Campus::newSpace(QStringLiteral("Loja"), QStringLiteral("Vendas"), QStringLiteral("heart"));
    CampusSpace studio = Campus::newSpace(QStringLiteral("Estúdio"), QString(), QStringLiteral("camera"));
    QUuid personal;

    void SetUp() override
    {
        // The seed's only known handle on the personal office is its place at the front, so its id
        // is taken here; the list must exist, as the optional is dereferenced unchecked.
        personal = world.spaces->first().id;
        // The list holds copies: a later change to the shop or studio member does not reach the
        // world, only their ids still match.
        world.spaces->append(shop);
        world.spaces->append(studio);
    }

    QList<QUuid> ids(const std::optional<QList<CampusSpace>> &list) const { return pluck(list, &CampusSpace::id); }
};

} // namespace

using CampusScreenTest = CampusFixture;

TEST(CampusScreen, ThePlanLineGivesSizeAndObjectCount)
{
    Studio plan = Campus::newSpace(QStringLiteral("Loja"), QString(), QStringLiteral("leaf")).studio;
    EXPECT_EQ(Campus::planSummary(plan), QStringLiteral("10 × 8 · 6 objetos"));
    // Unequal sides show the order, width before depth: 24 and 5 give "24 × 5".
    plan.width = 24;
    plan.depth = 5;
    plan.objects.clear();
    EXPECT_EQ(Campus::planSummary(plan), QStringLiteral("24 × 5 · 0 objetos"));
}

TEST(CampusScreen, ANewSpaceTakesTheTrimmedNameAndIsNeverThePersonalOffice)
{
    EXPECT_FALSE(Campus::acceptsName(QStringLiteral(" \n\t ")));
    EXPECT_FALSE(Campus::acceptsName(QString()));
    EXPECT_TRUE(Campus::acceptsName(QStringLiteral(" x ")));

    // The symbol of the personal office does not make another one.
    const CampusSpace s = Campus::newSpace(QStringLiteral("  Loja\n"), QStringLiteral(" as typed "),
                                                 QStringLiteral("sun.max"));
    EXPECT_EQ(s.name, QStringLiteral("Loja"));
    // Unlike the name, the purpose keeps its outer spaces.
    EXPECT_EQ(s.purpose, QStringLiteral(" as typed "));
    EXPECT_EQ(s.symbol, QStringLiteral("sun.max"));
    // Must stop the test on failure, since the next line dereferences the optional.
    ASSERT_TRUE(s.personal);
    EXPECT_FALSE(*s.personal);
    EXPECT_TRUE(Campus::removable(s));
    EXPECT_EQ(s.studio.objects.size(), 6);
}

TEST_F(CampusScreenTest, OnlyThePersonalOfficeIsNotRemovable)
{
    EXPECT_FALSE(Campus::removable(*world.space(personal)));
    EXPECT_TRUE(Campus::removable(shop));
    shop.personal.reset(); // a missing flag is not the personal office
    EXPECT_TRUE(Campus::removable(shop));
}

TEST_F(CampusScreenTest, AddingAppendsOrRefusesWithoutAListOfSpaces)
{
    // Shares its name with the shop already in the campus: both stay, told apart by id.
    const CampusSpace extra = Campus::newSpace(QStringLiteral("Loja"), QString(), QStringLiteral("leaf"));
    Campus::addSpace(world, extra);
    EXPECT_EQ(ids(world.spaces), (QList<QUuid>{personal, shop.id, studio.id, extra.id}));

    World old;
    EXPECT_THROW(Campus::addSpace(old, extra), WorkspaceError);
    // The refusal must not create the list as a side effect.
    EXPECT_FALSE(old.spaces);
}

TEST_F(CampusScreenTest, ChangingASymbolKeepsThePersonalFlag)
{
    Campus::setSymbol(world, personal, QStringLiteral("leaf"));
    EXPECT_EQ(world.space(personal)->symbol, QStringLiteral("leaf"));
    EXPECT_TRUE(world.space(personal)->personal.value_or(false));

    const QByteArray before = WorldCodec::encode(world);
    // An id no space has is ignored without throwing.
    Campus::setSymbol(world, newId(), QStringLiteral("heart"));
    EXPECT_EQ(WorldCodec::encode(world), before);
}

TEST_F(CampusScreenTest, OnlyARunningRunMarksASpaceAsWorking)
{
    EXPECT_FALSE(Campus::isWorking(world, shop.id));
    // The last space is the studio, appended second in SetUp. Runs in review or done do not count;
    // one running among the three below is enough.
    world.spaces->last().work->runs = QList<AgentRun>{fixture::run(RunState::review), fixture::run(RunState::done)};
    EXPECT_FALSE(Campus::isWorking(world, studio.id));
    world.spaces->last().work->runs->append(fixture::run(RunState::running));
    EXPECT_TRUE(Campus::isWorking(world, studio.id));
    EXPECT_FALSE(Campus::isWorking(world, newId()));

    // The active space's runs are read from its live records.
    world.work->runs = QList<AgentRun>{fixture::run(RunState::running)};
    EXPECT_TRUE(Campus::isWorking(world, personal));
}

TEST_F(CampusScreenTest, RecoveringMovesTheArchivedSpaceToTheEndOfTheCampus)
{
    Campus::archiveSpace(shop.id, world);
    ASSERT_EQ(ids(world.archivedSpaces), QList<QUuid>{shop.id});

    Campus::recover(world, shop.id);
    // The shop stood second, between the personal office and the studio; it comes back third, not
    // in its old place.
    EXPECT_EQ(ids(world.spaces), (QList<QUuid>{personal, studio.id, shop.id}));
    EXPECT_TRUE(world.archivedSpaces->isEmpty());
    EXPECT_EQ(world.space(shop.id)->name, QStringLiteral("Loja"));
    EXPECT_EQ(world.activeSpaceID, personal); // it does not become active
}

TEST_F(CampusScreenTest, RecoveringDoesBothHalvesOrNeither)
{
    Campus::archiveSpace(shop.id, world);

    // Not (or no longer) in the archive: nothing is appended twice.
    World w = world;
    // The studio is still among the spaces, so it has no archived entry to recover.
    EXPECT_THROW(Campus::recover(w, studio.id), WorkspaceError);
    EXPECT_EQ(WorldCodec::encode(w), WorldCodec::encode(world));

    // No list to bring it into: it stays in the archive rather than vanish.
    w.spaces.reset();
    // Taken after the reset, so the comparison shows only what the refused recovery did.
    const QByteArray before = WorldCodec::encode(w);
    EXPECT_THROW(Campus::recover(w, shop.id), WorkspaceError);
    EXPECT_EQ(WorldCodec::encode(w), before);
    EXPECT_EQ(ids(w.archivedSpaces), QList<QUuid>{shop.id});
}
