/*
 * Checks the decisions behind the main window, the first-run welcome and quick capture without
 * building any widget. The shell and welcome tests call functions on a World in memory and read
 * the result or the changed world. The quick capture tests go through a real Store in a temporary
 * folder, with a fixed clock, and read the inbox back from the store's world.
 */
#include "store_fixtures.h"
#include "testing.h"

#include "app/services/quick_capture.h"
#include "app/shell.h"
#include "app/welcome.h"
#include "world/campus.h"
#include "world/store.h"
#include "writes.h"

#include <QTemporaryDir>

// ---- Main window decisions ---------------------------------------------

TEST(Shell, TheWelcomeShowsOnlyWhileTheWorldSaysOnboardingIsPending)
{
    World w;
    EXPECT_FALSE(Shell::showsWelcome(w)); // a world from before the welcome
    // Unset and false differ: only an explicit false brings the welcome up.
    w.onboardingComplete = false;
    EXPECT_TRUE(Shell::showsWelcome(w));
    w.onboardingComplete = true;
    EXPECT_FALSE(Shell::showsWelcome(w));
}

TEST(Shell, OnlyAWorldWithoutCampusAndOfficeVersionGetsTheOfficeLayout)
{
    World w;
    EXPECT_TRUE(Shell::needsOfficeLayout(w));
    w.officeVersion = 1;
    EXPECT_FALSE(Shell::needsOfficeLayout(w));
    EXPECT_FALSE(Shell::needsOfficeLayout(ProductSeed::world()));
    // The campus alone is enough to rule the layout out, even with the office version cleared.
    World campusOnly = ProductSeed::world();
    campusOnly.officeVersion.reset();
    EXPECT_FALSE(Shell::needsOfficeLayout(campusOnly));
}

TEST(Shell, TheStatusLineFollowsTheMode)
{
    // With the first argument true, a message replaces the standing line; with it false, the
    // message is ignored and the walking hint stays.
    const QString notice = Shell::firstOfficeNotice();
    EXPECT_EQ(Shell::statusText(true, notice, std::nullopt), QStringLiteral("Dados de trabalho locais · equipa independente"));
    EXPECT_EQ(Shell::statusText(true, notice, QStringLiteral("Tarefa guardada.")), QStringLiteral("Tarefa guardada."));
    EXPECT_EQ(Shell::statusText(false, notice, QStringLiteral("Tarefa guardada.")),
              QStringLiteral("Clica no chão para caminhar. Clica numa personagem para abrir as suas ferramentas."));
    // A restore's progress stands over both.
    const QString restoring = QStringLiteral("A repor a cópia do campus: a ler o ficheiro…");
    EXPECT_EQ(Shell::statusText(true, notice, QStringLiteral("Tarefa guardada."), restoring), restoring);
    EXPECT_EQ(Shell::statusText(false, notice, std::nullopt, restoring), restoring);
}

TEST(Shell, TheCommandCentreIdentityChangesWithSpaceSectionAndNavigation)
{
    // The ids hold letters on purpose: QUuid writes its hex digits in lower case, while the
    // identity is expected in upper case and without braces.
    const QUuid space = QUuid::fromString(QStringLiteral("{0A1B2C3D-0000-4000-8000-000000000001}"));
    const QUuid nav = QUuid::fromString(QStringLiteral("{0A1B2C3D-0000-4000-8000-000000000002}"));
    EXPECT_EQ(Shell::dashboardIdentity(space, SectionId::today, nav),
              QStringLiteral("0A1B2C3D-0000-4000-8000-000000000001-Hoje-0A1B2C3D-0000-4000-8000-000000000002"));
    // With no space the first part is empty but its dash stays, so the parts keep their positions.
    EXPECT_EQ(Shell::dashboardIdentity(std::nullopt, SectionId::today, nav),
              QStringLiteral("-Hoje-0A1B2C3D-0000-4000-8000-000000000002"));
    // Each comparison changes one part alone, the section here and the navigation id in the next,
    // where the space's id merely serves as a different value.
    EXPECT_NE(Shell::dashboardIdentity(space, SectionId::search, nav), Shell::dashboardIdentity(space, SectionId::today, nav));
    EXPECT_NE(Shell::dashboardIdentity(space, SectionId::today, space), Shell::dashboardIdentity(space, SectionId::today, nav));
}

// ---- First-run welcome -------------------------------------------------

TEST(Welcome, FinishingStoresTheTrimmedNameAndEndsOnboarding)
{
    // One row per way of answering: spacesAdded is the growth expected in the list of spaces, and
    // `what` names the row when a check fails.
    struct Case {
        const char *what;
        Welcome::Answers answers;
        bool createSpace;
        qsizetype spacesAdded;
        QString name;
    };
    // A space needs both createSpace and an activity with visible text. The first row has the
    // activity without the flag and the second the flag with only whitespace, so neither adds one.
    const Case cases[] = {
        {"office only drops the activity", {QStringLiteral("  Ana\n"), QStringLiteral("Loja"), QStringLiteral("Vendas"), QStringLiteral("leaf")}, false, 0, QStringLiteral("Ana")},
        {"a blank activity adds nothing", {QStringLiteral("Ana"), QStringLiteral(" \n\t "), QStringLiteral("x"), QStringLiteral("leaf")}, true, 0, QStringLiteral("Ana")},
        {"an empty name is stored empty", {QString(), QString(), QString(), QStringLiteral("building.2")}, false, 0, QString()},
        {"an activity adds one space", {QStringLiteral("Rui"), QStringLiteral("Loja"), QString(), QStringLiteral("leaf")}, true, 1, QStringLiteral("Rui")},
    };
    for (const Case &c : cases) {
        World w = ProductSeed::world();
        const World before = w;
        Welcome::finish(w, c.answers, c.createSpace);
        // Compared as an optional, so the empty name must be stored as a set, empty value; an
        // unset one would fail.
        EXPECT_EQ(w.userName, std::optional<QString>(c.name)) << c.what;
        EXPECT_EQ(w.onboardingComplete, std::optional<bool>(true)) << c.what;
        EXPECT_EQ(w.spaces->size(), before.spaces->size() + c.spacesAdded) << c.what;
        // Adding a space neither switches to it nor touches the world's own bots.
        EXPECT_EQ(w.activeSpaceID, before.activeSpaceID) << c.what;
        EXPECT_EQ(w.bots.size(), before.bots.size()) << c.what;
    }
}

TEST(Welcome, TheStarterSpaceIsNamedTrimmedKeepsThePurposeAndGoesLast)
{
    World w = ProductSeed::world();
    Welcome::finish(w, {QStringLiteral("Ana"), QStringLiteral("  Atelier Sol \n"), QStringLiteral("  Cerâmica  "), QStringLiteral("paintbrush.pointed")}, true);
    // The seeded world brings one space, so the new one is the second. Stopping here on a wrong
    // count keeps the checks below from reading another space as the new one.
    ASSERT_EQ(w.spaces->size(), 2);
    const CampusSpace &added = w.spaces->last();
    EXPECT_EQ(added.name, QStringLiteral("Atelier Sol"));
    // Only the name is trimmed; the purpose keeps its outer spaces.
    EXPECT_EQ(added.purpose, QStringLiteral("  Cerâmica  "));
    EXPECT_EQ(added.symbol, QStringLiteral("paintbrush.pointed"));
    EXPECT_EQ(added.studio.width, 10);
    EXPECT_EQ(added.studio.depth, 8);
    // An unset list of bots and an empty one both pass: the space just has to start without any.
    EXPECT_FALSE(added.bots && !added.bots->isEmpty());
    EXPECT_NE(added.id, *w.activeSpaceID);
}

TEST(Welcome, AWorldWithoutCampusGetsNameAndFlagButNoSpace)
{
    World w;
    // The answers would add a space to a seeded world; here the list of spaces is unset and must
    // stay so, not be created to hold one.
    Welcome::finish(w, {QStringLiteral("Ana"), QStringLiteral("Loja"), QString(), QStringLiteral("leaf")}, true);
    EXPECT_EQ(w.userName, std::optional<QString>(QStringLiteral("Ana")));
    EXPECT_EQ(w.onboardingComplete, std::optional<bool>(true));
    EXPECT_FALSE(w.spaces);
}

// ---- Quick capture -----------------------------------------------------

struct QuickCaptureTest : ::testing::Test {
    // Both members outlive the Store each test makes as a local, which matters because the store
    // is handed the clock's address and works inside the folder.
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 5, 4, 15, 30)};
};

TEST_F(QuickCaptureTest, ATitleNeedsOneVisibleCharacter)
{
    for (const char *blank : {"", " ", " \n\t\r "})
        EXPECT_FALSE(QuickCapture::canSave(QString::fromUtf8(blank))) << blank;
    for (const char *text : {"x", "  ideia \n"})
        EXPECT_TRUE(QuickCapture::canSave(QString::fromUtf8(text))) << text;
}

TEST_F(QuickCaptureTest, SavesAppendUnprocessedManualRequestsAsTyped)
{
    Store store(Store::Options{dir.path(), &clock});
    ASSERT_FALSE(store.error());
    EXPECT_EQ(QuickCapture::caption(store.world()), QStringLiteral("Vai para a Caixa de entrada de Gabinete pessoal"));
    // Taken before the first save, so the new entries are found by position after whatever the
    // world already held.
    const QList<WorkInbox> before = store.world().workspace().inbox;

    ASSERT_TRUE(stored(store, QuickCapture::save(store, QStringLiteral("  Ligar ao contabilista  "), QString())));
    // Moves the time on between the saves; the first entry must still carry 15:30, the time at
    // which it was saved.
    clock.advance(60);
    ASSERT_TRUE(stored(store, QuickCapture::save(store, QStringLiteral("Rever preços"), QStringLiteral("Linha 1\nLinha 2"))));
    // The detail doesn't make up for a blank title. The count below, two more than before,
    // confirms that this call added nothing.
    EXPECT_FALSE(QuickCapture::save(store, QStringLiteral(" \n "), QStringLiteral("sem título")));

    const QList<WorkInbox> inbox = store.world().workspace().inbox;
    // Must stop the test on failure, since the two lookups that follow index past the earlier
    // entries.
    ASSERT_EQ(inbox.size(), before.size() + 2);
    const WorkInbox &first = inbox[before.size()];
    const WorkInbox &second = inbox[before.size() + 1];
    // Trimming only decides whether a title may be saved; the stored text keeps its spaces.
    EXPECT_EQ(first.title, QStringLiteral("  Ligar ao contabilista  "));
    EXPECT_EQ(first.detail, QString());
    EXPECT_EQ(first.source, QStringLiteral("Registo manual"));
    EXPECT_FALSE(first.processed);
    EXPECT_FALSE(first.externalID);
    EXPECT_EQ(first.created, Days::local(2026, 5, 4, 15, 30));
    EXPECT_EQ(second.title, QStringLiteral("Rever preços"));
    EXPECT_EQ(second.detail, QStringLiteral("Linha 1\nLinha 2"));
    EXPECT_NE(first.id, second.id);
    EXPECT_FALSE(store.message());
}

TEST_F(QuickCaptureTest, WithoutADatabaseNothingIsSavedAndTheStoreSaysWhy)
{
    Store store(Store::Options{blockedFolder(dir.path()), &clock});
    EXPECT_FALSE(QuickCapture::save(store, QStringLiteral("Ideia"), QString()));
    // Only the fixed opening is compared; the reason after "Motivo: " is left open.
    EXPECT_TRUE(store.error()->startsWith(QStringLiteral("A base de dados não está disponível. Reinicia a aplicação depois de resolver o erro.\nMotivo: ")))
        << store.error()->toStdString();
    // The refused entry must not linger in the world held in memory either.
    EXPECT_TRUE(store.world().workspace().inbox.isEmpty());
}
