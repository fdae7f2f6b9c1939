/*
 * Drives the real main window through its header, sheets, alert and status line as a user would,
 * over a store in a temporary folder. The fixture builds store, services and window together, and
 * a test then clicks, types or commits a change, lets the event loop settle, and reads the widgets
 * or the stored world back. Both sides share that one store: the window redraws from its changes,
 * and its sheets write to it. Some tests watch the window between event loop turns or hold the
 * database locked, to see states that a settled window no longer shows.
 */
#include "testing.h"
#include "drive.h"
#include "saving_grace.h"
#include "store_fixtures.h"

#include "agents/services/runner.h"
#include "app/views/content_view.h"
#include "dashboard/views/dashboard_view.h"
#include "ui/kit.h"
#include "ui/text_size.h"
#include "app/views/screen_table.h"
#include "architect/views/architect_screens.h"
#include "app/views/main_window.h"
#include "calendar/services/bridge.h"
#include "shared/views/animation_clock.h"
#include "shared/views/furniture_sprite.h"
#include "shared/views/workspace_editor.h"
#include "office/views/living_office.h"
#include "shared/views/room_view.h"
#include "platform/memory_preferences.h"
#include "world/campus.h"
#include "world/store.h"
#include "writes.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

namespace {

// The fixed part of the alert for a database that can't be opened. The test checks it as a prefix
// followed by a new line and "Motivo: ", since the reason after it comes from the failure itself.
const QString noDatabase =
    QStringLiteral("A base de dados não está disponível. Reinicia a aplicação depois de resolver o erro.");

// The program as main() builds it, over a store in a temporary folder.
struct Shell : ::testing::Test, Lookups<> {
    // The order of these members matters: C++ destroys them from last to first. The window goes
    // before the services it was given, and the store before the clock and the folder it was built
    // on. A new service that the window uses belongs above `window`.
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 4, 20, 9)};
    std::unique_ptr<Store> store;
    std::unique_ptr<AgentRunner> runner;
    std::unique_ptr<CalendarBridge> calendar;
    // Handed to the window by address and left alone by start() and TearDown(), so a value set
    // here before start() is there when the next window is built.
    MemoryPreferences preferences;
    std::unique_ptr<MainWindow> window;

    // Can be called again within a test, for another folder or for a second round over the same
    // one. Everything but the clock, the folder and the preferences is then made anew, so widget
    // pointers taken before the call must not be used after it.
    void start(const QString &folder)
    {
        // A window started before goes first: it holds on to its store.
        window.reset();
        // What the closed window left pending runs here, while its store still exists. The
        // assignment below builds the new store first and only then releases the old one.
        drive::settle();
        store = std::make_unique<Store>(Store::Options{folder, &clock});
        drive::follow(*store);
        runner = std::make_unique<AgentRunner>();
        calendar = std::make_unique<CalendarBridge>();
        // The services are given by position: five null ones stand between the calendar and the
        // preferences, so a service added or moved in Services has to be followed here.
        window = std::make_unique<MainWindow>(
            Services{*store, store->clock(), *runner, *calendar, nullptr, nullptr, nullptr, nullptr, nullptr, &preferences});
        window->show();
        drive::settle();
    }
    // A started world whose welcome is already done.
    void startOnboarded()
    {
        start(dir.path());
        // The window is already up when this is committed, so a new world's welcome has opened and
        // goes away because of the commit. Without the settle after it, a test could still find
        // the welcome over the window.
        committed(*store, [](World &w) { w.onboardingComplete = true; });
        drive::settle();
    }
    // Such a world with a second space, "Loja", beside the one shown.
    CampusSpace startOnboardedWithShop()
    {
        startOnboarded();
        CampusSpace shop = Campus::starter(QStringLiteral("Loja"), QString(), QStringLiteral("shippingbox"));
        // The new space is appended but not made active: the window goes on showing the personal
        // office. The copy returned carries the id a test needs to open the shop.
        committed(*store, [&](World &w) { w.spaces->append(shop); });
        drive::settle();
        return shop;
    }
    void TearDown() override
    {
        // Closes the window while the store and the services are still there for it. It can run
        // twice: the reduced motion test calls it at the end of each round, and the test
        // framework's own call then resets a pointer that is already null.
        window.reset();
        drive::settle();
    }

    ContentView *content() const { return window->content(); }
    // The root for lookups that name no place of their own. It is read from `window` at each call,
    // so after start() they search the new window and not the one it replaced.
    const QObject *lookIn() const override { return window.get(); }
    // Only answers, where openSheet ends the test if the sheet is missing. A sheet that is
    // expected to be closed has to be asked about here.
    bool isOpen(const QString &name) const { return shownNow<QDialog>(name); }
    // The sheet `name`, open, or the end of the test.
    QDialog *openSheet(const QString &name, Here at = {}) const { return findShown<QDialog>(name, at); }
    QPushButton *button(const QString &name, Here at = {}) const
    {
        return find<QPushButton>(name, at);
    }
    // Finds the label anew each time, so no pointer to it is kept across a redraw.
    QString status(Here at = {}) const { return find<QLabel>(QStringLiteral("statusText"), at)->text(); }
};

} // namespace

TEST_F(Shell, TheWindowIsTitledAndNeverSmallerThanItsContent)
{
    startOnboarded();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Teravin Beta"));
    // Asks for less than the content needs in both directions: 600 by 400 has to end up as at
    // least 1050 by 720.
    window->resize(600, 400);
    drive::settle();
    EXPECT_GE(window->width(), 1050);
    EXPECT_GE(window->height(), 720);
    EXPECT_NE(find(QStringLiteral("teravinWordmark")), nullptr);
    for (const char *name : {"spaceButton", "modeToggle", "buildButton", "teamButton", "chatButton", "searchButton"})
        EXPECT_NE(button(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(button(QStringLiteral("spaceButton"))->accessibleName(), QStringLiteral("Gabinete pessoal"));
    EXPECT_EQ(status(), QStringLiteral("Dados de trabalho locais · equipa independente"));
}

TEST_F(Shell, TheWelcomeStaysUntilItsCommitEndsOnboarding)
{
    start(dir.path());
    // A guarded pointer, because the sheet is deleted during this test: it turns null by itself,
    // and the check after the last key press relies on that to tell a deleted welcome from a
    // hidden one.
    QPointer<QDialog> welcome = openSheet(QStringLiteral("welcomeSheet"));

    // Two ways out are tried, the Escape key and close(). Neither may end the welcome, since only
    // a commit that sets onboardingComplete does.
    drive::key(welcome, Qt::Key_Escape);
    welcome->close();
    drive::settle();
    ASSERT_TRUE(welcome && welcome->isVisible());

    // The blanks around the name are there on purpose. After the failed commit the field must
    // still hold "  Ana " as typed, while the world finally stores "Ana".
    drive::type(need<QLineEdit>(welcome, QStringLiteral("nameField")), QStringLiteral("  Ana "));
    drive::type(need<QLineEdit>(welcome, QStringLiteral("activityField")), QStringLiteral("Atelier"));
    drive::click(need<QWidget>(welcome, QStringLiteral("symbol:leaf")));

    // While another connection holds the database the commit fails: the
    // alert shows over the welcome, which keeps what was typed.
    DatabaseLock lock(dir.path());
    // Without the lock really held the click below would succeed and close the welcome, and the
    // failure would go untested. It is released straight after the click, so that the second try
    // can write.
    ASSERT_TRUE(lock.held());
    drive::click(need<QPushButton>(welcome, QStringLiteral("createOfficeButton")));
    lock.release();
    ASSERT_TRUE(welcome && welcome->isVisible());
    auto *alert = need<QMessageBox>(welcome, QStringLiteral("errorAlert"));
    ASSERT_TRUE(alert->isVisible());
    drive::click(need<QPushButton>(alert, QStringLiteral("errorAlertOK")));
    EXPECT_FALSE(store->error());
    ASSERT_TRUE(welcome && welcome->isVisible());
    EXPECT_EQ(need<QLineEdit>(welcome, QStringLiteral("nameField"))->text(), QStringLiteral("  Ana "));

    // From the keyboard: Return presses the button, as Space does.
    auto *create = need<QPushButton>(welcome, QStringLiteral("createOfficeButton"));
    // Focus first, as a keyboard user would have it: the key is meant for the button itself.
    // Return inside a field presses nothing, as a later test checks.
    create->setFocus(Qt::TabFocusReason);
    drive::key(create, Qt::Key_Return);
    drive::settle();
    EXPECT_FALSE(welcome);
    const World &w = store->world();
    EXPECT_EQ(w.userName, std::optional<QString>(QStringLiteral("Ana")));
    EXPECT_EQ(w.onboardingComplete, std::optional<bool>(true));
    // The personal office that was there from the start, plus the one made from the activity and
    // the symbol picked. The new one is last in the list and isn't opened: the active space is
    // still "Gabinete pessoal".
    ASSERT_EQ(w.spaces->size(), 2);
    EXPECT_EQ(w.spaces->last().name, QStringLiteral("Atelier"));
    EXPECT_EQ(w.spaces->last().symbol, QStringLiteral("leaf"));
    EXPECT_EQ(w.spaceName, QStringLiteral("Gabinete pessoal"));
}

TEST_F(Shell, AWorldThatSaysNothingAboutOnboardingShowsNoWelcome)
{
    // A new world, which says its onboarding is not done, welcomes; one
    // that says nothing of it does not.
    start(dir.path());
    openSheet(QStringLiteral("welcomeSheet"));
    // The field has three states: true, false and absent. This makes it absent, which must count
    // as nothing to welcome for, although it isn't true either.
    committed(*store, [](World &w) { w.onboardingComplete.reset(); });
    // Built again over the same store, because what matters is how a window opens on such a world,
    // not how one with the welcome already up reacts to the change.
    window.reset();
    drive::settle();
    window = std::make_unique<MainWindow>(Services{*store, store->clock(), *runner, *calendar});
    window->show();
    drive::settle();
    EXPECT_FALSE(isOpen(QStringLiteral("welcomeSheet")));
}

TEST_F(Shell, AnUnopenableDatabaseStillGivesTheWindowWithTheAlert)
{
    // An empty folder that opens gives the welcome; one that cannot be
    // opened gives the window with the alert, and no welcome to fill in.
    start(dir.path() + QStringLiteral("/opens"));
    openSheet(QStringLiteral("welcomeSheet"));
    // The second start in this test: the window over the folder that opened is closed first, so
    // the lookups below can only find what the blocked folder gave.
    start(blockedFolder(dir.path()));

    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(isOpen(QStringLiteral("welcomeSheet")));
    auto *alert = find<QMessageBox>(QStringLiteral("errorAlert"));
    ASSERT_TRUE(alert && alert->isVisible());
    EXPECT_EQ(alert->text(), QStringLiteral("Não foi possível concluir"));
    // The standing message, with the reason the database could not be opened.
    EXPECT_TRUE(alert->informativeText().startsWith(noDatabase + QStringLiteral("\nMotivo: "))) << alert->informativeText().toStdString();

    drive::click(need<QPushButton>(alert, QStringLiteral("errorAlertOK")));
    // Pressing OK clears the error in the store, though the database is still out of reach. The
    // alert is gone because it follows that error, and it doesn't come back by itself.
    EXPECT_FALSE(store->error());
    EXPECT_TRUE(lacks<QMessageBox>(QStringLiteral("errorAlert")));
}

TEST_F(Shell, TheAlertClearsTheErrorHoweverItClosesAndReturnsWithTheNextFailure)
{
    startOnboarded();
    EXPECT_TRUE(lacks<QMessageBox>(QStringLiteral("errorAlert")));

    // Markup in a message has to reach the alert as plain characters: names typed by the user end
    // up in these sentences.
    store->setError(QStringLiteral("O projeto <b>X</b> falhou."));
    drive::settle();
    auto *alert = find<QMessageBox>(QStringLiteral("errorAlert"));
    ASSERT_TRUE(alert && alert->isVisible());
    EXPECT_EQ(alert->informativeText(), QStringLiteral("O projeto <b>X</b> falhou."));
    drive::key(alert, Qt::Key_Escape);
    EXPECT_FALSE(store->error());

    store->setError(QStringLiteral("Outra falha."));
    drive::settle();
    // Looked up again rather than reused: the first alert was closed by Escape and its pointer may
    // no longer be good.
    alert = find<QMessageBox>(QStringLiteral("errorAlert"));
    ASSERT_TRUE(alert && alert->isVisible());
    EXPECT_EQ(alert->informativeText(), QStringLiteral("Outra falha."));
    drive::click(need<QPushButton>(alert, QStringLiteral("errorAlertOK")));
    EXPECT_FALSE(store->error());
}

TEST_F(Shell, TheModeToggleSwitchesTheMainAreaAndTheStatusLine)
{
    startOnboarded();
    // A window as wide for its text as the one it opens with is for text of
    // the usual size: the header has the room for every button's words (on
    // a narrower one they give them up, the longest first).
    window->resize(Kit::textScaled(window->width()), window->height());
    drive::settle();
    QPushButton *toggle = button(QStringLiteral("modeToggle"));
    // The button names the place it leads to, not the one shown: "Visão geral" while the command
    // centre is up, "Centro de comandos" while the office is.
    EXPECT_EQ(toggle->text(), QStringLiteral("Visão geral"));
    EXPECT_TRUE(find(QStringLiteral("commandCentre")));

    drive::click(toggle);
    EXPECT_FALSE(content()->management());
    EXPECT_EQ(toggle->text(), QStringLiteral("Centro de comandos"));
    EXPECT_EQ(toggle->accessibleName(), QStringLiteral("Centro de comandos"));
    EXPECT_TRUE(find(QStringLiteral("livingOffice")));
    EXPECT_TRUE(lacks(QStringLiteral("commandCentre")));
    EXPECT_EQ(status(), QStringLiteral("Clica no chão para caminhar. Clica numa personagem para abrir as suas ferramentas."));
    // A message that comes while the office is shown doesn't take over its line, which keeps the
    // hint about walking. The message isn't lost: the same text is expected below, once the
    // command centre is back.
    store->setMessage(QStringLiteral("Tarefa guardada."));
    drive::settle();
    EXPECT_EQ(status(), QStringLiteral("Clica no chão para caminhar. Clica numa personagem para abrir as suas ferramentas."));

    drive::click(toggle);
    EXPECT_TRUE(content()->management());
    EXPECT_EQ(toggle->text(), QStringLiteral("Visão geral"));
    EXPECT_TRUE(find(QStringLiteral("commandCentre")));
    EXPECT_EQ(status(), QStringLiteral("Tarefa guardada."));
}

TEST_F(Shell, TheOfficeAndTheWorkshopStandStillWhenTheDesktopAsksForLessMotion)
{
    // Both values are tried, since with the reduced one alone a clock that always stood still
    // would pass. The preference is set before the window is built, so that the window starts out
    // with it.
    for (const bool reduce : {true, false}) {
        SCOPED_TRACE(reduce ? "reduced" : "allowed");
        preferences.reduceMotion = reduce;
        startOnboarded();
        drive::click(button(QStringLiteral("modeToggle")));
        ASSERT_TRUE(content()->office());
        EXPECT_EQ(content()->office()->room()->clock()->reduceMotion(), reduce);

        drive::click(button(QStringLiteral("buildButton")));
        QDialog *workshop = openSheet(QStringLiteral("architectEditorSheet"));
        // The office and the workshop have rooms of their own, so the workshop's is checked too,
        // and then each piece of furniture in it: one sprite on another clock would go on moving
        // alone.
        EXPECT_EQ(need<RoomView>(workshop, QStringLiteral("isometricView"))->clock()->reduceMotion(), reduce);
        for (FurnitureSprite *piece : needAll<FurnitureSprite>(workshop, {}))
            EXPECT_EQ(piece->clock()->reduceMotion(), reduce);
        // Ends the round with the workshop still open, so closing the window over an open sheet is
        // exercised as well. The next round then starts without it.
        TearDown();
    }
}

TEST_F(Shell, SearchOpensAFreshCommandCentreAtSearchEveryTime)
{
    startOnboarded();
    drive::click(button(QStringLiteral("modeToggle"))); // in the living office
    // value(0) on an empty list gives null, so on the first press there is nothing that has to
    // have left. On the second press `before` is the centre the first one made, and that one must
    // be out of the window.
    QPointer<QWidget> before = every(window.get(), QStringLiteral("commandCentre")).value(0); // none in the office
    for (int press = 0; press < 2; ++press) {
        drive::click(button(QStringLiteral("searchButton")));
        EXPECT_TRUE(content()->management());
        // The one before has left the window (it is freed a moment later).
        EXPECT_TRUE(!before || !window->isAncestorOf(before)) << "press " << press;
        // Kept as a guarded pointer too. If the old centre has been freed by now it compares as
        // null, so a new centre that happens to get the same address isn't taken for the old one.
        const QPointer<QWidget> was = before;
        before = find(QStringLiteral("commandCentre"));
        ASSERT_TRUE(before);
        EXPECT_NE(before, was) << "press " << press;
        EXPECT_EQ(need<QLabel>(before, QStringLiteral("commandCentreSection"))->text(), QStringLiteral("Pesquisa"));
    }
}

TEST_F(Shell, HeaderButtonsOpenTheirSheetsOnce)
{
    startOnboarded();
    struct Case {
        const char *button;
        const char *sheet;
        QString kind;
        // The default fits three of the four sheets. The campus names its button "close", so its
        // row gives that itself.
        const char *close = "closeButton";
    };
    for (const Case &c : {Case{"buildButton", "architectEditorSheet", ArchitectViews::editorSheet},
                         Case{"teamButton", "teamSheet", ScreenTable::team},
                         Case{"chatButton", "chatSheet", ArchitectViews::chatSheet},
                         Case{"spaceButton", "campusSheet", ScreenTable::campus, "close"}}) {
        drive::click(button(QString::fromLatin1(c.button)));
        QDialog *open = openSheet(QString::fromLatin1(c.sheet));
        EXPECT_TRUE(open->isModal()) << c.sheet;
        EXPECT_TRUE(content()->presents(c.kind)) << c.sheet;
        content()->present(c.kind); // asked again while open: still one
        drive::settle();
        // Counts dialogs of every name, not only this one. It therefore also fails if a sheet from
        // an earlier row is still in the window.
        EXPECT_EQ(every<QDialog>(window.get()).size(), 1) << c.sheet;
        drive::click(need<QPushButton>(open, QString::fromLatin1(c.close)));
        EXPECT_FALSE(isOpen(QString::fromLatin1(c.sheet))) << c.sheet;
        EXPECT_FALSE(content()->presents(c.kind)) << c.sheet;
    }
}

TEST_F(Shell, ClosingTheCampusReturnsToTheCommandCentreAtToday)
{
    startOnboarded();
    // Search and then the office move the window away from both things checked at the end.
    // Otherwise it would already be in the command centre at today, and closing the campus would
    // prove nothing.
    drive::click(button(QStringLiteral("searchButton")));
    drive::click(button(QStringLiteral("modeToggle")));
    ASSERT_FALSE(content()->management());
    drive::click(button(QStringLiteral("spaceButton")));
    QDialog *campus = openSheet(QStringLiteral("campusSheet"));
    drive::key(campus, Qt::Key_Escape);
    EXPECT_FALSE(isOpen(QStringLiteral("campusSheet")));
    EXPECT_TRUE(content()->management());
    EXPECT_EQ(content()->dashboardStart(), SectionId::today);
    EXPECT_EQ(need<QLabel>(find(QStringLiteral("commandCentre")), QStringLiteral("commandCentreSection"))->text(),
              QStringLiteral("Hoje"));
}

TEST_F(Shell, ChangingTheActiveSpaceReturnsToTheCommandCentreAtToday)
{
    startOnboarded();
    // The "&" is there for the button: Qt takes a single one in a button's text as the mark of a
    // shortcut letter, so the text must double it. The accessible name isn't read that way and
    // keeps the name as it is.
    CampusSpace shop = Campus::starter(QStringLiteral("Loja & Co"), QString(), QStringLiteral("shippingbox"));
    committed(*store, [&](World &w) { w.spaces->append(shop); });
    drive::click(button(QStringLiteral("searchButton")));
    drive::click(button(QStringLiteral("modeToggle")));

    opened(*store, shop.id);
    drive::settle();
    EXPECT_TRUE(content()->management());
    EXPECT_EQ(content()->dashboardStart(), SectionId::today);
    QPushButton *space = button(QStringLiteral("spaceButton"));
    EXPECT_EQ(space->accessibleName(), QStringLiteral("Loja & Co"));
    EXPECT_EQ(space->text(), QStringLiteral("Loja && Co"));
}

// Another space's command centre is made over turns of its own, the window
// answering between them: at every turn it shows one whole command centre,
// laid out in its place, under a header that names the space it shows.
TEST_F(Shell, AnotherSpacesCommandCentreTakesTheShownOnesPlaceWhole)
{
    const CampusSpace shop = startOnboardedWithShop();
    const QPointer<DashboardView> before = find<DashboardView>(QStringLiteral("commandCentre"));
    // Taken before the change: the new centre has to fill exactly the rectangle the old one had,
    // from the first turn it is seen.
    const QRect place = before->geometry();
    QStringList faults;
    bool madeMeanwhile = false;
    QTimer everyTurn;
    // A timer of zero fires once per turn of the event loop, after the events already waiting.
    // That lets the checks see the states in between, which are over by the time settle() returns.
    everyTurn.setInterval(0);
    QObject::connect(&everyTurn, &QTimer::timeout, [&] {
        QList<DashboardView *> shown, unseen;
        // Finds the hidden ones as well, so a centre still being made shows up in `unseen` as soon
        // as it belongs to the window.
        for (DashboardView *centre : window->findChildren<DashboardView *>())
            (centre->isVisible() ? shown : unseen).append(centre);
        // With none or two shown there is no single centre to compare with the header, so the turn
        // is noted as a fault and the other checks are left out.
        if (shown.size() != 1) {
            faults << QStringLiteral("%1 command centres shown").arg(shown.size());
            return;
        }
        DashboardView *centre = shown.first();
        const QString names = need<QLabel>(centre, QStringLiteral("commandCentreSpace"))->text();
        if (names != button(QStringLiteral("spaceButton"))->accessibleName())
            faults << QStringLiteral("the header names another space than ") + names;
        if (centre->geometry() != place)
            faults << QStringLiteral("shown out of its place");
        // Proves that some turn really fell in the middle: the old centre still shown, the new one
        // already there unseen. If the change were made in a single turn, the checks above would
        // pass without having watched anything.
        if (centre == before && !unseen.isEmpty())
            madeMeanwhile = true;
    });
    everyTurn.start();
    opened(*store, shop.id);
    drive::settle();
    everyTurn.stop();
    EXPECT_EQ(faults, QStringList());
    EXPECT_TRUE(madeMeanwhile);
    EXPECT_EQ(find<QLabel>(QStringLiteral("commandCentreSpace"))->text(), QStringLiteral("Loja"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("commandCentreSection"))->text(), QStringLiteral("Hoje"));
}

// Meanwhile the command centre still shown takes no click or key: it would
// act on the world it no longer shows.
TEST_F(Shell, TheCommandCentreBeingReplacedTakesNoInput)
{
    const CampusSpace shop = startOnboardedWithShop();
    const QPointer<DashboardView> before = find<DashboardView>(QStringLiteral("commandCentre"));
    bool pressed = false;
    QStringList sectionsShown;
    QTimer everyTurn;
    everyTurn.setInterval(0);
    QObject::connect(&everyTurn, &QTimer::timeout, [&] {
        if (!before || !before->isVisible())
            return;
        // The timer works in three stages: it waits until a second centre exists, presses once in
        // the old one, and on later turns notes which section the old one shows. Reading it a turn
        // later gives the input time to act.
        if (pressed) {
            sectionsShown << need<QLabel>(before, QStringLiteral("commandCentreSection"))->text();
            return;
        }
        const auto centres = window->findChildren<DashboardView *>();
        if (std::none_of(centres.begin(), centres.end(), [&](DashboardView *c) { return c != before; }))
            return;
        // Set before the input is sent, so that a turn run from inside the press can't press a
        // second time.
        pressed = true;
        QWidget *tasks = need<QWidget>(before, QStringLiteral("section:Tarefas"));
        drive::press(tasks);
        tasks->setFocus();
        // Sent straight to the section's button, past the window's own choice of where keys go.
        // Both the click and the key have to be refused by the centre being replaced.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(tasks, &enter);
    });
    everyTurn.start();
    opened(*store, shop.id);
    drive::settle();
    everyTurn.stop();
    // Without this the list below would also be empty when nothing had been pressed, and the test
    // would pass for the wrong reason.
    ASSERT_TRUE(pressed);
    EXPECT_EQ(sectionsShown.filter(QStringLiteral("Tarefas")), QStringList());
    EXPECT_EQ(find<QLabel>(QStringLiteral("commandCentreSection"))->text(), QStringLiteral("Hoje"));
}

TEST_F(Shell, AClickedCharacterOpensItsPersonPanelUntilClosed)
{
    startOnboarded();
    // Does by name what a click on the character does, so the test doesn't depend on where the
    // figure stands in the room.
    content()->interact(QStringLiteral("Recursos Humanos"));
    drive::settle();
    QDialog *panel = openSheet(QStringLiteral("personSheet"));
    EXPECT_EQ(content()->selected(), std::optional<QString>(QStringLiteral("Recursos Humanos")));
    panel->close();
    drive::settle();
    // The panel and the selection go together: closing the one has to clear the other.
    EXPECT_FALSE(content()->selected());
    EXPECT_FALSE(isOpen(QStringLiteral("personSheet")));
}

TEST_F(Shell, QuickCaptureSavesARequestAsTypedIntoTheActiveInbox)
{
    startOnboarded();
    QAction *capture = window->quickCaptureAction();
    EXPECT_EQ(capture->text(), QStringLiteral("Captura rápida"));
    EXPECT_EQ(capture->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+K")));
    ASSERT_EQ(window->menuBar()->actions().size(), 1);
    EXPECT_EQ(window->menuBar()->actions().first()->text(), QStringLiteral("Trabalho"));

    capture->trigger();
    drive::settle();
    QDialog *sheetOpen = openSheet(QStringLiteral("quickCaptureSheet"));
    capture->trigger(); // while open: nothing more
    drive::settle();
    EXPECT_EQ(needAll<QDialog>(window.get(), QStringLiteral("quickCaptureSheet")).size(), 1);

    EXPECT_EQ(need<QLabel>(sheetOpen, QStringLiteral("captureCaption"))->text(),
              QStringLiteral("Vai para a Caixa de entrada de Gabinete pessoal"));
    auto *title = need<QLineEdit>(sheetOpen, QStringLiteral("titleField"));
    auto *save = need<QPushButton>(sheetOpen, QStringLiteral("saveButton"));
    EXPECT_FALSE(save->isEnabled());
    // Blanks alone don't make a title. They stay in the field though, and the next words are typed
    // after them: "   " and "Ideia " are saved as "   Ideia ", not trimmed as the name in the
    // welcome is.
    drive::type(title, QStringLiteral("   "));
    EXPECT_FALSE(save->isEnabled());
    drive::type(title, QStringLiteral("Ideia "));
    EXPECT_TRUE(save->isEnabled());
    drive::type(need<QPlainTextEdit>(sheetOpen, QStringLiteral("detailField")), QStringLiteral("Com\ndetalhe"));
    drive::click(save);

    EXPECT_FALSE(isOpen(QStringLiteral("quickCaptureSheet")));
    // A copy of the list, not a view of it, so its size still stands for the moment after the save
    // when the cancelled request is checked at the end.
    const QList<WorkInbox> inbox = store->world().workspace().inbox;
    ASSERT_FALSE(inbox.isEmpty());
    EXPECT_EQ(inbox.last().title, QStringLiteral("   Ideia "));
    EXPECT_EQ(inbox.last().detail, QStringLiteral("Com\ndetalhe"));
    EXPECT_FALSE(inbox.last().processed);

    // Cancelling drops what was typed; the next opening starts empty.
    capture->trigger();
    drive::settle();
    sheetOpen = openSheet(QStringLiteral("quickCaptureSheet"));
    EXPECT_TRUE(need<QLineEdit>(sheetOpen, QStringLiteral("titleField"))->text().isEmpty());
    drive::type(need<QLineEdit>(sheetOpen, QStringLiteral("titleField")), QStringLiteral("Outra"));
    drive::click(need<QPushButton>(sheetOpen, QStringLiteral("cancelButton")));
    EXPECT_FALSE(isOpen(QStringLiteral("quickCaptureSheet")));
    EXPECT_EQ(store->world().workspace().inbox.size(), inbox.size());
}

TEST_F(Shell, ReturnInAFieldPressesNoButtonAndClosesOnlyASheetWithNothingToConfirm)
{
    start(dir.path());
    QDialog *welcome = openSheet(QStringLiteral("welcomeSheet"));
    // The "\n" at the end is the Return key pressed in the field. The same is done below in the
    // capture and in the campus.
    drive::type(need<QLineEdit>(welcome, QStringLiteral("nameField")), QStringLiteral("Ana\n"));
    EXPECT_TRUE(openSheet(QStringLiteral("welcomeSheet")));
    EXPECT_NE(store->world().onboardingComplete, std::optional<bool>(true));
    // The welcome refuses Escape and close(), so the commit is what clears it away before the
    // other sheets are tried.
    committed(*store, [](World &w) { w.onboardingComplete = true; });
    drive::settle();
    ASSERT_FALSE(isOpen(QStringLiteral("welcomeSheet")));

    window->quickCaptureAction()->trigger();
    drive::settle();
    QDialog *capture = openSheet(QStringLiteral("quickCaptureSheet"));
    const qsizetype requests = store->world().workspace().inbox.size();
    drive::type(need<QLineEdit>(capture, QStringLiteral("titleField")), QStringLiteral("Ideia\n"));
    EXPECT_TRUE(openSheet(QStringLiteral("quickCaptureSheet")));
    EXPECT_EQ(store->world().workspace().inbox.size(), requests);
    capture->reject();
    drive::settle();

    drive::click(button(QStringLiteral("spaceButton")));
    QDialog *campus = openSheet(QStringLiteral("campusSheet"));
    drive::type(need<QLineEdit>(campus, QStringLiteral("spacePurposeField")), QStringLiteral("Vendas\n"));
    EXPECT_TRUE(openSheet(QStringLiteral("campusSheet")));
    EXPECT_EQ(store->world().spaces->size(), 1);
    campus->reject();
    drive::settle();

    drive::click(button(QStringLiteral("chatButton")));
    QDialog *chat = openSheet(QStringLiteral("chatSheet"));
    // The chat is the sheet with nothing to confirm, so here Return may close it. The three before
    // had a button that would have saved or created something.
    drive::key(chat, Qt::Key_Return);
    EXPECT_FALSE(isOpen(QStringLiteral("chatSheet")));
}

TEST_F(Shell, AnOpenAlertShowsTheNextErrorAsTyped)
{
    startOnboarded();
    store->setError(QString());
    drive::settle();
    // This first error only opens the alert. The second has to be taken up by the same box, which
    // is why the pointers are compared below instead of the text alone.
    auto *alert = find<QMessageBox>(QStringLiteral("errorAlert"));
    ASSERT_TRUE(alert && alert->isVisible());

    store->setError(QStringLiteral("O cliente <b>Ana</b> & Filhos já existe."));
    drive::settle();
    ASSERT_EQ(find<QMessageBox>(QStringLiteral("errorAlert")), alert);
    // The object name Qt itself gives the label inside a message box. The label is read directly,
    // because the format decides whether "<b>" is shown as typed or turned into bold.
    auto *info = need<QLabel>(alert, QStringLiteral("qt_msgbox_informativelabel"));
    EXPECT_EQ(info->textFormat(), Qt::PlainText);
    EXPECT_EQ(info->text(), QStringLiteral("O cliente <b>Ana</b> & Filhos já existe."));
}

// From the header's "Pesquisa", as testers go: the keyboard goes from the
// field to the results, in order, and Return opens the record under it.
TEST_F(Shell, TheSearchResultsAreTheNextStopsAfterTheFieldAndReturnOpensOne)
{
    startOnboarded();
    // Both titles contain "azul", so both are found, and the results must follow the order of the
    // tasks in the space: "Orçamento" first, then "Catálogo".
    WorkTask first(QStringLiteral("Orçamento azul")), second(QStringLiteral("Catálogo azul"));
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) { d.tasks = {first, second}; }));
    // Keyboard focus belongs to the active window, and focusWidget() below would have nothing to
    // report without one.
    drive::activate(window.get());
    drive::click(button(QStringLiteral("searchButton")));
    auto *field = find<QLineEdit>(QStringLiteral("searchField"));
    field->setFocus(Qt::TabFocusReason);
    drive::type(field, QStringLiteral("azul"));
    drive::key(field, Qt::Key_Tab);
    auto *hit = qobject_cast<QPushButton *>(QApplication::focusWidget());
    ASSERT_TRUE(hit && hit->objectName() == QStringLiteral("searchHit"))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("nothing"));
    EXPECT_EQ(hit->accessibleName(), QStringLiteral("Tarefa · Orçamento azul"));
    drive::key(hit, Qt::Key_Tab);
    hit = qobject_cast<QPushButton *>(QApplication::focusWidget());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->accessibleName(), QStringLiteral("Tarefa · Catálogo azul"));

    drive::key(hit, Qt::Key_Return);
    auto *editor = needShown<WorkspaceEditor>(window.get(), QStringLiteral("workspaceEditor"));
    // Compared by id with the second task. An editor that opened for the first result, whatever
    // had the focus, would fail here.
    EXPECT_EQ(editor->model().record().id(), second.id);
}

// A restore runs while the window goes on answering, and its status line
// says how far it is until the restored world shows.
TEST_F(Shell, TheStatusLineFollowsARestoreUnderWay)
{
    startOnboarded();
    const QString copy = dir.path() + QStringLiteral("/copia.json");
    store->exportWorld(copy);
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Made after the copy was exported, so the copy has no user name. That the name is absent at
    // the end shows the restored world replaced this one.
    ASSERT_TRUE(committed(*store, [](World &w) { w.userName = QStringLiteral("Depois"); }));
    // Stands in for a slow file: the restore stays at its reading step until send() hands over the
    // bytes, which leaves time to look at the status line and use the window.
    const PipedCopy piped(dir.path());
    store->restoreWorld(piped.path);
    drive::settle();
    EXPECT_EQ(status(), QStringLiteral("A repor a cópia do campus: a ler o ficheiro…"));
    // The window still answers: a section opens meanwhile.
    drive::click(button(QStringLiteral("searchButton")));
    EXPECT_TRUE(find<QLineEdit>(QStringLiteral("searchField"))->isVisible());

    piped.send(bytes);
    drive::until([&] { return !store->restoring(); }, 30000, "the restore to end");
    drive::settle();
    EXPECT_EQ(status(), QStringLiteral("Dados de trabalho locais · equipa independente"));
    EXPECT_FALSE(store->world().userName);
    EXPECT_FALSE(store->error());
}

// Changes waiting for their write show in the status line, whatever made
// them; the line goes back to what it said once they are written.
TEST_F(Shell, TheStatusLineSaysChangesAreBeingSaved)
{
    startOnboarded();
    const QString standing = status();
    {
        DatabaseLock lock(dir.path());
        ASSERT_TRUE(lock.held());
        // The commit answers yes while the lock still holds: the world has changed, and the write
        // is what waits. This is the state the line has to tell about.
        ASSERT_TRUE(store->commit([](World &w) { w.userName = QStringLiteral("Rui"); }));
        // Once the change has waited a frame.
        drive::until([&] { return status() == QStringLiteral("A guardar…"); }, 5000, "the status line to say so");
        // In the office too.
        button(QStringLiteral("modeToggle"))->click();
        QCoreApplication::processEvents();
        ASSERT_FALSE(content()->management());
        EXPECT_EQ(status(), QStringLiteral("A guardar…"));
    }
    drive::settle();
    EXPECT_EQ(store->world().userName, QStringLiteral("Rui"));
    // The window is still in the office, so the line first goes back to the office's own notice.
    // The text kept at the start returns only with the command centre.
    EXPECT_EQ(status(), content()->life().notice());
    drive::click(button(QStringLiteral("modeToggle")));
    EXPECT_EQ(status(), standing);
}

// A change written before it has waited a frame leaves the status line as
// it was: it does not flash "A guardar…" (and move) twice per change.
TEST_F(Shell, TheStatusLineStaysAsItWasForAChangeWrittenWithinAFrame)
{
    startOnboarded();
    const QString standing = status();
    // However slow the machine, the write takes less than this.
    const SavingGrace grace(std::chrono::minutes(1));
    ASSERT_TRUE(store->commit([](World &w) { w.userName = QStringLiteral("Rui"); }));
    // The first sample is taken before any event runs, and one more after each wake-up until the
    // write is done. A brief "A guardar…" would be caught in the list even if the line were right
    // again at the end.
    QStringList seen{status()};
    while (store->saving()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        seen << status();
    }
    drive::settle();
    EXPECT_EQ(seen.filter(QStringLiteral("A guardar")), QStringList()) << seen.join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(store->world().userName, QStringLiteral("Rui"));
    EXPECT_EQ(status(), standing);
}

namespace {
// How many times assistive tools were told `text` in `window`.
int told(const QWidget *window, const QString &text)
{
    return int(Kit::allAnnounced(window).count(text));
}
} // namespace

// Each message of the status line is said where the keyboard is as it comes,
// once: a redraw that shows it again says nothing, the same message given by
// a second action is said again, and the office's notices are said too. The
// control the user is on keeps its own words.
TEST_F(Shell, EachStatusMessageIsHeardWhereTheKeyboardIs)
{
    startOnboarded();
    drive::activate(window.get());
    // A key pressed: what was said before (by the tests before) is left.
    drive::key(window.get(), Qt::Key_Shift);
    QPushButton *search = button(QStringLiteral("searchButton"));
    search->setFocus(Qt::TabFocusReason);
    // The button's own description, kept to be compared later: announcing a message must not leave
    // its words on the control that had the focus.
    const QString own = QAccessible::queryAccessibleInterface(search)->text(QAccessible::Description);
    const QString saved = QStringLiteral("Tabela guardada.");
    store->setMessage(saved);
    drive::settle();
    EXPECT_EQ(drive::heard(), saved);
    EXPECT_EQ(told(window.get(), saved), 1);

    // The user moves on; the window is drawn again with the same message.
    drive::key(search, Qt::Key_Backtab);
    ASSERT_TRUE(QApplication::focusWidget());
    // A change that has nothing to do with the message but makes the window draw itself again. The
    // count has to stay at 1, and it goes to 2 only when the same text is set a second time.
    ASSERT_TRUE(committed(*store, [](World &w) { w.userName = QStringLiteral("Rui"); }));
    drive::settle();
    EXPECT_EQ(status(), saved);
    EXPECT_EQ(told(window.get(), saved), 1) << "said again by a redraw";
    EXPECT_EQ(QAccessible::queryAccessibleInterface(search)->text(QAccessible::Description), own);

    store->setMessage(saved);
    drive::settle();
    EXPECT_EQ(told(window.get(), saved), 2) << "the second table saved";

    // In the office, what the office says.
    QPushButton *toggle = button(QStringLiteral("modeToggle"));
    toggle->setFocus(Qt::TabFocusReason);
    drive::key(toggle, Qt::Key_Return);
    ASSERT_FALSE(content()->management());
    // Gives the office a new notice of its own. It must be both heard and shown, so the two are
    // compared with the same source.
    content()->life().meeting(store->world());
    drive::settle();
    EXPECT_EQ(drive::heard(), content()->life().notice());
    EXPECT_EQ(status(), content()->life().notice());
}

// A restore says that it started (each step as it comes) and that it ended.
TEST_F(Shell, ARestoreIsHeardFromStartToEnd)
{
    startOnboarded();
    const QString copy = dir.path() + QStringLiteral("/copia.json");
    store->exportWorld(copy);
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    drive::activate(window.get());
    // The focus is put on a button because messages are announced where the keyboard is.
    button(QStringLiteral("searchButton"))->setFocus(Qt::TabFocusReason);
    const PipedCopy piped(dir.path());
    store->restoreWorld(piped.path);
    drive::settle();
    // Heard while no byte of the copy has been sent, so this is the start being told and not
    // something said after the end.
    EXPECT_EQ(drive::heard(), QStringLiteral("A repor a cópia do campus: a ler o ficheiro…"));
    piped.send(bytes);
    drive::until([&] { return !store->restoring(); }, 30000, "the restore to end");
    drive::settle();
    EXPECT_EQ(drive::heard(), QStringLiteral("Cópia do campus reposta."));
}
