/*
 * Drives Campus::validate and Campus::archiveSpace over small worlds held in memory. The
 * validation tests start each case from a fresh valid world, apply one change and compare the
 * resulting message with the expected one, an empty string meaning acceptance. The archive tests
 * share a fixture whose live fields differ from the stored entry of the active space, so they can
 * tell whether the live values were saved before the entry moved. The refusal cases also check
 * that the campus size and the active id stay as they were.
 */
#include "campus_fixtures.h"

#include "world/campus.h"

using namespace fixtures;

namespace {
const QString kInvalid = QStringLiteral("A cópia contém uma planta ou identificação de espaço inválida.");
const QString kPersonal = QStringLiteral("O gabinete pessoal não pode ser removido.");
const QString kBusy = QStringLiteral("Aguarda que o trabalho deste espaço termine.");

// A valid campus copy: two spaces and one archived, each with a 10 x 8 plan.
World copy()
{
    World w = campus({space(QStringLiteral("A")), space(QStringLiteral("B"))});
    w.archivedSpaces = QList<CampusSpace>{space(QStringLiteral("Arquivo"))};
    return w;
}

// Gives a reference into w, so w must outlive it. Index 0 is the live plan and 1 is the plan of
// the second campus entry, which is not the active one because campus() activates entry 0 by
// default. Any other index is the archived plan. The optionals are dereferenced unchecked, so w
// must come from copy() or be filled likewise.
Studio &planOf(World &w, int which)
{
    switch (which) {
    case 0: return *w.studio;
    case 1: return (*w.spaces)[1].studio;
    default: return (*w.archivedSpaces)[0].studio;
    }
}
} // namespace

TEST(CampusValidate, PlansMustBeDrawable)
{
    using Change = std::function<void(Studio &)>;
    const struct {
        const char *name;
        Change change;
        bool accepted;
    } rows[] = {
        {"5 x 5 filled to the edge", [](Studio &s) {
             s.width = s.depth = 5;
             // Cells count from 0, so 4 is the last one in a side of 5. The zone below ends at 0 +
             // 5 = 5, exactly on the edge, which is still accepted.
             s.objects = {RoomObject(Furnishing::desk, 4, 4)};
             s.zones = QList<RoomZone>{RoomZone(QStringLiteral("Sala"), QString(), 0, 0, 5, 5)};
         }, true},
        {"24 x 24 with an object in the last cell", [](Studio &s) {
             // The largest accepted plan. Together with the 5 x 5 row and the refused 4 and 25, it
             // pins both sides to the range 5 to 24.
             s.width = s.depth = 24;
             s.objects = {RoomObject(Furnishing::desk, 23, 23)};
         }, true},
        {"4 wide", [](Studio &s) { s.width = 4; }, false},
        {"25 wide", [](Studio &s) { s.width = 25; }, false},
        {"4 deep", [](Studio &s) { s.depth = 4; }, false},
        {"25 deep", [](Studio &s) { s.depth = 25; }, false},
        {"object at x = -1", [](Studio &s) { s.objects = {RoomObject(Furnishing::desk, -1, 0)}; }, false},
        {"object at y = -1", [](Studio &s) { s.objects = {RoomObject(Furnishing::desk, 0, -1)}; }, false},
        {"object at x = width", [](Studio &s) { s.objects = {RoomObject(Furnishing::desk, 10, 0)}; }, false},
        {"zone past the edge", [](Studio &s) {
             // The zone starts inside the plan but ends at 8 + 3 = 11, past the width of 10.
             s.zones = QList<RoomZone>{RoomZone(QStringLiteral("Sala"), QString(), 8, 0, 3, 2)};
         }, false},
        {"zone of width 0", [](Studio &s) {
             s.zones = QList<RoomZone>{RoomZone(QStringLiteral("Sala"), QString(), 0, 0, 0, 2)};
         }, false},
        {"zone at y = -1", [](Studio &s) {
             // The zone ends at -1 + 2 = 1, inside the plan, so the negative start alone must
             // cause the refusal.
             s.zones = QList<RoomZone>{RoomZone(QStringLiteral("Sala"), QString(), 0, -1, 2, 2)};
         }, false},
        {"zone whose end overflows", [](Studio &s) {
             // Adding 1 to the largest qint64 does not fit in a qint64, so this row has to be
             // refused without relying on the plain sum of start and width.
             s.zones = QList<RoomZone>{
                 RoomZone(QStringLiteral("Sala"), QString(), 1, 0, std::numeric_limits<qint64>::max(), 2)};
         }, false},
        {"partition at x = -1 has no lower bound",
         [](Studio &s) { s.partitions = QList<Partition>{Partition(-1, 0, Partition::vertical(), false)}; }, true},
        {"partition at x = width", [](Studio &s) {
             s.partitions = QList<Partition>{Partition(10, 0, Partition::vertical(), false)};
         }, false},
    };
    const char *where[] = {"active plan", "space", "archived space"};
    for (const auto &r : rows) {
        for (int which = 0; which < 3; ++which) {
            // Each change alters the world it is given, so every row and place gets its own copy:
            // 15 rows in 3 places make 45 worlds.
            World w = copy();
            r.change(planOf(w, which));
            EXPECT_EQ(refusal([&] { Campus::validate(w); }), r.accepted ? QString() : kInvalid)
                << r.name << " in the " << where[which];
        }
    }

    World initial = copy();
    initial.studio.reset(); // the initial plan stands in
    EXPECT_NO_THROW(Campus::validate(initial));
}

// Ids must be unique across the campus and the archive together, and the active id must name a
// campus entry. A world where the campus, the archive and the active id are all absent is
// accepted, as long as its live plan is valid.
TEST(CampusValidate, SpaceIdsMustBeUniqueAndTheActiveOnePresent)
{
    const struct {
        const char *name;
        std::function<void(World &)> change;
        bool accepted;
    } rows[] = {
        {"as made", [](World &) {}, true},
        {"a world from before the campus", [](World &w) {
             w.spaces.reset();
             w.archivedSpaces.reset();
             w.activeSpaceID.reset();
         }, true},
        {"before the campus, with a bad plan", [](World &w) {
             w.spaces.reset();
             w.archivedSpaces.reset();
             // With no campus to check, the live plan is still held to the limit of 24.
             w.studio->width = 30;
         }, false},
        {"one id twice in the campus", [](World &w) { (*w.spaces)[1].id = w.spaces->at(0).id; }, false},
        {"one id in the campus and the archive", [](World &w) { (*w.archivedSpaces)[0].id = w.spaces->at(1).id; }, false},
        {"an empty campus", [](World &w) { w.spaces = QList<CampusSpace>(); }, false},
        {"no active id", [](World &w) { w.activeSpaceID.reset(); }, false},
        {"active id of an archived space", [](World &w) { w.activeSpaceID = w.archivedSpaces->at(0).id; }, false},
    };
    for (const auto &r : rows) {
        World w = copy();
        r.change(w);
        EXPECT_EQ(refusal([&] { Campus::validate(w); }), r.accepted ? QString() : kInvalid) << r.name;
    }
}

namespace {
// Campus A (active), personal office P, B; an older archived space.
struct Archive : ::testing::Test {
    // These copies keep their ids after being placed in w, so the tests use them to find entries
    // and to compare against.
    CampusSpace a = space(QStringLiteral("A")), p = space(QStringLiteral("Gabinete"), QStringLiteral("sun.max")),
                b = space(QStringLiteral("B")), old = space(QStringLiteral("Antigo"));
    World w;

    void SetUp() override
    {
        p.personal = true;
        p.bots = QList<Bot>{fixture::agent(QStringLiteral("Assistente"))};
        p.work = withTask(QStringLiteral("tarefa de P"));
        b.work = withTask(QStringLiteral("tarefa de B"));
        w = campus({a, p, b});
        // Marks agents and records as belonging to single spaces. Without it, switching spaces
        // would leave them where they are.
        w.scopeVersion = 1;
        w.archivedSpaces = QList<CampusSpace>{old};
        // From here on the live fields differ from A's stored entry, which still has the name A
        // and no agents or records.
        w.spaceName = QStringLiteral("A renomeado");
        w.bots = {fixture::agent(QStringLiteral("Ana"))};
        w.work = withTask(QStringLiteral("tarefa de A"));
    }
};
} // namespace

TEST_F(Archive, TheActiveSpaceGoesWholeAndThePersonalOfficeOpens)
{
    Campus::archiveSpace(a.id, w);

    EXPECT_EQ(names(*w.spaces), (QStringList{"Gabinete", "B"}));
    EXPECT_EQ(names(*w.archivedSpaces), (QStringList{"Antigo", "A renomeado"}));
    // Archived spaces are appended, so the newest is last, after Antigo.
    const CampusSpace &gone = w.archivedSpaces->last();
    EXPECT_EQ(gone.id, a.id);
    EXPECT_EQ(names(*gone.bots), QStringList{"Ana"});
    EXPECT_EQ(taskTitles(*gone.work), QStringList{"tarefa de A"});

    EXPECT_EQ(w.activeSpaceID, p.id);
    EXPECT_EQ(w.spaceName, QStringLiteral("Gabinete"));
    EXPECT_EQ(names(w.bots), QStringList{"Assistente"});
    EXPECT_EQ(taskTitles(w.workspace()), QStringList{"tarefa de P"});
}

TEST_F(Archive, ThePersonalOfficeIsPreferredOverTheFirstOtherSpace)
{
    // With B ahead of the personal office, taking the first remaining space would open B. The
    // first world must still open P, while the copy, whose P has lost its flag, must fall back to
    // B.
    w.spaces->swapItemsAt(1, 2); // A, B, P
    World withoutPersonal = w;
    (*withoutPersonal.spaces)[2].personal = false;

    Campus::archiveSpace(a.id, w);
    EXPECT_EQ(w.activeSpaceID, p.id);
    Campus::archiveSpace(a.id, withoutPersonal);
    EXPECT_EQ(withoutPersonal.activeSpaceID, b.id);
    EXPECT_EQ(withoutPersonal.spaceName, QStringLiteral("B"));
    EXPECT_EQ(taskTitles(withoutPersonal.workspace()), QStringList{"tarefa de B"});
}

TEST_F(Archive, AnotherSpaceLeavesTheActiveFieldsAlone)
{
    WorkspaceData records = *w.spaces->at(2).work;
    // Runs in review or done do not hold back archiving; a running one does, as the Refusals test
    // shows.
    records.runs = QList<AgentRun>{fixture::run(RunState::review), fixture::run(RunState::done)};
    (*w.spaces)[2].work = records;

    Campus::archiveSpace(b.id, w);
    EXPECT_EQ(w.activeSpaceID, a.id);
    EXPECT_EQ(w.spaceName, QStringLiteral("A renomeado"));
    EXPECT_EQ(names(w.bots), QStringList{"Ana"});
    // A shows its new name here although B was the one archived, so the live fields were saved
    // into A's entry on the way.
    EXPECT_EQ(names(*w.spaces), (QStringList{"A renomeado", "Gabinete"}));
    // Runs awaiting review go to the archive with their space.
    EXPECT_EQ(w.archivedSpaces->last().work->runs->size(), 2);
}

TEST_F(Archive, Refusals)
{
    World single = campus({space(QStringLiteral("Só"))});
    World twins = campus({space(QStringLiteral("X")), space(QStringLiteral("X"))});
    (*twins.spaces)[1].id = twins.spaces->at(0).id;
    World busyActive = w;
    // The running run exists only in the live records, since A's stored entry has none, and it
    // comes second, so looking at the first run is not enough.
    busyActive.work->runs = QList<AgentRun>{fixture::run(RunState::done), fixture::run(RunState::running)};
    World busyOther = w;
    WorkspaceData records;
    records.runs = QList<AgentRun>{fixture::run(RunState::running)};
    (*busyOther.spaces)[2].work = records;

    const struct {
        const char *name;
        // Several rows point at the same world, which works because a refused call leaves its
        // spaces in place for the next row.
        World *world;
        QUuid id;
        QString message;
    } rows[] = {
        {"the personal office", &w, p.id, kPersonal},
        {"an archived space", &w, old.id, kPersonal},
        {"an unknown id", &w, newId(), kPersonal},
        {"the only space", &single, single.spaces->at(0).id, kPersonal},
        // Two entries with one id: archiving would empty the campus.
        {"the only space, listed twice", &twins, twins.spaces->at(0).id, kPersonal},
        {"a running agent in the active space", &busyActive, a.id, kBusy},
        {"a running agent in another space", &busyOther, b.id, kBusy},
    };
    for (const auto &r : rows) {
        const qsizetype spaces = r.world->spaces->size();
        const std::optional<QUuid> active = r.world->activeSpaceID;
        EXPECT_EQ(refusal([&] { Campus::archiveSpace(r.id, *r.world); }), r.message) << r.name;
        EXPECT_EQ(r.world->spaces->size(), spaces) << r.name;
        EXPECT_EQ(r.world->activeSpaceID, active) << r.name;
    }
    // A default world has no list of spaces at all, and must give the ordinary refusal.
    World noCampus;
    EXPECT_EQ(refusal([&] { Campus::archiveSpace(a.id, noCampus); }), kPersonal);
}
