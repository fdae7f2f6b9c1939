// The shell's table as every subsystem fills it: each command-centre
// section gets its screen, each sheet the shell opens exists, and the
// connections hub opens every connector's own panel and hands the calendar
// and AI cards over to the command centre that holds it.
#include "testing.h"
#include "drive.h"
#include "store_fixtures.h"

#include "agents/services/runner.h"
#include "agents/views/agents_screens.h"
#include "app/views/screen_table.h"
#include "architect/views/architect_screens.h"
#include "calendar/services/bridge.h"
#include "calendar/views/calendar_view.h"
#include "calendar/views/reminder_settings.h"
#include "connections/views/connections_view.h"
#include "connections/views/orders_view.h"
#include "shopify/views/shopify_view.h"
#include "dashboard/views/dashboard_view.h"
#include "library/views/documents_view.h"
#include "mail/views/mail_view.h"
#include "moloni/views/moloni_view.h"
#include "platform/memory_calendar_store.h"
#include "world/store.h"
#include "writes.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

namespace {

// Members are built in the order they are declared and destroyed in reverse: the folder and clock
// stand before the store that takes them, and the calendar store and clock before the bridge built
// on both.
struct Table : ::testing::Test {
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 12, 13, 10)};
    std::unique_ptr<Store> store;
    AgentRunner runner;
    MemoryCalendarStore calendars;
    CalendarBridge calendar{calendars, clock};
    ScreenRegistry screens;
    std::unique_ptr<DashboardView> centre;
    int chats = 0;

    void SetUp() override
    {
        // Made here rather than at its declaration, so that the ASSERT below can stop a test whose
        // store did not open before its body runs.
        store = std::make_unique<Store>(Store::Options{dir.path(), &clock});
        drive::follow(*store);
        ASSERT_FALSE(store->error());
        ScreenTable::registerAll(screens);
    }
    void TearDown() override
    {
        // The view goes first, and the turn after it runs while the store, runner and registry are
        // still alive, so work left over from closing the view has them to use.
        centre.reset();
        drive::settle();
    }
    // Builds a command centre straight on `section`, without the main window. The callback stands
    // in for opening the AI chat: it counts the requests, and the tests read the count from
    // `chats`.
    void open(SectionId section)
    {
        centre = std::make_unique<DashboardView>(Services{*store, clock, runner, calendar}, screens,
                                                 [this] { ++chats; }, section);
        centre->resize(1180, 1500);
        centre->show();
        drive::settle();
    }
    QPushButton *button(const QString &name, Here at = {}) const
    {
        return need<QPushButton>(centre, name, at);
    }
};

// Each instance has the same plain signature, so the cases below can keep one per panel type as a
// function pointer beside the card's name.
template <class Panel>
bool holds(const QWidget *sheet)
{
    return !every<Panel>(sheet).isEmpty();
}

} // namespace

TEST_F(Table, EverySectionHasItsScreenAndEverySheetTheShellOpensExists)
{
    // A section added to or taken from registerAll needs this number changed with it.
    ASSERT_EQ(screens.sections().size(), 14);
    // Checks that a maker is set without calling it; no screen is built here.
    for (const SectionEntry &s : screens.sections())
        EXPECT_TRUE(s.make) << Sections::title(s.id).toStdString();
    for (const QString &id : {ScreenTable::campus, ScreenTable::team, ScreenTable::person, ArchitectViews::editorSheet,
                              ArchitectViews::chatSheet, AgentsViews::peopleSheet}) {
        const SheetEntry *sheet = screens.sheet(id);
        // Fatal, because the next line reads through the pointer.
        ASSERT_TRUE(sheet) << id.toStdString();
        EXPECT_TRUE(sheet->make) << id.toStdString();
    }
}

TEST_F(Table, TheHubOpensEachConnectorsOwnPanelAndHandsOverToItsCommandCentre)
{
    open(SectionId::connections);
    auto *hub = need<ConnectionsView>(centre, QString());

    const struct {
        const char *card;
        bool (*shows)(const QWidget *);
    } cases[] = {
        {"cardMailButton", holds<MailView>},        {"cardMoloniButton", holds<MoloniView>},
        {"cardShopifyButton", holds<ShopifyView>},  {"cardOrdersButton", holds<OrdersView>},
        {"cardFilesButton", holds<DocumentsView>},  {"cardRemindersButton", holds<ReminderSettings>},
    };
    for (const auto &c : cases) {
        drive::click(button(QString::fromLatin1(c.card)));
        ASSERT_TRUE(hub->sheet()) << c.card;
        EXPECT_TRUE(c.shows(hub->sheet())) << c.card;
        // Each round closes its sheet and sees it gone, so the next card cannot pass on the panel
        // an earlier one left open.
        drive::click(need<QPushButton>(hub->sheet(), QStringLiteral("connectionSheetClose")));
        EXPECT_FALSE(hub->sheet()) << c.card;
    }

    // This card opens no panel of its own: it runs the callback given in open(), taking the count
    // from 0 to 1.
    drive::click(button(QStringLiteral("cardOpenAIButton")));
    EXPECT_EQ(chats, 1);

    // The calendar card opens the agenda with its settings shown.
    drive::click(button(QStringLiteral("cardCalendarButton")));
    drive::settle();
    EXPECT_EQ(centre->section(), SectionId::agenda);
    EXPECT_TRUE(centre->calendarSetup());
    EXPECT_TRUE(need<CalendarView>(centre, QString()));
}

// A connector's form, opened from its card by the keyboard, has the keyboard
// in its first field, where typing goes (past the help link before it), not
// on the sheet's "Fechar" above the form.
TEST_F(Table, AConnectorsFormOpensWithTheKeyboardInItsFirstField)
{
    open(SectionId::connections);
    auto *hub = need<ConnectionsView>(centre, QString());
    // Keyboard focus belongs to the active window, so the window is activated before the first key
    // and again after each sheet closes.
    drive::activate(centre.get());
    const std::pair<const char *, const char *> cases[] = {
        {"cardMailButton", "mailHost"}, {"cardMoloniButton", "moloniClientID"}, {"cardShopifyButton", "shopifyShop"}};
    for (const auto &[card, first] : cases) {
        QPushButton *opener = button(QString::fromLatin1(card));
        opener->setFocus(Qt::TabFocusReason);
        // Space presses the button that has the focus, so the sheet opens with no mouse event.
        drive::key(opener, Qt::Key_Space);
        ASSERT_TRUE(hub->sheet()) << card;
        drive::activate(hub->sheet());
        EXPECT_EQ(drive::focusName(), QString::fromLatin1(first)) << card;
        // Sent to the focused field, not to the sheet, so this also shows that Escape closes the
        // form from where the user types.
        drive::key(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(hub->sheet()) << card;
        drive::activate(centre.get());
    }
}

TEST_F(Table, TheAgentsSectionAsksItsCommandCentreForTheChat)
{
    open(SectionId::agents);
    auto *configure = need<QPushButton>(centre, QStringLiteral("agentsConfigureAI"));
    drive::click(configure);
    EXPECT_EQ(chats, 1);
}
