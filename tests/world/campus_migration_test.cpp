/*
 * Follows a campus from its creation to the point where each space owns its agents and records.
 * Campus::starter builds a single space, ProductSeed::world builds a complete first-run world,
 * Campus::install turns a single office into five spaces, and Campus::scope then hands out agents
 * and records. Install has to come before scope, because scope leaves a world without a campus
 * untouched. Where a step must do nothing, the tests compare the encoded document before and
 * after, which covers the encoded fields at once.
 */
#include "campus_fixtures.h"
#include "finance/book.h"

#include "records/reference.h"
#include "world/campus.h"
#include "world/world_codec.h"

#include <QRegularExpression>

using namespace fixtures;

namespace {
// An object reduced to its kind and cell. Ids are left out because they are new for each space
// built, so whole layouts can be compared with literal lists.
struct Placed {
    Furnishing kind;
    qint64 x, y;
    bool operator==(const Placed &) const = default;
};

// Also checks that each object is unrotated and has the default oak finish, so a caller comparing
// positions tests that too. The checks are EXPECT because the fatal ASSERT macros only work in
// functions returning void.
QList<Placed> layout(const Studio &s)
{
    QList<Placed> out;
    for (const RoomObject &o : s.objects) {
        EXPECT_EQ(o.rotation, 0);
        EXPECT_EQ(o.finish, QStringLiteral("Carvalho"));
        out.append({o.kind, o.x, o.y});
    }
    return out;
}

// Replaces each uppercase UUID with the text ID, so two documents that differ only in their ids
// compare equal. Lowercase ids would not match the pattern and would stay in the text.
QString withoutIds(QByteArray json)
{
    static const QRegularExpression uuid(QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"));
    return QString::fromUtf8(json).replace(uuid, QStringLiteral("ID"));
}

// A world from before the campus: one office with records of every kind.
World oldWorld()
{
    // The plan, the campus, the active id and the scope version are left unset. Install relies on
    // the missing campus to do its work, and on the missing plan to bring in the initial one.
    World w;
    w.spaceName = QStringLiteral("Estúdio");
    w.bots = {fixture::agent(QStringLiteral("Ana")), fixture::agent(QStringLiteral("Rui"))};
    w.departments = {QStringLiteral("Design")};
    w.decisions = {QStringLiteral("cobrar 50%")};
    // Rui has no desk here. He must still be kept by the first space, which takes all agents
    // whether or not they have one.
    w.workstations = QMap<QString, QUuid>{{QStringLiteral("Tu"), newId()}, {QStringLiteral("Ana"), newId()}};
    w.conversation = QList<ChatLine>{ChatLine(QStringLiteral("user"), QStringLiteral("olá"))};
    WorkspaceData d = withTask(QStringLiteral("Logótipo"));
    // Links the task to Ana by id, so a migration that gave her a new id would break the link.
    d.tasks[0].agentID = w.bots[0].id;
    d.clients = QList<WorkClient>{WorkClient(QStringLiteral("Padaria Sol"))};
    // Amounts are whole cents, so 12050 stands for 120.50.
    FinanceBook::editFinance(d, [](FinanceData &f) { f.entries.append(FinanceEntry(QStringLiteral("Fatura 12"), 12050, FinanceKind::income, Instant{0})); });
    w.work = d;
    return w;
}

// The ASSERT lines guard the dereferences after them. A failed one leaves only this helper, and
// the calling test carries on, so where tells which call failed.
void expectOldRecords(const WorkspaceData &d, const char *where)
{
    EXPECT_EQ(taskTitles(d), QStringList{"Logótipo"}) << where;
    ASSERT_TRUE(d.clients) << where;
    EXPECT_EQ(d.clients->at(0).name, QStringLiteral("Padaria Sol")) << where;
    ASSERT_TRUE(d.finance) << where;
    EXPECT_EQ(d.finance->entries.at(0).cents, 12050) << where;
}
} // namespace

TEST(CampusStarter, PlanDeskAndEmptyScope)
{
    using F = Furnishing;
    const CampusSpace s = Campus::starter(QStringLiteral("Loja"), QStringLiteral("Vendas"), QStringLiteral("cart"),
                                          QStringLiteral("Grafite"), {});
    EXPECT_EQ(s.studio.width, 10);
    EXPECT_EQ(s.studio.depth, 8);
    EXPECT_EQ(s.studio.floor, QStringLiteral("Grafite"));
    EXPECT_EQ(s.studio.wall, QStringLiteral("Branco"));
    EXPECT_EQ(s.studio.pattern, Studio().pattern);
    EXPECT_EQ(s.studio.architect, Appearance());
    // Both optionals must be absent for this to pass; a present but empty list would fail it.
    EXPECT_FALSE(s.studio.zones || s.studio.partitions);
    // These four objects open each starter plan in this order. Other tests skip them with mid(4)
    // to reach the extras.
    EXPECT_EQ(layout(s.studio), (QList<Placed>{{F::desk, 3, 2}, {F::chair, 3, 3}, {F::plant, 0, 0}, {F::lamp, 5, 2}}));
    // Desks are assigned by name to an object id, here the desk at index 0.
    EXPECT_EQ(s.workstations, (QMap<QString, QUuid>{{QStringLiteral("Tu"), s.studio.objects[0].id}}));
    EXPECT_TRUE(s.conversation.isEmpty());
    // A starter has these fields present but empty, which differs from absent, the state of spaces
    // not yet split. The ASSERT comes first because the next lines dereference them.
    ASSERT_TRUE(s.bots && s.departments && s.decisions && s.work && s.personal);
    EXPECT_TRUE(s.bots->isEmpty() && s.departments->isEmpty() && s.decisions->isEmpty() && s.work->tasks.isEmpty());
    EXPECT_FALSE(*s.personal);
    EXPECT_FALSE(s.coreAppearances.has_value());
    EXPECT_FALSE(s.id.isNull());

    // Leaving out the last two arguments gives the Areia floor and two extras. The sun.max symbol
    // makes the space personal, where cart above did not.
    const CampusSpace defaults = Campus::starter(QStringLiteral("Casa"), QStringLiteral("Eu"), QStringLiteral("sun.max"));
    EXPECT_EQ(defaults.studio.floor, QStringLiteral("Areia"));
    EXPECT_EQ(layout(defaults.studio).mid(4), (QList<Placed>{{F::shelf, 6, 5}, {F::plant, 7, 5}}));
    EXPECT_TRUE(*defaults.personal);

    const CampusSpace four = Campus::starter(QStringLiteral("X"), QString(), QString(), QStringLiteral("Azul"),
                                             {F::sofa, F::coffee, F::shelf, F::bin});
    // Extras stand side by side in row 5 from x = 6, so the fourth lands at 6 + 3 = 9, the last
    // column of a plan 10 wide.
    EXPECT_EQ(layout(four.studio).last(), (Placed{F::bin, 9, 5}));
    EXPECT_TRUE(four.studio.fits(10, 8));
}

TEST(ProductSeed, TheFirstRunWorld)
{
    using F = Furnishing;
    const World w = ProductSeed::world();
    ASSERT_TRUE(w.spaces && w.spaces->size() == 1);
    const CampusSpace &s = w.spaces->at(0);
    EXPECT_EQ(s.name, QStringLiteral("Gabinete pessoal"));
    EXPECT_EQ(s.purpose, QStringLiteral("O teu centro de comando"));
    EXPECT_EQ(s.symbol, QStringLiteral("sun.max"));
    EXPECT_EQ(s.personal, true);
    EXPECT_EQ(s.studio.floor, QStringLiteral("Areia"));
    // The four starter objects come first, then three extras at x = 6, 7 and 8, then three desks
    // each followed by its chair. A chair stands one row further than its desk, as in (1, 5) and
    // (1, 6).
    EXPECT_EQ(layout(s.studio), (QList<Placed>{{F::desk, 3, 2}, {F::chair, 3, 3}, {F::plant, 0, 0}, {F::lamp, 5, 2},
                                               {F::sofa, 6, 5}, {F::coffee, 7, 5}, {F::shelf, 8, 5},
                                               {F::desk, 1, 5}, {F::chair, 1, 6}, {F::desk, 4, 5}, {F::chair, 4, 6},
                                               {F::desk, 7, 2}, {F::chair, 7, 3}}));
    const struct {
        const char *name;
        qint64 x, y;
    } desks[] = {{"Tu", 3, 2}, {"Arquiteto", 1, 5}, {"Recursos Humanos", 4, 5}, {"Assistente executivo", 7, 2}};
    EXPECT_EQ(s.workstations.size(), 4);
    // Looks up each desk through its workstation id instead of its index, so this proves that the
    // assignments point at real objects in the plan.
    for (const auto &d : desks) {
        const RoomObject *desk = firstWithId(s.studio.objects, s.workstations.value(QString::fromUtf8(d.name)));
        ASSERT_TRUE(desk) << d.name;
        EXPECT_EQ((Placed{desk->kind, desk->x, desk->y}), (Placed{F::desk, d.x, d.y})) << d.name;
    }

    ASSERT_EQ(s.bots->size(), 1);
    const Bot &agent = s.bots->at(0);
    EXPECT_EQ(agent.name, QStringLiteral("Assistente executivo"));
    EXPECT_EQ(agent.role, QStringLiteral("Prioridades, briefing e preparação de trabalho"));
    EXPECT_EQ(agent.department, QStringLiteral("Direção"));
    EXPECT_EQ(agent.color, QStringLiteral("Azul"));
    EXPECT_EQ(agent.routine,
              QStringLiteral("Trabalhar apenas com informação autorizada. Preparar propostas verificáveis e pedir revisão."));
    // A default look with only the outfit changed; the comparison then shows that the remaining
    // parts kept their defaults.
    Appearance look;
    look.outfit = QStringLiteral("Azul");
    EXPECT_EQ(agent.appearance, look);
    EXPECT_EQ(agent.suspended, false);
    EXPECT_EQ(agent.permissions, QStringLiteral("Preparar propostas locais. Sem envio ou publicação automática."));
    EXPECT_EQ(agent.localFunction, LocalFunction::briefing);
    EXPECT_FALSE(agent.noticeDays || agent.allowLocalCreation);
    EXPECT_EQ(*s.departments, QList<QString>{QStringLiteral("Direção")});

    EXPECT_EQ(w.productVersion, 1);
    EXPECT_EQ(w.scopeVersion, 1);
    EXPECT_EQ(w.officeVersion, 1);
    // From here the live fields are checked against the single entry. A first-run world must
    // already have its active space loaded, down to the same agent id.
    EXPECT_EQ(w.activeSpaceID, s.id);
    EXPECT_EQ(w.spaceName, s.name);
    EXPECT_EQ(w.studio, s.studio);
    EXPECT_EQ(w.workstations, s.workstations);
    EXPECT_EQ(names(w.bots), QStringList{"Assistente executivo"});
    EXPECT_EQ(w.bots[0].id, agent.id);
    EXPECT_EQ(w.departments, QList<QString>{QStringLiteral("Direção")});
    EXPECT_TRUE(w.decisions.isEmpty());
    EXPECT_TRUE(w.work.has_value());
    EXPECT_EQ(w.onboardingComplete, false);
    EXPECT_FALSE(w.conversation || w.coreAppearances || w.userName || w.archivedSpaces || w.layoutBackup);
    EXPECT_TRUE(w.isPersonal());

    // Neither migration has anything left to do.
    World migrated = w;
    // The campus is already present and scopeVersion is 1, so both calls must leave the encoded
    // document identical.
    Campus::install(migrated);
    Campus::scope(migrated);
    EXPECT_EQ(doc(migrated), doc(w));

    // Two seeds must share no ids, or separate worlds could be confused, yet be the same in all
    // else. Masking the ids allows that second comparison.
    const World other = ProductSeed::world();
    EXPECT_NE(other.activeSpaceID, w.activeSpaceID);
    EXPECT_NE(other.bots[0].id, w.bots[0].id);
    EXPECT_NE(other.studio->objects[0].id, w.studio->objects[0].id);
    EXPECT_EQ(withoutIds(doc(other)), withoutIds(doc(w)));
}

TEST(CampusInstall, TheOldOfficeBecomesTheFirstOfFiveSpaces)
{
    // A missing office version becomes 1, while an existing 2 is kept.
    for (const std::optional<qint64> office : {std::optional<qint64>(), std::optional<qint64>(2)}) {
        World w = oldWorld();
        w.officeVersion = office;
        Campus::install(w);

        ASSERT_TRUE(w.spaces);
        EXPECT_EQ(names(*w.spaces), (QStringList{"Ombrel · Creative Agency", "Livraria Velmor", "Gráfica", "Academia",
                                                 "Gabinete pessoal"}));
        const CampusSpace &first = w.spaces->at(0);
        EXPECT_EQ(first.purpose, QStringLiteral("Clientes, design e marketing"));
        EXPECT_EQ(first.symbol, QStringLiteral("paintbrush.pointed"));
        EXPECT_EQ(w.activeSpaceID, first.id);
        EXPECT_EQ(w.spaceName, QStringLiteral("Ombrel · Creative Agency"));
        // The initial plan stood in for the missing one; the same plan is now
        // both the entry's and the active one.
        ASSERT_TRUE(w.studio);
        EXPECT_EQ(*w.studio, first.studio);
        EXPECT_EQ(first.studio.objects.size(), Studio::initial().objects.size());
        EXPECT_EQ(first.workstations, *w.workstations);
        EXPECT_EQ(first.conversation.size(), 1);
        // Install sets up only the office part of the first entry. Agents, decisions and records
        // stay in the live fields until scope moves them, which is why scopeVersion is still
        // unset.
        EXPECT_FALSE(first.bots || first.departments || first.decisions || first.work || first.personal ||
                     first.coreAppearances);
        EXPECT_EQ(w.officeVersion, office.value_or(1));
        EXPECT_FALSE(w.scopeVersion.has_value());

        const struct {
            const char *symbol, *floor;
            QList<Furnishing> extras;
        } starters[] = {
            {"books.vertical", "Terracota", {Furnishing::shelf, Furnishing::shelf, Furnishing::pedestal}},
            {"printer", "Grafite", {Furnishing::printer, Furnishing::table, Furnishing::cabinet}},
            {"graduationcap", "Azul", {Furnishing::board, Furnishing::shelf, Furnishing::table}},
            {"sun.max", "Sálvia", {Furnishing::sofa, Furnishing::coffee, Furnishing::shelf}},
        };
        // The expected starters line up with entries 1 to 4, as entry 0 is the old office. Only
        // the last, with i = 3, is personal.
        for (int i = 0; i < 4; ++i) {
            const CampusSpace &s = w.spaces->at(i + 1);
            EXPECT_EQ(s.symbol, QString::fromUtf8(starters[i].symbol));
            EXPECT_EQ(s.studio.floor, QString::fromUtf8(starters[i].floor));
            EXPECT_EQ(pluck(s.studio.objects.mid(4), &RoomObject::kind), starters[i].extras) << s.name.toStdString();
            EXPECT_EQ(*s.personal, i == 3);
        }
        EXPECT_EQ(w.spaces->at(4).purpose, QStringLiteral("Direção e futuro briefing diário"));
    }

    // A campus that is present but empty counts as installed, so the test is whether the list
    // exists, not whether it has entries.
    World already = oldWorld();
    already.spaces = QList<CampusSpace>();
    const QByteArray before = doc(already);
    Campus::install(already);
    EXPECT_EQ(doc(already), before);
}

TEST(CampusScope, AfterInstallTheFirstSpaceKeepsEverythingOfTheOldOffice)
{
    World w = oldWorld();
    // Taken before the migrations so that the ids can be compared afterwards.
    const QList<Bot> agents = w.bots;
    Campus::install(w);
    Campus::scope(w);

    EXPECT_EQ(w.scopeVersion, 1);
    const CampusSpace &first = w.spaces->at(0);
    EXPECT_EQ(names(*first.bots), (QStringList{"Ana", "Rui"}));
    EXPECT_EQ(first.bots->at(0).id, agents[0].id); // unchanged, so task links hold
    EXPECT_EQ(*first.departments, QList<QString>{QStringLiteral("Design")});
    EXPECT_EQ(*first.decisions, QList<QString>{QStringLiteral("cobrar 50%")});
    expectOldRecords(*first.work, "first space");
    // The first space is also the active one, so its records must be both in the entry and in the
    // live fields.
    expectOldRecords(w.workspace(), "active records");
    ASSERT_EQ(w.workspace().tasks.size(), 1);
    EXPECT_EQ(w.workspace().tasks[0].agentID, w.bots[0].id);
    EXPECT_EQ(names(w.bots), (QStringList{"Ana", "Rui"}));

    for (qsizetype i = 1; i < 5; ++i) {
        const CampusSpace &s = w.spaces->at(i);
        EXPECT_TRUE(s.bots->isEmpty() && s.departments->isEmpty() && s.decisions->isEmpty()) << i;
        EXPECT_TRUE(s.work->tasks.isEmpty()) << i;
    }
    QStringList personal;
    // Dereferencing personal relies on scope having given each campus entry a value, including the
    // first, which had none after install.
    for (const CampusSpace &s : *w.spaces)
        if (*s.personal)
            personal << s.name;
    EXPECT_EQ(personal, QStringList{"Gabinete pessoal"});

    // The records survive a round trip through the document and a visit to
    // another space.
    World back = WorldCodec::decode(doc(w));
    // Entry 4 is the personal office, which has no tasks. Switching there saves the first space's
    // live records into its entry, and switching back has to load them again.
    Campus::activate(back.spaces->at(4).id, back);
    EXPECT_TRUE(back.workspace().tasks.isEmpty());
    Campus::activate(back.spaces->at(0).id, back);
    expectOldRecords(back.workspace(), "after switching back");
}

TEST(CampusScope, AnotherActiveSpaceGetsCopiesOfTheAgentsWithADesk)
{
    CampusSpace a = space(QStringLiteral("A")), b = space(QStringLiteral("B"));
    CampusSpace c = space(QStringLiteral("C"), QStringLiteral("sun.max"));
    c.personal = false; // an explicit false stays
    // The desk key is written decomposed; names compare canonically.
    b.workstations.insert(QStringLiteral("Jo\u0301se"), newId());
    // No agent is called Tu, so this desk brings no copy with it.
    b.workstations.insert(QStringLiteral("Tu"), newId());
    CampusSpace archived = space(QStringLiteral("Arquivo"));
    // B, at index 1, is active, so the first entry and the active one are different spaces here.
    World w = campus({a, b, c}, 1);
    w.archivedSpaces = QList<CampusSpace>{archived};
    w.bots = {fixture::agent(QStringLiteral("Ana")), fixture::agent(QStringLiteral("Jóse"))};
    w.work = oldWorld().work;
    const QList<Bot> original = w.bots;

    Campus::scope(w);

    // The original agents and all old records go to the first entry even though B was active.
    EXPECT_EQ(names(*w.spaces->at(0).bots), (QStringList{"Ana", "Jóse"}));
    EXPECT_EQ(w.spaces->at(0).bots->at(1).id, original[1].id);
    expectOldRecords(*w.spaces->at(0).work, "first entry, not active");
    const QList<Bot> copies = *w.spaces->at(1).bots;
    ASSERT_EQ(names(copies), QStringList{"Jóse"});
    // The copy gets a new id, so the two spaces do not hold agents with the same one. Other
    // details, such as the role, carry over.
    EXPECT_NE(copies[0].id, original[1].id);
    EXPECT_EQ(copies[0].role, original[1].role);
    // The live list is replaced by B's copies: Ana has no desk in B and drops out of it, though
    // she remains in A.
    EXPECT_EQ(names(w.bots), QStringList{"Jóse"});
    EXPECT_EQ(w.bots[0].id, copies[0].id);
    EXPECT_TRUE(w.workspace().tasks.isEmpty());
    EXPECT_TRUE(w.spaces->at(2).bots->isEmpty());
    // C keeps its explicit false despite the sun.max symbol, while B, which had no value, is given
    // false.
    EXPECT_EQ(w.spaces->at(2).personal, false);
    EXPECT_EQ(w.spaces->at(1).personal, false);

    // Scope does not touch archived spaces, so these fields are still absent and code reading them
    // must allow for that.
    const CampusSpace &kept = w.archivedSpaces->at(0);
    EXPECT_FALSE(kept.bots || kept.departments || kept.decisions || kept.work || kept.personal);
}

TEST(CampusScope, RunsOnlyOnceAndOnlyOnACampus)
{
    World noCampus = oldWorld();
    const QByteArray before = doc(noCampus);
    Campus::scope(noCampus);
    EXPECT_EQ(doc(noCampus), before);
    EXPECT_FALSE(noCampus.scopeVersion.has_value());

    World split = campus({space(QStringLiteral("A")), space(QStringLiteral("B"))});
    // The mark alone must stop scope. Ana is in the live fields but in neither entry, so a second
    // pass would change the document.
    split.scopeVersion = 1;
    split.bots = {fixture::agent(QStringLiteral("Ana"))};
    const QByteArray splitBefore = doc(split);
    Campus::scope(split);
    EXPECT_EQ(doc(split), splitBefore);
}
