/*
 * Checks where a World reads and writes a space's records: the active space's sit in the top-level
 * fields, those of the other spaces in their own campus entries. The fixture gives the active
 * space different tasks in the two places, so a read from the wrong one shows as a wrong title.
 * Edits that are refused or that throw are checked by comparing the encoded document before and
 * after. The last two tests build worlds of their own, for the personal flag and for the order of
 * the briefing sources.
 */
#include "campus_fixtures.h"

using namespace fixtures;

namespace {
// What editWorkspace must say for an id without a campus entry, even when that id is the active
// one.
const QString kGone = QStringLiteral("O espaço de destino já não existe.");

// Campus A (active), B (work absent), C (own records).
struct Access : ::testing::Test {
    CampusSpace a = space(QStringLiteral("A")), b = space(QStringLiteral("B")), c = space(QStringLiteral("C"));
    World w;

    void SetUp() override
    {
        a.work = withTask(QStringLiteral("copia antiga de A"));
        c.work = withTask(QStringLiteral("tarefa de C"));
        c.bots = QList<Bot>{fixture::agent(QStringLiteral("Caixa"))};
        w = campus({a, b, c});
        // Set after the campus is built, so that A's entry keeps "copia antiga de A" while the top
        // level says "tarefa de A".
        w.work = withTask(QStringLiteral("tarefa de A"));
        w.bots = {fixture::agent(QStringLiteral("Ativo"))};
    }

    // Clears the flag before the edit, so a value left from an earlier call cannot pass for the
    // body having run. The body does nothing but set it.
    QString thrownBy(const QUuid &id, bool *ran)
    {
        *ran = false;
        return refusal([&] { w.editWorkspace(id, [&](WorkspaceData &) { *ran = true; }); });
    }
};
} // namespace

TEST_F(Access, ReadsGoToTheTopLevelFieldsForTheActiveSpaceAndToTheEntryOtherwise)
{
    const struct {
        const char *name;
        QUuid id;
        QStringList tasks;
        QStringList agents;
    } rows[] = {
        {"active: top-level records, never the entry", a.id, {"tarefa de A"}, {"Ativo"}},
        {"other with records", c.id, {"tarefa de C"}, {"Caixa"}},
        {"other without records or agents", b.id, {}, {}},
        {"unknown id", newId(), {}, {}},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(taskTitles(w.data(r.id)), r.tasks) << r.name;
        EXPECT_EQ(names(w.agents(r.id)), r.agents) << r.name;
    }

    // Reading needs neither a campus nor an active id: an unknown space simply reads as empty.
    World bare;
    EXPECT_TRUE(bare.data(a.id).tasks.isEmpty());
    EXPECT_TRUE(bare.agents(a.id).isEmpty());
}

TEST_F(Access, EditingAMissingSpaceThrowsBeforeRunningTheBody)
{
    const QByteArray before = doc(w);
    bool ran = true;
    EXPECT_EQ(thrownBy(newId(), &ran), kGone);
    EXPECT_FALSE(ran);

    // An active id without a campus entry reads the top-level records but
    // cannot be edited.
    w.activeSpaceID = newId();
    EXPECT_EQ(taskTitles(w.data(*w.activeSpaceID)), QStringList{"tarefa de A"});
    EXPECT_EQ(thrownBy(*w.activeSpaceID, &ran), kGone);
    EXPECT_FALSE(ran);

    World noCampus;
    noCampus.activeSpaceID = a.id;
    EXPECT_THROW(noCampus.editWorkspace(a.id, [](WorkspaceData &) {}), WorkspaceError);
    // The refused edit must not leave an empty set of records behind.
    EXPECT_FALSE(noCampus.work.has_value());

    // Undoes the test's own change of the active id, so that a difference left in the document
    // could only come from the refused edits.
    w.activeSpaceID = a.id;
    EXPECT_EQ(doc(w), before);
}

TEST_F(Access, EditingTheActiveSpaceWritesTheTopLevelRecordsOnly)
{
    // Without top-level records the body starts from an empty set, not from the stale copy in A's
    // entry.
    w.work.reset();
    EXPECT_TRUE(w.data(a.id).tasks.isEmpty());
    w.editWorkspace(a.id, [](WorkspaceData &d) {
        EXPECT_TRUE(d.tasks.isEmpty());
        d.tasks.append(WorkTask(QStringLiteral("nova")));
    });
    ASSERT_TRUE(w.work.has_value());
    EXPECT_EQ(taskTitles(w.data(a.id)), QStringList{"nova"});
    // The entry keeps its old copy until the store captures the space.
    EXPECT_EQ(taskTitles(*w.space(a.id)->work), QStringList{"copia antiga de A"});
}

TEST_F(Access, EditingAnotherSpaceWritesItsEntry)
{
    const World copy = w; // shares the list of spaces until one of them writes
    w.editWorkspace(b.id, [](WorkspaceData &d) {
        EXPECT_TRUE(d.tasks.isEmpty());
        d.notes.append(WorkNote());
    });
    ASSERT_TRUE(w.space(b.id)->work.has_value());
    EXPECT_EQ(w.space(b.id)->work->notes.size(), 1);
    EXPECT_EQ(taskTitles(w.workspace()), QStringList{"tarefa de A"});
    // The copy shared the list with w, so B's entry must have been detached before it was written.
    EXPECT_FALSE(copy.space(b.id)->work.has_value());

    // Present afterwards even when the body changed nothing.
    World again = campus({space(QStringLiteral("X")), space(QStringLiteral("Y"))});
    const QUuid y = again.spaces->at(1).id;
    again.editWorkspace(y, [](WorkspaceData &) {});
    EXPECT_TRUE(again.space(y)->work.has_value());
}

TEST_F(Access, AFailingBodyLeavesTheWorldAsItWas)
{
    const QByteArray before = doc(w);
    // One id for each path: A is edited in the top-level fields, C in its entry. The body clears
    // the tasks before it throws, so an edit made in place would show.
    for (const QUuid &id : {a.id, c.id}) {
        try {
            w.editWorkspace(id, [](WorkspaceData &d) {
                d.tasks.clear();
                throw WorkspaceError(QStringLiteral("Indica o nome."));
            });
            ADD_FAILURE() << "the body's error was swallowed";
        } catch (const WorkspaceError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Indica o nome."));
            EXPECT_EQ(e.localizedDescription(), QStringLiteral("Indica o nome."));
        }
    }
    EXPECT_EQ(doc(w), before);
}

TEST(SpaceAccess, PersonalOnlyWhenTheActiveEntrySaysSo)
{
    // The symbol is the same in all the rows; the flag and the active id alone decide the answer.
    CampusSpace p = space(QStringLiteral("P"), QStringLiteral("sun.max"));
    const struct {
        const char *name;
        std::optional<bool> personal;
        bool active;
        bool expected;
    } rows[] = {
        {"flag absent, even with the personal symbol", std::nullopt, true, false},
        {"flag false", false, true, false},
        {"flag true", true, true, true},
        {"flag true but no active id", true, false, false},
    };
    for (const auto &r : rows) {
        p.personal = r.personal;
        World w = campus({p});
        if (!r.active)
            w.activeSpaceID.reset();
        EXPECT_EQ(w.isPersonal(), r.expected) << r.name;
    }
    World noSpaces;
    noSpaces.activeSpaceID = p.id;
    EXPECT_FALSE(noSpaces.isPersonal());
}

TEST(SpaceAccess, BriefingSourcesFollowTheCampusOrder)
{
    CampusSpace a = space(QStringLiteral("A")), b = space(QStringLiteral("B"));
    CampusSpace p = space(QStringLiteral("Gabinete"), QStringLiteral("sun.max"));
    p.personal = true;
    b.work = withTask(QStringLiteral("tarefa de B"));
    World w = campus({a, p, b}, 1);
    w.spaceName = QStringLiteral("Nome na sala");
    WorkspaceData own = withTask(QStringLiteral("tarefa de P"));
    // Twice, unknown and the active space itself: each adds nothing more.
    own.briefingSpaces = {b.id, a.id, b.id, newId(), p.id};
    w.work = own;

    // The list names B, A, B, an unknown id and P. The answer is P, A, B: the active space first,
    // under its top-level name instead of "Gabinete", then the others in campus order. A is kept
    // although it has no records.
    const QList<BriefingSource> sources = w.briefingSources();
    ASSERT_EQ(sources.size(), 3);
    EXPECT_EQ(sources[0].id, p.id);
    EXPECT_EQ(sources[0].name, QStringLiteral("Nome na sala"));
    EXPECT_EQ(taskTitles(sources[0].data), QStringList{"tarefa de P"});
    EXPECT_EQ(sources[1].id, a.id);
    EXPECT_TRUE(sources[1].data.tasks.isEmpty());
    EXPECT_EQ(sources[2].id, b.id);
    EXPECT_EQ(sources[2].name, QStringLiteral("B"));
    EXPECT_EQ(taskTitles(sources[2].data), QStringList{"tarefa de B"});

    // Outside the personal office only the active space counts.
    World company = campus({a, p, b}, 0);
    WorkspaceData listing;
    listing.briefingSpaces = {b.id, p.id};
    company.work = listing;
    ASSERT_EQ(company.briefingSources().size(), 1);
    EXPECT_EQ(company.briefingSources()[0].id, a.id);

    company.activeSpaceID.reset();
    EXPECT_TRUE(company.briefingSources().isEmpty());
}
