/*
 * Opens the agenda section on a fixed clock, a store in a temporary folder and a calendar store in
 * memory or in folders, then drives it by clicks, keys, drops and the actions of assistive tools.
 * A test usually seeds the workspace, calls open(), acts on widgets found by object name, and
 * reads the result from labels, drawn cell texts, the editor's model or the store. Calendar events
 * come in by a fetch that ends after the screen is shown, so tests wait for it before they look
 * for those events. Widgets are mostly looked up again after a change rather than kept, since the
 * screen may have been built anew.
 */
#include "testing.h"
#include "drive.h"
#include "calendar_fixtures.h"
#include "focus_trail.h"

#include "agents/services/runner.h"
#include "app/views/calendar_access.h"
#include "calendar/services/folder_calendar_store.h"
#include "app/views/screen_table.h"
#include "calendar/services/bridge.h"
#include "calendar/views/calendar_view.h"
#include "calendar/views/day_cells.h"
#include "core/identity.h"
#include "shared/views/workspace_editor.h"
#include "platform/memory_calendar_store.h"
#include "ui/screens.h"
#include "ui/lazy_rows.h"
#include "world/store.h"
#include "writes.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

namespace {

// The agenda section opened as the command centre opens it.
struct Agenda : ::testing::Test, Lookups<QPushButton> {
    // Members are destroyed in reverse order, so this order matters: the store goes before the
    // clock it points to and the folder it was opened on, and the window before the bridge, the
    // runner and the store.
    QTemporaryDir dir;
    // 7 January 2026, 10:00, a Wednesday. It is the agenda's "today", and the dates the tests
    // expect are counted from it.
    FixedClock clock{Days::local(2026, 1, 7, 10)};
    Store store{Store::Options{dir.path(), &clock}};
    drive::Following following{store};
    AgentRunner runner;
    MemoryCalendarStore desktop;
    std::unique_ptr<CalendarBridge> calendar;
    std::unique_ptr<QWidget> window;
    // Set by open() and not owned here: it is made with the window as its parent, so it is good
    // only while that window stands.
    CalendarView *view = nullptr;

    // Shows the screen; unless told not to, waits for its calendars' events.
    void open(CalendarStore &calendars, bool waitForEvents = true)
    {
        // Assigning destroys an earlier bridge. A test that opens the screen twice therefore
        // resets the window first, then the bridge, so that no window outlives the bridge it was
        // given.
        calendar = std::make_unique<CalendarBridge>(calendars, clock);
        Services services{store, store.clock(), runner, *calendar};
        ScreenRegistry registry;
        ScreenTable::registerAll(registry);
        const SectionEntry *section = registry.section(SectionId::agenda);
        // The ASSERT macros need a function that returns void, so open() hands the view over in a
        // member instead of returning it.
        ASSERT_TRUE(section && section->make);
        window = std::make_unique<QWidget>();
        window->resize(1200, 900);
        view = required(qobject_cast<CalendarView *>(section->make(services, window.get())), QStringLiteral("the agenda"));
        // The window is given no layout here, so the view gets its 1200 × 900 by hand.
        view->resize(window->size());
        window->show();
        drive::settle();
        // From here the screen is shown but the fetch may still be running, the state the
        // slow-calendar test needs.
        if (!waitForEvents)
            return;
        ASSERT_TRUE(fixture::fetched(*calendar));
        drive::settle();
    }
    void TearDown() override
    {
        // The window goes while the store, the runner and the bridge still exist, and the turn of
        // events after it runs before they are destroyed.
        window.reset();
        drive::settle();
    }
    // Lookups by name start at the agenda itself, not at the window around it.
    const QObject *lookIn() const override { return view; }
    template <class W = QWidget>
    QList<W *> all(const QString &name) const { return every<W>(view, name); }
    // Row `i` of the chosen day's list, made and brought into view: a list
    // makes no row until it is laid out, a turn of the event loop after it
    // shows.
    QWidget *dayRow(qsizetype i, Here at = {}) const
    {
        QWidget *row = nullptr;
        // The list is looked up afresh at each attempt, since the screen may be built again while
        // this waits; the row is the first non-null one that reveal() returns.
        drive::until([&] { return (row = find<Kit::LazyRows>(QStringLiteral("dayDetailRows"), at)->reveal(i)) != nullptr; },
                     5000, "row " + std::to_string(i) + " of the list \"dayDetailRows\"", at);
        return row;
    }
    // Every line a day cell draws.
    static QStringList drawn(QWidget *cell)
    {
        // One flat list of lines, empty for a widget that is no DayCellButton. Tests compare with
        // whole lines, so a title that was cut or wrapped would not match.
        QStringList out;
        if (auto *day = qobject_cast<DayCellButton *>(cell))
            for (const QStringList &text : day->drawnTexts())
                out << text;
        return out;
    }
    QWidget *cell(QDate day, Here at = {}) const
    {
        // Matched by date, not by position: a month's grid also holds days of the months beside
        // it, such as 3 February in January's.
        for (QWidget *c : all(QStringLiteral("dayCell")))
            if (c->property("day").toDate() == day)
                return c;
        return required<QWidget>(nullptr, QStringLiteral("the dayCell of ") + day.toString(Qt::ISODate), at);
    }
    void addTask(const WorkTask &t)
    {
        updated(store, [&](WorkspaceData &d) { d.tasks.append(t); });
    }
    // The marker tells a choice never made, which has no value, from an empty list, which is what
    // switching the calendars off leaves.
    QList<QString> chosen() const { return store.world().workspace().calendarIDs.value_or(QList<QString>{QStringLiteral("<absent>")}); }
    static void shoot(QWidget *w, const QString &name)
    {
        // Without the variable nothing is grabbed; no expectation rests on the pictures.
        const QByteArray folder = qgetenv("OMBREL_SHOTS");
        if (!folder.isEmpty())
            w->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name));
    }
};

} // namespace

TEST_F(Agenda, OpensOnTheMonthAndNavigatesByMonthWeekAndDay)
{
    open(desktop);
    // Six weeks of seven days: 29 December 2025 to 8 February 2026.
    EXPECT_EQ(all(QStringLiteral("dayCell")).size(), 42);
    EXPECT_EQ(find<QLabel>(QStringLiteral("periodTitle"))->text(), QStringLiteral("janeiro de 2026"));
    // 1 January 2026 is a Thursday and weeks begin on Monday, so the first cell is three days
    // earlier.
    EXPECT_EQ(nth(all(QStringLiteral("dayCell")), 0, QStringLiteral("dayCell"))->property("day").toDate(), QDate(2025, 12, 29));
    EXPECT_TRUE(lacks(QStringLiteral("calendarPanel")));
    drive::click(find(QStringLiteral("linkedCalendars")));
    EXPECT_TRUE(find<QWidget>(QStringLiteral("calendarPanel")));
    drive::click(find(QStringLiteral("linkedCalendars")));
    EXPECT_TRUE(lacks(QStringLiteral("calendarPanel")));

    // A click on a day of the next month selects it without moving the month.
    drive::click(cell(QDate(2026, 2, 3)));
    EXPECT_EQ(find<QLabel>(QStringLiteral("periodTitle"))->text(), QStringLiteral("janeiro de 2026"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("detailsHeading"))->text(), QStringLiteral("terça-feira, 3 de fevereiro de 2026"));
    drive::click(find(QStringLiteral("modeDia")));
    EXPECT_EQ(all(QStringLiteral("dayCell")).size(), 0);
    // The day view opens on the selected 3 February, not on the month that was in view.
    EXPECT_EQ(find<QLabel>(QStringLiteral("periodTitle"))->text(), QStringLiteral("3 de fev. de 2026"));
    drive::click(find(QStringLiteral("modeSemana")));
    EXPECT_EQ(all(QStringLiteral("dayCell")).size(), 7);
    // 3 February is a Tuesday; its week runs from Monday the 2nd to Sunday the 8th.
    EXPECT_EQ(find<QLabel>(QStringLiteral("periodTitle"))->text(), QStringLiteral("2 fev. – 8 fev. 2026"));
    drive::click(find(QStringLiteral("nextPeriod")));
    // In the week view the next period is seven days on, and the selection moves with it, from the
    // 3rd to the 10th.
    EXPECT_EQ(Days::localDate(view->state().selectedDate), QDate(2026, 2, 10));

    drive::click(find(QStringLiteral("modeMês")));
    view->shift(-1); // from 10 February: January
    drive::settle();
    // Today is the fixture clock's day, not the computer's.
    drive::click(find(QStringLiteral("todayButton")));
    EXPECT_EQ(Days::localDate(view->state().selectedDate), QDate(2026, 1, 7));
}

// A folder that takes long to read: the screen answers the user meanwhile
// and shows the events when they arrive.
TEST_F(Agenda, TheScreenAnswersWhileASlowCalendarLoadsAndShowsItsEventsWhenTheyArrive)
{
    desktop.setAuthorized(true);
    desktop.setCalendars({CalendarInfo{QStringLiteral("casa"), QStringLiteral("Casa"), true}});
    desktop.setEvents({fixture::occurrence(QStringLiteral("casa"), QStringLiteral("jantar"), QStringLiteral("Jantar de família"),
                                           Days::local(2026, 1, 9, 20), Days::local(2026, 1, 9, 22))});
    // Has to outlast the opening and the two mode changes below, or loading() would already be
    // false when it is checked.
    desktop.setFetchTime(600);
    // Chosen before the screen opens, so that the first fetch already has a calendar to read.
    updated(store, [](WorkspaceData &d) { d.calendarIDs = QList<QString>{QStringLiteral("casa")}; });
    open(desktop, false);
    // Shown, and the calendars still being read: nothing waited for them.
    ASSERT_TRUE(calendar->loading());

    // While the folder loads, the user moves to the week and back to the
    // month, and every click takes effect at once.
    drive::click(find(QStringLiteral("modeSemana")));
    EXPECT_EQ(all(QStringLiteral("dayCell")).size(), 7);
    drive::click(find(QStringLiteral("modeMês")));
    EXPECT_EQ(all(QStringLiteral("dayCell")).size(), 42);
    // Checked again after the clicks: only if the fetch is still running do they show that the
    // screen answers during it.
    EXPECT_TRUE(calendar->loading());
    // Goes through the cells anew at each call, as the mode changes replace the grid.
    auto dinnerShown = [&] {
        for (QWidget *c : all(QStringLiteral("dayCell")))
            if (drawn(c).contains(QStringLiteral("Jantar de família")))
                return true;
        return false;
    };
    // Without this the last expectation could pass on an event that had been there from the start.
    EXPECT_FALSE(dinnerShown());

    ASSERT_TRUE(fixture::fetched(*calendar));
    drive::settle();
    EXPECT_TRUE(dinnerShown());
}

TEST_F(Agenda, DroppingATaskOpensTheEditorOnAnUnsavedNineToTenBlock)
{
    WorkTask t(QStringLiteral("Relatório"));
    // A due date far from the drop day, so that a drop which moved the deadline would show at the
    // end.
    t.due = Days::local(2026, 1, 30, 18);
    addTask(t);
    open(desktop);
    const int eventsBefore = store.world().workspace().events.size();

    // What a cell receives from a drop: the dragged text and its day.
    view->dropText(Days::local(2026, 1, 2), QStringLiteral("não é um id"));
    // Two refusals: the text before is no drag text, and this one is well formed but its id
    // belongs to no task.
    view->dropText(Days::local(2026, 1, 2), CalendarScreen::dragText(newId()));
    EXPECT_FALSE(view->editor());

    // The 2nd lies five days before the clock's today, and the drop is accepted all the same.
    view->dropText(Days::local(2026, 1, 2), CalendarScreen::dragText(t.id)); // a past day
    drive::settle();
    ASSERT_TRUE(view->editor());
    const WorkEvent *block = view->editor()->model().record().event();
    // event() is null when the editor holds another kind of record, such as the task itself.
    ASSERT_TRUE(block);
    EXPECT_EQ(block->title, QStringLiteral("Relatório"));
    EXPECT_EQ(block->date, Days::local(2026, 1, 2, 9));
    EXPECT_EQ(block->endDate, Days::local(2026, 1, 2, 10));
    // The block refers to the task it was dropped from; the task stays a record of its own.
    EXPECT_EQ(block->taskID, t.id);
    view->editor()->reject();
    drive::settle();
    EXPECT_EQ(store.world().workspace().events.size(), eventsBefore) << "cancelling stores nothing";
    EXPECT_EQ(store.world().workspace().tasks.first().due, t.due);
}

// Without a mouse: a task of the list takes the keyboard, and Return or
// Space on it does what its drop on the chosen day does; to a screen
// reader it is a button named by the task, whose Press does the same.
TEST_F(Agenda, ATaskOfTheListBooksTheChosenDayFromTheKeyboardOrAScreenReader)
{
    WorkTask t(QStringLiteral("Relatório"));
    t.due = Days::local(2026, 1, 30, 18);
    addTask(t);
    open(desktop);
    // A widget has the keyboard focus only in the active window, so hasFocus() below depends on
    // this.
    drive::activate(view);
    // Neither today, the 7th, nor the task's due day, the 30th, so the block's date can come only
    // from the chosen day.
    drive::click(cell(QDate(2026, 1, 20)));
    auto *toggle = find<QAbstractButton>(QStringLiteral("tasksDisclosure"));
    ASSERT_TRUE(toggle);
    toggle->setFocus(Qt::TabFocusReason);
    // Space opens the list of tasks; its row is looked up only after that.
    drive::key(toggle, Qt::Key_Space);
    drive::settle();
    QWidget *row = find<QWidget>(QStringLiteral("taskRow"));
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->focusPolicy() & Qt::TabFocus);
    row->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(row->hasFocus());
    drive::key(row, Qt::Key_Return);
    ASSERT_TRUE(view->editor());
    const WorkEvent *block = view->editor()->model().record().event();
    ASSERT_TRUE(block);
    EXPECT_EQ(block->taskID, t.id);
    EXPECT_EQ(block->date, Days::local(2026, 1, 20, 9));
    EXPECT_EQ(block->endDate, Days::local(2026, 1, 20, 10));
    // Closed before the second half, so that the editor found there is the one opened by the press
    // action.
    view->editor()->reject();
    drive::settle();

    // Another day than before, to tell this booking from the first. The row is then looked up
    // again, as choosing a day may rebuild the list.
    drive::click(cell(QDate(2026, 1, 21)));
    QAccessibleInterface *said = QAccessible::queryAccessibleInterface(find<QWidget>(QStringLiteral("taskRow")));
    ASSERT_TRUE(said);
    EXPECT_EQ(said->role(), QAccessible::Button);
    EXPECT_EQ(said->text(QAccessible::Name), QStringLiteral("Relatório"));
    EXPECT_TRUE(said->state().focusable);
    ASSERT_TRUE(said->actionInterface());
    ASSERT_TRUE(said->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    said->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(view->editor());
    block = view->editor()->model().record().event();
    ASSERT_TRUE(block);
    EXPECT_EQ(block->taskID, t.id);
    EXPECT_EQ(block->date, Days::local(2026, 1, 21, 9));
    view->editor()->reject();
    drive::settle();
}

TEST_F(Agenda, CalendarTogglesRewriteTheSpaceChoiceAndSwitchingOffLeavesAnEmptyList)
{
    desktop.setAuthorized(true);
    desktop.setCalendars({CalendarInfo{QStringLiteral("a"), QStringLiteral("Trabalho"), true},
                          CalendarInfo{QStringLiteral("b"), QStringLiteral("Casa"), true}});
    open(desktop);
    drive::click(find(QStringLiteral("linkedCalendars")));
    // With no calendar chosen there is nothing to switch off.
    EXPECT_FALSE(find(QStringLiteral("calendarsOff"))->isEnabled());
    auto toggle = [&](const QString &id) {
        for (QCheckBox *c : findAll<QCheckBox>(QStringLiteral("calendarToggle")))
            if (c->property("calendarID").toString() == id) {
                c->click();
                drive::settle();
                // Leaves the loop at once: the click may have rebuilt the panel, and the remaining
                // pointers of the list would then be stale.
                return;
            }
        ADD_FAILURE() << "no toggle " << id.toStdString();
    };
    toggle(QStringLiteral("a"));
    toggle(QStringLiteral("b"));
    EXPECT_EQ(chosen(), (QList<QString>{QStringLiteral("a"), QStringLiteral("b")}));
    toggle(QStringLiteral("a"));
    toggle(QStringLiteral("a"));
    // The order is that of choosing: switching "a" off leaves "b", and switching it on again puts
    // it at the end.
    EXPECT_EQ(chosen(), (QList<QString>{QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_TRUE(find<QLabel>(QStringLiteral("consultedAt")));
    drive::click(find(QStringLiteral("calendarsOff")));
    // An empty list, not "<absent>": the choice is kept as made, with nothing in it.
    EXPECT_EQ(chosen(), QList<QString>{});
    EXPECT_FALSE(find(QStringLiteral("calendarsOff"))->isEnabled());
}

// "Autorizar / testar calendários do computador" pressed from the keyboard,
// and "Permitir" in the question that follows: the keyboard comes back to
// the button when the question closes, passing by no control that goes, and
// the same when the answer was given before and no question is asked.
TEST_F(Agenda, AuthorizingLeavesTheKeyboardOnTheButton)
{
    for (const bool asked : {true, false}) {
        SCOPED_TRACE(asked ? "asked" : "answered before");
        // New folders and preferences for each pass, so the permission given in the first does not
        // carry over to the second.
        fixture::CalendarFolders folders;
        folders.calendar(QStringLiteral("trabalho"), QStringLiteral("Trabalho"));
        if (!asked)
            folders.grant();
        FolderCalendarStore desk(folders.root, folders.preferences, calendarAccessPrompt());
        open(desk, false);
        drive::activate(window.get());
        drive::click(find(QStringLiteral("linkedCalendars")));
        // Focused before the trail begins, so that the trail follows only what the key press sets
        // off.
        find(QStringLiteral("authorizeCalendar"))->setFocus(Qt::TabFocusReason);
        FocusTrail trail(window.get());
        drive::key(QApplication::focusWidget(), Qt::Key_Return);
        if (asked) {
            QMessageBox *question = nullptr;
            // The cast gives null while no window is modal or the modal one is no message box, and
            // the wait goes on.
            drive::until([&] { return (question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())); },
                         5000, "the question \"calendarAccessAlert\"");
            drive::activate(question);
            auto *allow = need<QPushButton>(question, QStringLiteral("calendarAccessAllow"));
            allow->setFocus(Qt::TabFocusReason);
            drive::key(allow, Qt::Key_Return);
        }
        // Both are needed: permission can be there while the bridge is still at work, and the
        // agenda may yet be redrawn.
        drive::until([&] { return calendar->authorized() && !calendar->busy(); }, 5000, "the answer");
        // The agenda is drawn again before the window manager hands the
        // window the keyboard back.
        for (int i = 0; i < 4; ++i)
            drive::settle();
        drive::activate(window.get());
        for (int i = 0; i < 4; ++i)
            drive::settle();
        // Makes sure that a widget has the focus before its name is read below.
        drive::until([&] { return QApplication::focusWidget() != nullptr; }, 5000, "the keyboard back in the window");
        for (int i = 0; i < 4; ++i)
            drive::settle();
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("authorizeCalendar"));
        EXPECT_EQ(trail.lost(), QStringList()) << trail.names().join(u' ').toStdString();
        EXPECT_EQ(trail.gone(), QStringList()) << trail.names().join(u' ').toStdString();
        // The store and its folders are local to this pass, so the window and then the bridge must
        // go before the pass ends.
        window.reset();
        calendar.reset();
        drive::settle();
    }
}

TEST_F(Agenda, DetailsMarkOverlapsAndOpenTheStoredAppointment)
{
    WorkEvent a(QStringLiteral("Cliente"), Days::local(2026, 1, 7, 10));
    a.endDate = Days::local(2026, 1, 7, 11);
    WorkEvent b(QStringLiteral("Equipa"), Days::local(2026, 1, 7, 10, 30));
    b.endDate = Days::local(2026, 1, 7, 11, 30);
    WorkEvent c(QStringLiteral("Almoço"), Days::local(2026, 1, 7, 11, 30));
    c.endDate = Days::local(2026, 1, 7, 12, 30);
    updated(store, [&](WorkspaceData &d) { d.events = {a, b, c}; });
    open(desktop);
    // "Cliente" (10:00 to 11:00) and "Equipa" (10:30 to 11:30) share half an hour. "Almoço" starts
    // at 11:30, just as "Equipa" ends, and touching is no overlap, so two rows are marked and not
    // three.
    EXPECT_EQ(all(QStringLiteral("overlapWarning")).size(), 2);
    // A month's cell shows two items and counts the third.
    EXPECT_TRUE(drawn(cell(QDate(2026, 1, 7))).contains(QStringLiteral("+1")));
    drive::click(nth(all<QPushButton>(QStringLiteral("openItem")), 0, QStringLiteral("openItem")));
    ASSERT_TRUE(view->editor());
    // Rows go by start time, so the first button opens the 10:00 event.
    EXPECT_EQ(view->editor()->model().record().id(), a.id);
}

// A reader moving through the chosen day's rows hears each "Abrir" with
// the row it opens, in the day and under the week alike.
TEST_F(Agenda, EachRowsOpenButtonIsHeardWithItsRow)
{
    WorkTask t(QStringLiteral("Proposta"));
    addTask(t);
    WorkEvent a(QStringLiteral("Cliente"), Days::local(2026, 1, 7, 10));
    a.endDate = Days::local(2026, 1, 7, 11);
    // Only this event is tied to the task, so only its row is heard as a work block with the
    // task's title; the other is heard as a local event.
    a.taskID = t.id;
    WorkEvent b(QStringLiteral("Equipa"), Days::local(2026, 1, 7, 10, 30));
    b.endDate = Days::local(2026, 1, 7, 11, 30);
    updated(store, [&](WorkspaceData &d) { d.events = {a, b}; });
    open(desktop);
    for (const QString &mode : {QStringLiteral("Dia"), QStringLiteral("Semana")}) {
        SCOPED_TRACE(mode.toStdString());
        drive::click(find(QStringLiteral("mode") + mode));
        drive::settle();
        QStringList heard;
        for (qsizetype i = 0; i < 2; ++i) {
            QAccessibleInterface *open = QAccessible::queryAccessibleInterface(need<QPushButton>(dayRow(i), QStringLiteral("openItem")));
            // The name is the same on every row, so the description has to tell them apart.
            EXPECT_EQ(open->text(QAccessible::Name), QStringLiteral("Abrir"));
            heard << open->text(QAccessible::Description);
        }
        EXPECT_EQ(heard, (QStringList{QStringLiteral("Cliente, 10:00 – 11:00, Bloco de trabalho, Proposta, Sobreposição de horários"),
                                      QStringLiteral("Equipa, 10:30 – 11:30, Agenda local, Sobreposição de horários")}));
    }
}

// The three views of a calendar folder, written as PNG when OMBREL_SHOTS names a folder.
TEST_F(Agenda, RendersDayWeekAndMonthOfACalendarFolder)
{
    fixture::CalendarFolders folders;
    folders.grant();
    folders.acceptance();
    FolderCalendarStore calendars(folders.root, folders.preferences);
    WorkTask t(QStringLiteral("Preparar proposta"));
    t.due = Days::local(2026, 1, 5, 18);
    addTask(t);
    WorkEvent block(QStringLiteral("Bloco: proposta"), Days::local(2026, 1, 5, 9));
    block.endDate = Days::local(2026, 1, 5, 10);
    block.taskID = t.id;
    updated(store, [&](WorkspaceData &d) {
        d.events.append(block);
        d.calendarIDs = QList<QString>{QStringLiteral("trabalho"), QStringLiteral("feriados"), QStringLiteral("pessoal")};
    });
    // Set before the screen opens, which takes its today from the clock.
    clock.set(Days::local(2026, 1, 5, 8));
    open(calendars);
    view->select(Days::local(2026, 1, 5));
    drive::settle();
    // Counts only the items the cells show, not those summed up as "+n", hence a lower bound
    // rather than an exact number.
    qsizetype items = 0;
    for (DayCellButton *c : needAll<DayCellButton>(view, {}))
        items += c->cell().shown.size();
    EXPECT_GE(items, 20);
    EXPECT_EQ(all<QLabel>(QStringLiteral("overlapWarning")).size(), 0);
    shoot(window.get(), QStringLiteral("calendar-month.png"));
    drive::click(find(QStringLiteral("modeSemana")));
    shoot(window.get(), QStringLiteral("calendar-week.png"));
    drive::click(find(QStringLiteral("modeDia")));
    // The day fetches its own span; the screen is built again when it comes.
    ASSERT_TRUE(fixture::fetched(*calendar));
    drive::settle();
    // The day's rows are made as they come into view: each is brought in
    // until the one with a relation is.
    const qsizetype count = find<Kit::LazyRows>(QStringLiteral("dayDetailRows"))->count();
    // The condition is read again after each row, so the loop stops at the first relation or at
    // the end of the list.
    for (qsizetype i = 0; i < count && all<QLabel>(QStringLiteral("detailRelation")).isEmpty(); ++i)
        dayRow(i);
    EXPECT_EQ(find<QLabel>(QStringLiteral("detailRelation"))->text(), QStringLiteral("Preparar proposta"));
    shoot(window.get(), QStringLiteral("calendar-day.png"));

    // The stand-up moved to 14:00 leaves the 09:00 block alone; moved to
    // 14:00 too, the block meets it there, and both rows say so.
    const auto overlaps = [&] {
        qsizetype n = 0;
        // Each row has to be brought into view to exist at all, so a plain search of the view
        // could miss warnings further down.
        for (qsizetype i = 0; i < find<Kit::LazyRows>(QStringLiteral("dayDetailRows"))->count(); ++i)
            n += every<QLabel>(dayRow(i), QStringLiteral("overlapWarning")).size();
        return n;
    };
    EXPECT_EQ(overlaps(), 0);
    updated(store, [&](WorkspaceData &d) {
        // The last event is the block appended above, the only one this test stores; the folder's
        // events are not in the workspace.
        d.events.last().date = Days::local(2026, 1, 5, 14);
        d.events.last().endDate = Days::local(2026, 1, 5, 15);
    });
    drive::settle();
    // One warning on each of the two rows that meet.
    EXPECT_EQ(overlaps(), 2) << "overlapWarning";
}

// Where the calendars are chosen, the files of the chosen calendars whose
// events are missing are named, each with its reason, in Portuguese; once
// mended and fetched again they are no longer named.
TEST_F(Agenda, TheSettingsNameEachFileWhoseEventsCannotBeShownAndWhy)
{
    fixture::CalendarFolders folders;
    folders.grant();
    folders.acceptance();
    QFile large(folders.write(QStringLiteral("trabalho"), QStringLiteral("arquivo.ics"), {}));
    // 80 × 1 048 576 bytes, over the 64 MB limit. Resizing gives the file its length without
    // writing any contents.
    ASSERT_TRUE(large.resize(qint64(80) << 20));
    folders.write(QStringLiteral("trabalho"), QStringLiteral("pagina.ics"), "<html>Não encontrado</html>");
    FolderCalendarStore calendars(folders.root, folders.preferences);
    ASSERT_TRUE(updated(store, [&](WorkspaceData &d) { d.calendarIDs = QList<QString>{QStringLiteral("trabalho")}; }));
    open(calendars);
    // open() has waited for the fetch, so the files have been read by now; their problems are
    // named only in the settings panel.
    EXPECT_TRUE(all<QLabel>(QStringLiteral("calendarFileProblem")).isEmpty()) << "named before the settings open";
    drive::click(find(QStringLiteral("linkedCalendars")));
    EXPECT_EQ(find<QLabel>(QStringLiteral("calendarProblemsHeading"))->text(),
              QStringLiteral("Não foi possível mostrar os eventos destes 2 ficheiros:"));
    EXPECT_EQ(pluck(all<QLabel>(QStringLiteral("calendarFileProblem")), &QLabel::text),
              (QStringList{QStringLiteral("«arquivo.ics» (Trabalho): é demasiado grande (80,0 MB; o máximo é 64 MB)."),
                           QStringLiteral("«pagina.ics» (Trabalho): não é um ficheiro de calendário.")}));
    shoot(window.get(), QStringLiteral("calendar-problems.png"));

    // One file is mended by removing it, the other by giving it a real event, so both ways of
    // clearing a problem are covered.
    QFile::remove(large.fileName());
    folders.write(QStringLiteral("trabalho"), QStringLiteral("pagina.ics"),
                  fixture::ics(fixture::vevent(QStringLiteral("pagina@teste"), {QStringLiteral("SUMMARY:Página"),
                                                                                QStringLiteral("DTSTART:20260108T100000Z")})));
    // Asks for a new fetch, which reads the folder again.
    drive::click(find(QStringLiteral("refreshCalendars")));
    ASSERT_TRUE(fixture::fetched(*calendar));
    drive::settle();
    EXPECT_TRUE(all<QLabel>(QStringLiteral("calendarFileProblem")).isEmpty());
    EXPECT_TRUE(all<QLabel>(QStringLiteral("calendarProblemsHeading")).isEmpty());
}
