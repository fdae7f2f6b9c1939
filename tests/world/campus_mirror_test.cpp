/*
 * Exercises the exchange between a world's live fields and its campus entries. Campus::capture
 * writes the live fields into the active space's entry, and Campus::activate captures first and
 * then loads the chosen entry over the live fields. The scope version decides whether agents and
 * records move too or just the office. The remaining cases cover worlds without a matching entry,
 * unknown ids, absent live fields and two entries sharing an id.
 */
#include "campus_fixtures.h"

#include "world/campus.h"

using namespace fixtures;

namespace {
// A split campus: A active with its agent, records, chat and looks; B with
// its own of everything.
struct Mirror : ::testing::Test {
    CampusSpace a = space(QStringLiteral("A")), b = space(QStringLiteral("B"));
    World w;

    void SetUp() override
    {
        // A different size from A's 10 x 8, so comparing plans shows which space is loaded.
        b.studio = Studio(12, 9);
        b.workstations.insert(QStringLiteral("Tu"), newId());
        b.conversation = {ChatLine(QStringLiteral("user"), QStringLiteral("olá B"))};
        b.bots = QList<Bot>{fixture::agent(QStringLiteral("Bia"))};
        b.departments = QList<QString>{QStringLiteral("Vendas")};
        b.decisions = QList<QString>{QStringLiteral("abrir ao sábado")};
        b.work = withTask(QStringLiteral("tarefa de B"));
        b.personal = true;
        // campus() loads A's office fields. The assignments after it change only the live side, so
        // A's entry stays out of date until something captures it.
        w = campus({a, b});
        w.scopeVersion = 1;
        w.spaceName = QStringLiteral("A renomeado");
        w.workstations = QMap<QString, QUuid>{{QStringLiteral("Tu"), newId()}};
        w.conversation = QList<ChatLine>{ChatLine(QStringLiteral("user"), QStringLiteral("olá A"))};
        w.coreAppearances = QMap<QString, Appearance>{{QStringLiteral("Tu"), Appearance(QStringLiteral("Cacau"))}};
        w.bots = {fixture::agent(QStringLiteral("Ana"))};
        w.departments = {QStringLiteral("Direção")};
        w.decisions = {QStringLiteral("fechar às 18h")};
        w.work = withTask(QStringLiteral("tarefa de A"));
    }
};
} // namespace

TEST_F(Mirror, SwitchingCarriesEverySpaceFieldBothWays)
{
    // Kept because activation overwrites the live fields, which are what A's entry must now
    // contain.
    const World before = w;
    Campus::activate(b.id, w);

    const CampusSpace &left = *w.space(a.id);
    EXPECT_EQ(left.name, QStringLiteral("A renomeado"));
    EXPECT_EQ(left.studio, *before.studio);
    EXPECT_EQ(left.workstations, *before.workstations);
    EXPECT_EQ(left.conversation.size(), 1);
    EXPECT_TRUE(left.coreAppearances.has_value());
    EXPECT_EQ(names(*left.bots), QStringList{"Ana"});
    EXPECT_EQ(*left.departments, QList<QString>{QStringLiteral("Direção")});
    EXPECT_EQ(*left.decisions, QList<QString>{QStringLiteral("fechar às 18h")});
    EXPECT_EQ(taskTitles(*left.work), QStringList{"tarefa de A"});
    EXPECT_FALSE(left.personal.has_value()); // never touched

    EXPECT_EQ(w.activeSpaceID, b.id);
    EXPECT_EQ(w.spaceName, QStringLiteral("B"));
    EXPECT_EQ(*w.studio, b.studio);
    EXPECT_EQ(*w.workstations, b.workstations);
    EXPECT_EQ(w.conversation->at(0).text, QStringLiteral("olá B"));
    // B has no looks of its own: A's do not stay behind.
    EXPECT_FALSE(w.coreAppearances.has_value());
    EXPECT_EQ(names(w.bots), QStringList{"Bia"});
    EXPECT_EQ(w.departments, QList<QString>{QStringLiteral("Vendas")});
    EXPECT_EQ(w.decisions, QList<QString>{QStringLiteral("abrir ao sábado")});
    EXPECT_EQ(taskTitles(w.workspace()), QStringList{"tarefa de B"});
    EXPECT_TRUE(w.isPersonal());

    // Going back must bring A's values from its entry, as the live fields held B's in the
    // meantime.
    Campus::activate(a.id, w);
    EXPECT_EQ(w.spaceName, QStringLiteral("A renomeado"));
    EXPECT_EQ(names(w.bots), QStringList{"Ana"});
    EXPECT_EQ(taskTitles(w.workspace()), QStringList{"tarefa de A"});
    EXPECT_TRUE(w.coreAppearances.has_value());
}

TEST_F(Mirror, BeforeTheSplitOnlyTheOfficeMoves)
{
    // Without the scope version, agents, departments, decisions and records belong to the whole
    // world. They stay live across the switch, and B's own stored agents are neither loaded nor
    // overwritten.
    w.scopeVersion.reset();
    Campus::capture(w);
    EXPECT_FALSE(w.space(a.id)->bots.has_value());
    EXPECT_FALSE(w.space(a.id)->work.has_value());
    EXPECT_EQ(w.space(a.id)->name, QStringLiteral("A renomeado"));

    Campus::activate(b.id, w);
    EXPECT_EQ(w.spaceName, QStringLiteral("B"));
    EXPECT_EQ(names(w.bots), QStringList{"Ana"});
    EXPECT_EQ(w.departments, QList<QString>{QStringLiteral("Direção")});
    EXPECT_EQ(w.decisions, QList<QString>{QStringLiteral("fechar às 18h")});
    EXPECT_EQ(taskTitles(w.workspace()), QStringList{"tarefa de A"});
    EXPECT_EQ(names(*w.space(b.id)->bots), QStringList{"Bia"});
}

TEST_F(Mirror, NothingToCaptureInto)
{
    const struct {
        const char *name;
        std::function<void(World &)> setup;
    } rows[] = {
        {"no campus", [](World &x) { x.spaces.reset(); }},
        {"no active id", [](World &x) { x.activeSpaceID.reset(); }},
        {"active id of an archived space", [](World &x) {
             x.archivedSpaces = QList<CampusSpace>{space(QStringLiteral("Arquivo"))};
             // The active id must be found in the campus itself; a match in the archive does not
             // count as a place to capture into.
             x.activeSpaceID = x.archivedSpaces->at(0).id;
         }},
    };
    for (const auto &r : rows) {
        World x = w;
        r.setup(x);
        const QByteArray before = doc(x);
        Campus::capture(x);
        EXPECT_EQ(doc(x), before) << r.name;
        // Activation captures, then finds nothing: no change at all.
        Campus::activate(newId(), x);
        EXPECT_EQ(doc(x), before) << r.name;
    }
}

TEST_F(Mirror, ActivatingAnUnknownIdOnlyCaptures)
{
    // Capture runs before the lookup, so A's entry gains the live name and records although no
    // switch follows.
    Campus::activate(newId(), w);
    EXPECT_EQ(w.activeSpaceID, a.id);
    EXPECT_EQ(w.spaceName, QStringLiteral("A renomeado"));
    EXPECT_EQ(names(w.bots), QStringList{"Ana"});
    EXPECT_EQ(w.space(a.id)->name, QStringLiteral("A renomeado"));
    EXPECT_EQ(taskTitles(*w.space(a.id)->work), QStringList{"tarefa de A"});
}

TEST_F(Mirror, ReactivatingFillsAbsentFields)
{
    w.studio.reset();
    // The initial plan that replaces the missing one takes its finish from this field.
    w.furniture = QStringLiteral("Nogueira");
    w.workstations.reset();
    w.conversation.reset();
    w.coreAppearances.reset();
    w.work.reset();
    Campus::activate(a.id, w);

    ASSERT_TRUE(w.studio.has_value());
    EXPECT_EQ(w.studio->objects.size(), Studio::initial().objects.size());
    EXPECT_EQ(w.studio->objects[0].finish, QStringLiteral("Nogueira"));
    // The new plan is stored in the entry as well as live, so the two agree after the call.
    EXPECT_EQ(*w.studio, w.space(a.id)->studio);
    ASSERT_TRUE(w.workstations && w.conversation);
    EXPECT_TRUE(w.workstations->isEmpty());
    EXPECT_TRUE(w.conversation->isEmpty());
    // Missing looks stay absent, unlike the desks and the chat, which become empty, and the
    // records, which become present.
    EXPECT_FALSE(w.coreAppearances.has_value());
    EXPECT_TRUE(w.work.has_value());
}

TEST_F(Mirror, OnlyTheFirstOfTwoEntriesWithOneId)
{
    CampusSpace twin = b;
    twin.id = a.id;
    twin.name = QStringLiteral("Gémeo");
    // The twin lands at index 2, behind the real A at index 0.
    w.spaces->append(twin);
    Campus::capture(w);
    EXPECT_EQ(w.spaces->at(0).name, QStringLiteral("A renomeado"));
    EXPECT_EQ(w.spaces->at(2).name, QStringLiteral("Gémeo"));
    // Tests the lookup in both directions: leaving A must save into the first match and returning
    // must read from it, otherwise the name would come back as Gémeo.
    Campus::activate(b.id, w);
    Campus::activate(a.id, w);
    EXPECT_EQ(w.spaceName, QStringLiteral("A renomeado"));
}
