// Every switch, disclosure and segmented choice of the program, changed in
// each way a user can change it: the mouse, the keyboard (the control takes
// the focus; Space), QAbstractButton::toggle() and the toggle action of
// assistive tools (a disclosure's press). After each, the value the screen keeps (in the store,
// the view state or the form's draft) has changed, and the control shows it.
// Likewise every text field whose text the program keeps: typed into, and
// set through the editable-text interface a screen reader uses.
#include "testing.h"
#include "drive.h"
#include "calendar_fixtures.h"

#include "agents/services/runner.h"
#include "agents/views/agents_view.h"
#include "agents/views/context_review_sheet.h"
#include "shared/views/people_view.h"
#include "app/views/campus_view.h"
#include "app/views/screen_table.h"
#include "architect/architect_chat.h"
#include "architect/views/architect_chat_sheet.h"
#include "architect/views/architect_editor_sheet.h"
#include "calendar/agenda.h"
#include "calendar/services/bridge.h"
#include "calendar/views/calendar_view.h"
#include "shared/views/event_editor.h"
#include "clients/views/client_editor.h"
#include "clients/views/clients_view.h"
#include "connections/views/orders_view.h"
#include "core/identity.h"
#include "core/product.h"
#include "dashboard/briefing.h"
#include "dashboard/views/dashboard_view.h"
#include "dashboard/views/team_overview_view.h"
#include "shared/views/workspace_editor.h"
#include "finance/book.h"
#include "finance/views/finance_editor.h"
#include "finance/views/finance_view.h"
#include "library/views/documents_view.h"
#include "library/views/knowledge_editor.h"
#include "library/views/knowledge_view.h"
#include "library/views/library_view.h"
#include "office/office_layout.h"
#include "office/office_life.h"
#include "office/views/living_office.h"
#include "platform/memory_calendar_store.h"
#include "platform/memory_preferences.h"
#include "platform/memory_secret_store.h"
#include "platform/qt_http_client.h"
#include "dashboard/views/template_view.h"
#include "tables/table.h"
#include "shared/views/table_editor.h"
#include "tables/views/tables_view.h"
#include "ui/controls.h"
#include "world/campus.h"
#include "world/store.h"
#include "writes.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QButtonGroup>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace {

enum class Way { mouse, keyboard, toggle, assistive };
// The two-state and segmented tests need an even number of ways: each way flips the value once, so
// four of them bring a control back to where it began.
constexpr Way ways[] = {Way::mouse, Way::keyboard, Way::toggle, Way::assistive};

const char *said(Way way)
{
    switch (way) {
    case Way::mouse:
        return "mouse";
    case Way::keyboard:
        return "keyboard";
    case Way::toggle:
        return "toggle()";
    case Way::assistive:
        return "assistive action";
    }
    // Not reached for a named enumerator; it gives the function a value on the path after the
    // switch.
    return "";
}

// Where the mouse presses a button: a check box only answers on its box
// and label, whatever room the layout gave it.
QPoint pressPoint(QAbstractButton *b)
{
    if (qobject_cast<QCheckBox *>(b)) {
        QStyleOptionButton option;
        // initFrom copies the widget's general state, such as its rectangle, font and direction,
        // but not its label. The text is added by hand because the width of the click area depends
        // on it.
        option.initFrom(b);
        option.text = b->text();
        // In a layout that stretches a check box to 900 pixels with a box and label of 120, the
        // middle of the widget would be at 450, well past the label. The centre of the click area
        // stays on it.
        return b->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, b).center();
    }
    return b->rect().center();
}

// Changes `b` the way a user taking `way` does.
void change(QAbstractButton *b, Way way)
{
    switch (way) {
    case Way::mouse:
        drive::pressAt(b, pressPoint(b));
        break;
    case Way::keyboard: {
        // A row of segments is one Tab stop, at its chosen segment; the
        // arrows go on from there to the one beside, and choose it.
        QAbstractButton *stop = b;
        // A segment outside the Tab order is reached through its group: the member that does take
        // Tab focus becomes the starting point. A control that takes it itself, or has no group,
        // keeps stop equal to b.
        if (!(b->focusPolicy() & Qt::TabFocus) && b->group())
            for (QAbstractButton *other : b->group()->buttons())
                if (other->focusPolicy() & Qt::TabFocus)
                    stop = other;
        // Recorded without ending the helper, so the key is still sent and the caller's checks
        // tell what came of it.
        EXPECT_TRUE(stop->focusPolicy() & Qt::TabFocus) << "the keyboard cannot reach it";
        stop->setFocus(Qt::TabFocusReason);
        // The control is its own Tab stop, so Space acts on it directly. This is the path of
        // switches and disclosures.
        if (stop == b) {
            drive::key(b, Qt::Key_Space);
            break;
        }
        // One arrow key is sent, so b has to be next to the stop. The side is read from their x
        // positions, which presumes a common parent: with the stop at 0 and b at 80, the key is
        // Right.
        drive::key(stop, b->x() > stop->x() ? Qt::Key_Right : Qt::Key_Left);
        break;
    }
    case Way::toggle:
        // toggle() emits toggled but not clicked, so a control that stores its value on clicked
        // alone would change on screen and fail the caller's check of the stored value.
        b->toggle();
        break;
    case Way::assistive: {
        QAccessibleInterface *access = QAccessible::queryAccessibleInterface(b);
        // A failed ASSERT returns from change at once, without the settle at the end; the caller
        // then finds the value unchanged and reports that too.
        ASSERT_TRUE(access && access->actionInterface());
        // A disclosure is a button that expands: it is pressed.
        const QString toggle = qobject_cast<Kit::Disclosure *>(b) ? QAccessibleActionInterface::pressAction()
                                                                  : QAccessibleActionInterface::toggleAction();
        // doAction gives no result, so an action the control does not offer would pass in silence.
        // Its name is looked for first.
        ASSERT_TRUE(access->actionInterface()->actionNames().contains(toggle));
        access->actionInterface()->doAction(toggle);
        break;
    }
    }
    // Lets queued work run, such as a screen rebuilt after a store change. Afterwards b may be
    // deleted, so callers look the control up again.
    drive::settle();
}

// What assistive tools read of a two-state control: checkable, and
// checked as shown; a disclosure, a button that expands, expanded as shown.
void expectReadAs(QAbstractButton *b, bool on)
{
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(b);
    ASSERT_TRUE(access);
    if (qobject_cast<Kit::Disclosure *>(b)) {
        // A disclosure is checkable as a widget, and the tests read its isChecked, yet assistive
        // tools must meet it as a plain button that expands.
        EXPECT_EQ(access->role(), QAccessible::Button);
        EXPECT_FALSE(access->state().checkable);
        EXPECT_TRUE(access->state().expandable);
        // The state's flags are one-bit fields of an integer, converted to bool to be compared
        // with on.
        EXPECT_EQ(bool(access->state().expanded), on);
        // Both flags are checked, since a disclosure that reports neither or both would leave a
        // screen reader without its state.
        EXPECT_EQ(bool(access->state().collapsed), !on);
    } else {
        EXPECT_TRUE(access->state().checkable);
        EXPECT_EQ(bool(access->state().checked), on);
    }
    // The name read aloud must be the accessible name set on the button itself, so a control that
    // relies on some other text for its name fails here.
    EXPECT_EQ(access->text(QAccessible::Name), b->accessibleName());
}

// The tests share one seeded world and one set of services, and show one screen at a time in
// screen, which is also where the lookups start. Members are destroyed in reverse order, so those
// that others refer to, such as the folder, the clock and the store, are declared first.
struct EveryControl : ::testing::Test, Lookups<> {
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 3, 10, 10)};
    std::unique_ptr<Store> store;
    AgentRunner runner;
    // Declared before the calendar bridge, which is built on it and has to go first.
    MemoryCalendarStore desktop;
    std::unique_ptr<CalendarBridge> calendar;
    MemorySecretStore secrets;
    MemoryPreferences preferences; // the chat's model, set by a text field
    QtHttpClient http;
    ScreenRegistry screens;
    std::unique_ptr<OfficeLife> life;
    QWidget host;                   // what sheets open over
    // A sheet has host as its Qt parent and is owned here as well. It must be destroyed before
    // host, or both would delete it; being declared after host and reset in TearDown sees to that.
    std::unique_ptr<QWidget> screen; // the screen of the control under test
    bool showContext = false;       // the context review's group, kept by its caller

    // Filled in by seed. Several object names end in an id, as "routineToggle-" and
    // "includeSpace:" do, and the rows build them from these.
    QUuid shop, marta, removed, task, project, client, routine, order, page, entry;

    void SetUp() override
    {
        store = std::make_unique<Store>(Store::Options{dir.path() + QStringLiteral("/data"), &clock});
        drive::follow(*store);
        // The rest of the set-up commits to this store, so a store that failed to open ends the
        // test here.
        ASSERT_FALSE(store->error());
        desktop.setAuthorized(true);
        // The calendar's id "a" returns in the tests: the agenda's toggle is expected to put it in
        // calendarIDs, and the fetched event belongs to it.
        desktop.setCalendars({CalendarInfo{QStringLiteral("a"), QStringLiteral("Trabalho"), true}});
        calendar = std::make_unique<CalendarBridge>(desktop, clock);
        ScreenTable::registerAll(screens);
        // The function given to OfficeLife answers 0 whatever it is passed, so what depends on it
        // comes out the same on each run.
        life = std::make_unique<OfficeLife>(clock, [](qsizetype) { return qsizetype(0); });
        // seed runs inside a commit, so the screens find its records in the store as they would
        // find a user's.
        ASSERT_TRUE(committed(*store, [this](World &w) { seed(w); }));
        host.resize(1180, 900);
        host.show();
        drive::settle();
    }
    void TearDown() override
    {
        // The screen refers to the store, the runner and other members, so it is dropped while
        // they exist. The settle after it runs what its deletion left queued.
        screen.reset();
        drive::settle();
    }

    // A world in which every control shows: the personal office with a shop
    // in the campus and a space removed; an agent with a local report, a
    // run and a removed colleague; a project with its task, appointment and
    // client; an order with items; a knowledge page and a finance entry.
    void seed(World &w)
    {
        w.onboardingComplete = true;
        CampusSpace s = Campus::starter(QStringLiteral("Loja"), QString(), QStringLiteral("shippingbox"));
        // The shop gets a workspace of its own and it stays empty. The records made below go into
        // w.work instead.
        s.work = WorkspaceData();
        shop = s.id;
        w.spaces->append(s);
        CampusSpace gone = Campus::starter(QStringLiteral("Antiga"), QString(), QStringLiteral("leaf"));
        // The removed space goes straight into the archive, without having been in the list, so
        // that the campus sheet has its toggle to show.
        w.archivedSpaces = QList<CampusSpace>{gone};

        Bot agent(QStringLiteral("Marta"), QStringLiteral("Design"), QStringLiteral("Criativo"), QStringLiteral("Azul"),
                  QStringLiteral("Rever"));
        // The same function as the report made further down, which names this agent as its source.
        agent.localFunction = LocalFunction::monthlyPlanning;
        marta = agent.id;
        w.bots = {agent};
        // d is a copy. Nothing put into it reaches the world until it is assigned back to w.work
        // in the last line of seed.
        WorkspaceData d = w.workspace();
        Bot former(QStringLiteral("Rui"), QStringLiteral("Apoio"), QStringLiteral("Direção"), QStringLiteral("Azul"),
                   QString());
        removed = former.id;
        d.removedAgents = QList<Bot>{former};

        WorkClient c(QStringLiteral("Ana"));
        client = c.id;
        d.clients = QList<WorkClient>{c};
        // Ties the client to the agent; the client's dossier shows it as the routine toggle under
        // test.
        MonthlyRoutine r(client, marta);
        routine = r.id;
        d.routines = QList<MonthlyRoutine>{r};
        WorkProject p(QStringLiteral("Lançamento"));
        // Links go from record to record by id: the project to its client, then the task and the
        // appointment to the project. That is what gives the project, and the client's dossier,
        // tasks and appointments to unfold.
        p.clientID = client;
        project = p.id;
        d.projects = {p};
        WorkTask t(QStringLiteral("Enviar proposta"));
        t.projectID = project;
        t.agentID = marta;
        // One check, not done, which becomes "editorCheck0" in the task editor.
        t.checks = QList<WorkCheck>{WorkCheck(QStringLiteral("Rever"))};
        task = t.id;
        d.tasks = {t};
        // The day after the fixed clock's 10 March, from 15 to 16 o'clock, so the appointment lies
        // ahead whatever day the tests are run.
        WorkEvent e(QStringLiteral("Reunião"), Days::local(2026, 3, 11, 15));
        e.endDate = Days::local(2026, 3, 11, 16);
        e.projectID = project;
        d.events = {e};
        d.notes = {WorkNote(QStringLiteral("Ideias"))};
        AgentRun run(task, marta, QStringLiteral("modelo"), clock.now());
        // A run in review has an output to look at, so the agents screen has a result to show or
        // hide.
        run.state = RunState::review;
        run.output = QStringLiteral("Três ideias.");
        d.runs = QList<AgentRun>{run};
        d.localReports = QList<LocalReport>{
            LocalReport(marta, LocalFunction::monthlyPlanning, clock.now(), QStringLiteral("Relatório de hoje"))};
        LocalOrder o(QStringLiteral("Encomenda 1"), QStringLiteral("#1"), clock.now());
        o.items = QList<OrderLine>{OrderLine(QStringLiteral("Caneca"), 2)};
        order = o.id;
        d.orders = QList<LocalOrder>{o};
        Knowledge k(QStringLiteral("Tom de voz"), QStringLiteral("Próximo"), clock.now());
        page = k.id;
        d.knowledge = QList<Knowledge>{k};
        FinanceEntry f(QStringLiteral("Renda"), 50000, FinanceKind::expense, clock.now());
        entry = f.id;
        // The entry is added through FinanceBook to the copy d, so this has to come before d is
        // stored.
        FinanceBook::editFinance(d, [&](FinanceData &book) { book.entries.append(f); });
        w.work = d;
    }

    // Gives the workspace as it is at the time of the call. What checks a stored value calls this
    // again each time and must not hold on to an earlier copy.
    WorkspaceData data() const { return store->world().workspace(); }
    Services services() { return Services{*store, clock, runner, *calendar}; }

    // Shows `w` as the screen under test, at a window's size.
    template <class W>
    W *show(W *w)
    {
        // Takes ownership of w and deletes the screen shown before, so pointers into that one are
        // dead from here on.
        screen.reset(w);
        // A sheet over host keeps the size it gives itself; a widget with no parent is its own
        // window and gets one large enough to lay its controls out.
        if (!w->parentWidget())
            w->resize(1180, 900);
        w->show();
        drive::settle();
        // The pointer is returned for its type alone; the widget still belongs to screen.
        return w;
    }
    DashboardView *commandCentre(SectionId section)
    {
        return show(new DashboardView(services(), screens, [] {}, section));
    }
    // Null when the screen is another type, so it is for rows that opened the command centre.
    DashboardView *frame() const { return qobject_cast<DashboardView *>(screen.get()); }
    // Follows whatever screen is shown at the moment, so a lookup by name alone finds the part
    // again after a row has changed screens.
    const QObject *lookIn() const override { return screen.get(); }
    // Whether a widget `name` is there and shown: a state the screen is in.
    // Whether the part `name`, there shown or hidden, is shown; a part
    // missing ends the test, naming it.
    // Whether the part `name`, there shown or folded away, is shown; a part
    // missing ends the test, naming it.
    bool shows(const QString &name, Here at = {}) const { return find(name, at)->isVisibleTo(screen.get()); }
    // Whether a part made only when it is shown (a list's first row) is.
    bool made(const QString &name) const
    {
        // Uses every and not find, because a part that is not there is an answer here, false, and
        // no failure. The list is tested for being empty before first() is taken.
        const QList<QWidget *> found = every(screen.get(), name);
        return !found.isEmpty() && found.first()->isVisibleTo(screen.get());
    }
    void press(const QString &name, Here at = {})
    {
        // Used to bring a control into view and not as a way under test, so a plain click() is
        // enough.
        find<QAbstractButton>(name, at)->click();
        drive::settle();
    }
};

// One two-state control: where it is, how to reach it, what it keeps.
struct TwoState {
    const char *screen;
    QString name;
    // Has to leave the screen in screen, with the control made: the loop looks it up by name
    // straight afterwards.
    std::function<void()> open;     // builds the screen and brings the control up
    std::function<bool()> stored;   // the value the screen keeps
    // Or, with no `stored`: the part it makes and shows (a list's first
    // row), which a failure names.
    QString part = {};
};

// One segmented choice: two of its segments and which of them is kept (0, 1).
struct Choice {
    const char *screen;
    QString first, second;
    std::function<void()> open;
    // Rows that read a mode or tab kept as text answer -1 when it is neither of the two, so a
    // third value cannot pass for a segment.
    std::function<int()> stored;
};

// One text field: where it is, how to reach it, the text the screen keeps
// from it and, if any, the button that answers only while it is not blank.
struct Text {
    const char *screen;
    QString name;
    std::function<void()> open;
    std::function<QString()> stored;
    // Left empty, the loop skips the check of a button.
    QString button = {};
};

// The ways text reaches a field: typed at its end, and the four calls of
// the editable-text interface a screen reader makes over AT-SPI (set the
// whole text, insert, delete; the value of the accessible object).
enum class Typing { keyboard, setContents, insert, value, erase };
// The order matters, as each way starts from the text the one before left. An empty title goes
// through "ok", "Ditado", "Ditado 2" and "Lido" and ends empty. Adding follows replacing, and
// erasing comes last, so the button's check ends on a blank field.
constexpr Typing typings[] = {Typing::keyboard, Typing::setContents, Typing::insert, Typing::value, Typing::erase};

const char *said(Typing way)
{
    switch (way) {
    case Typing::keyboard:
        return "keyboard";
    case Typing::setContents:
        return "assistive SetTextContents";
    case Typing::insert:
        return "assistive InsertText";
    case Typing::value:
        return "assistive value";
    case Typing::erase:
        return "assistive DeleteText";
    }
    return "";
}

// Sets the whole text of `w` as AT-SPI's SetTextContents does: through its
// editable-text interface.
void setContents(QWidget *w, const QString &text)
{
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(w);
    // The two interfaces are separate: one reads the length, the other replaces. A field that
    // lacks either ends the helper with its text untouched.
    ASSERT_TRUE(access && access->editableTextInterface() && access->textInterface());
    // From 0 to the character count is the whole text, so nothing of the old one is left around
    // the new.
    access->editableTextInterface()->replaceText(0, access->textInterface()->characterCount(), text);
    drive::settle();
}

QString shownText(QWidget *field)
{
    if (auto *line = qobject_cast<QLineEdit *>(field))
        return line->text();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(field))
        return plain->toPlainText();
    // Recorded as a failure without ending the test, and the empty text returned is then compared
    // as if it were the field's.
    ADD_FAILURE() << "not a text field";
    return {};
}

// Changes the text of `field` the way `way` does; gives the text it then
// should show.
QString retype(QWidget *field, Typing way)
{
    // ASSERT macros can be used only in functions that return nothing. This one returns a QString,
    // so the failure is recorded here and the test below leaves by hand before a null interface is
    // used.
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(field);
    EXPECT_TRUE(access && access->textInterface() && access->editableTextInterface());
    if (!access || !access->textInterface() || !access->editableTextInterface())
        return shownText(field);
    QAccessibleTextInterface *text = access->textInterface();
    QAccessibleEditableTextInterface *edit = access->editableTextInterface();
    const QString before = shownText(field);
    // Measured before the change and used as the end position by typing, inserting and erasing
    // alike.
    const int end = text->characterCount();
    QString after;
    switch (way) {
    case Typing::keyboard:
        EXPECT_TRUE(field->focusPolicy() & Qt::TabFocus) << "the keyboard cannot reach it";
        field->setFocus(Qt::TabFocusReason);
        // A line edit that gets its focus by Tab selects its whole text, and typing would replace
        // it. Moving the cursor to the end drops the selection, so "Feira" becomes "Feiraok" and
        // not "ok". It therefore has to follow setFocus.
        text->setCursorPosition(end);
        drive::type(field, QStringLiteral("ok"));
        after = before + QStringLiteral("ok");
        break;
    case Typing::setContents:
        setContents(field, QStringLiteral("Ditado"));
        after = QStringLiteral("Ditado");
        break;
    case Typing::insert:
        // Inserted at the old end: after setContents left "Ditado", the field should read "Ditado
        // 2".
        edit->insertText(end, QStringLiteral(" 2"));
        after = before + QStringLiteral(" 2");
        break;
    case Typing::value:
        // Sets the text as the value of the accessible object, replacing what was there, without
        // going through the editable-text interface.
        access->setText(QAccessible::Value, QStringLiteral("Lido"));
        after = QStringLiteral("Lido");
        break;
    case Typing::erase:
        // Deletes from the start to the old end and leaves after empty, which is the text
        // expected.
        edit->deleteText(0, end);
        break;
    }
    drive::settle();
    return after;
}

} // namespace

TEST_F(EveryControl, ATwoStateControlStoresWhatItShowsHoweverItIsChanged)
{
    // Gives back a function for the table to keep. The flag is captured by value because the inner
    // function runs long after this call has returned.
    const auto inBriefing = [this](bool settingsOpen) {
        return [this, settingsOpen] {
            commandCentre(SectionId::today);
            if (settingsOpen)
                press(QStringLiteral("briefingSettings"));
        };
    };
    // The record is copied into the opener when the table is built, so the editor starts from the
    // seeded record whatever earlier rows have stored since.
    const auto workspaceEditor = [this](const WorkspaceRecord &record) {
        return [this, record] { show(WorkspaceEditor::present(*store, record, store->world().activeSpaceID, &host)); };
    };
    WorkTask storedTask(QString{});
    // Looks at screen each time it is called, because screen is a different editor in each row and
    // did not exist when the table was built.
    const auto editorModel = [this] { return qobject_cast<WorkspaceEditor *>(screen.get())->model(); };

    QList<TwoState> table = {
        // The command centre.
        {"Hoje", QStringLiteral("briefingSettings"), inBriefing(false),
         [this] { return !every(screen.get(), QStringLiteral("financeChartsSwitch")).isEmpty(); }},
        {"Hoje", QStringLiteral("financeChartsSwitch"), inBriefing(true),
         [this] { return FinanceBook::financial(data()).showOnDashboard; }},
        {"Hoje", QStringLiteral("todayReports"), inBriefing(false),
         [this] {
             // The disclosure's value is not asked of the view: the seeded report's text being
             // among the screen's labels is what counts as open.
             for (QLabel *l : every<QLabel>(screen.get()))
                 if (l->text() == QStringLiteral("Relatório de hoje"))
                     return true;
             return false;
         }},
        {"Hoje", QStringLiteral("includeSpace:") + uuidText(shop), inBriefing(false),
         [this] { return data().briefingSpaces.contains(shop); }},
        {"Tarefas", QStringLiteral("taskGridToggle"), [this] { commandCentre(SectionId::tasks); },
         [this] { return frame()->grid; }},
        {"Tarefas", QStringLiteral("taskArchive"), [this] { commandCentre(SectionId::tasks); },
         [this] { return frame()->archived; }},
        {"Projetos", QStringLiteral("projectArchiveSwitch"), [this] { commandCentre(SectionId::projects); },
         [this] { return frame()->archived; }},
        {"Projetos", QStringLiteral("projectTasks"), [this] { commandCentre(SectionId::projects); },
         {}, QStringLiteral("projectTask:0")},
        {"Projetos", QStringLiteral("projectAppointments"), [this] { commandCentre(SectionId::projects); },
         {}, QStringLiteral("projectAppointment:0")},
        {"Projetos", QStringLiteral("templatePanelHeader"), [this] { commandCentre(SectionId::projects); },
         [this] { return find<TemplateView>(QString())->expanded(); }},
        {"Equipa", QStringLiteral("teamRemovedToggle"), [this] { show(new TeamOverviewView(*store)); },
         [this] { return shows(QStringLiteral("teamRestore:") + removed.toString(QUuid::WithoutBraces)); }},
        // Finance.
        {"Financeiro", QStringLiteral("financeDashboard"), [this] { show(new FinanceView(*store, false)); },
         [this] { return FinanceBook::financial(data()).showOnDashboard; }},
        {"Financeiro", QStringLiteral("financeGridToggle"), [this] { show(new FinanceView(*store, false)); },
         [this] { return qobject_cast<FinanceView *>(screen.get())->grid(); }},
        {"Financeiro", QStringLiteral("financeArchive"), [this] { show(new FinanceView(*store, false)); },
         [this] { return qobject_cast<FinanceView *>(screen.get())->archived(); }},
        {"Movimento", QStringLiteral("financeEditorHasDue"),
         [this] { show(new FinanceEditor(*store, FinanceBook::financial(data()).entries.first(), store->world().activeSpaceID, &host)); },
         [this] { return qobject_cast<FinanceEditor *>(screen.get())->model().hasDue; }},
        // The agenda.
        {"Agenda", QStringLiteral("calendarToggle"),
         [this] {
             // The calendar's toggle is inside the linked calendars, so they are opened first.
             // Until a choice is stored calendarIDs may have no value, which reads as an empty
             // list and so as off.
             show(new CalendarView(*store, *calendar, clock));
             press(QStringLiteral("linkedCalendars"));
         },
         [this] { return data().calendarIDs.value_or(QList<QString>{}).contains(QStringLiteral("a")); }},
        {"Agenda", QStringLiteral("tasksDisclosure"), [this] { show(new CalendarView(*store, *calendar, clock)); },
         {}, QStringLiteral("taskRow")},
        {"Evento do calendário", QStringLiteral("eventAllDay"),
         [this] {
             // An item made by hand is enough here, since the row reads the editor's draft and
             // saves nothing. The test of text fields fetches a real event, because there the save
             // button has to answer.
             CalendarItem item;
             item.id = QStringLiteral("mac:a:1:0");
             item.title = QStringLiteral("Feira");
             item.start = Days::local(2026, 3, 12, 9);
             item.end = Days::local(2026, 3, 12, 10);
             item.source = QStringLiteral("Trabalho");
             show(new EventEditor(*store, *calendar, item, *store->world().activeSpaceID, &host));
         },
         [this] { return qobject_cast<EventEditor *>(screen.get())->model().allDay; }},
        // The record editor.
        {"Tarefa", QStringLiteral("editorHasDate"), workspaceEditor(WorkspaceRecord(data().tasks.first())),
         [editorModel] { return editorModel().hasDate; }},
        {"Tarefa", QStringLiteral("editorChecklist"), workspaceEditor(WorkspaceRecord(data().tasks.first())),
         [this] { return shows(QStringLiteral("editorChecklistContent")); }},
        {"Tarefa", QStringLiteral("editorDependencies"), workspaceEditor(WorkspaceRecord(data().tasks.first())),
         [this] { return shows(QStringLiteral("editorDependenciesContent")); }},
        {"Tarefa", QStringLiteral("editorComments"), workspaceEditor(WorkspaceRecord(data().tasks.first())),
         [this] { return shows(QStringLiteral("editorCommentsContent")); }},
        {"Tarefa", QStringLiteral("editorCheck0"),
         [this, workspaceEditor] {
             // The second pair of parentheses runs the opener at once. The checklist is then
             // unfolded, because the check under test is inside it.
             workspaceEditor(WorkspaceRecord(data().tasks.first()))();
             press(QStringLiteral("editorChecklist"));
         },
         [editorModel] { return editorModel().checks.first().done; }},
        {"Compromisso", QStringLiteral("editorAllDay"), workspaceEditor(WorkspaceRecord(data().events.first())),
         [editorModel] { return editorModel().allDay; }},
        // The library and tables.
        {"Biblioteca", QStringLiteral("notesToggle"), [this] { show(new LibraryView(services())); },
         [this] { return shows(QStringLiteral("notesBody")); }},
        {"Biblioteca", QStringLiteral("knowledgeArchiveToggle"), [this] { show(new KnowledgeView(*store)); },
         [this] { return qobject_cast<KnowledgeView *>(screen.get())->archived(); }},
        {"Ficheiros", QStringLiteral("documentsArchiveToggle"), [this] { show(new DocumentsView(services())); },
         [this] { return qobject_cast<DocumentsView *>(screen.get())->archived(); }},
        {"Página", QStringLiteral("pageConfirmedToggle"),
         [this] { show(new KnowledgeEditor(*store, data().knowledge->first(), store->world().activeSpaceID, &host)); },
         [this] { return qobject_cast<KnowledgeEditor *>(screen.get())->draft().confirmed; }},
        {"Tabelas", QStringLiteral("archiveToggle"), [this] { show(new TablesView(*store)); },
         [this] { return qobject_cast<TablesView *>(screen.get())->archived(); }},
        // Clients.
        {"Clientes", QStringLiteral("clientsArchive"), [this] { show(new ClientsView(*store, *calendar, clock)); },
         [this] { return qobject_cast<ClientsView *>(screen.get())->archived(); }},
        {"Dossiê", QStringLiteral("routineToggle-") + uuidText(routine),
         [this] {
             // The dossier is reached from the list of clients, as a user reaches it. The
             // routine's toggle is named after the routine's id and shows once the client is open.
             show(new ClientsView(*store, *calendar, clock));
             press(QStringLiteral("clientOpen-") + uuidText(client));
         },
         [this] { return data().routines->first().enabled; }},
        {"Dossiê", QStringLiteral("dossierTasks"),
         [this] {
             show(new ClientsView(*store, *calendar, clock));
             press(QStringLiteral("clientOpen-") + uuidText(client));
         },
         [this] { return shows(QStringLiteral("dossierTasksBody")); }},
        {"Dossiê", QStringLiteral("dossierAgenda"),
         [this] {
             show(new ClientsView(*store, *calendar, clock));
             press(QStringLiteral("clientOpen-") + uuidText(client));
         },
         [this] { return shows(QStringLiteral("dossierAgendaBody")); }},
        // Agents and people.
        {"Agentes", QStringLiteral("runShowResult"), [this] { show(new AgentsView(*store, runner, clock, [] {})); },
         [this] { return shows(QStringLiteral("runOutput")); }},
        {"Rever antes de enviar", QStringLiteral("contextReviewShowContext"),
         [this] { show(new ContextReviewSheet(data().tasks.first(), *store, runner, showContext, &host)); },
         [this] { return showContext && shows(QStringLiteral("contextReviewText")); }},
        {"Pessoas", QStringLiteral("peopleAIOptions"), [this] { show(new PeopleView(*store)); },
         [this] { return shows(QStringLiteral("peopleRoutine")); }},
        {"Pessoas", QStringLiteral("peopleGlasses"), [this] { show(new PeopleView(*store)); },
         [this] { return qobject_cast<PeopleView *>(screen.get())->appearance().glasses; }},
        {"Pessoas", QStringLiteral("peopleSuspended"), [this] { show(new PeopleView(*store)); },
         [this] { return qobject_cast<PeopleView *>(screen.get())->editing().isSuspended(); }},
        {"Pessoas", QStringLiteral("peopleAllowCreation"), [this] { show(new PeopleView(*store)); },
         [this] { return qobject_cast<PeopleView *>(screen.get())->editing().allowLocalCreation.value_or(true); }},
        {"Pessoas", QStringLiteral("peopleCreateStation"),
         [this] {
             // The option to create a station belongs to a new agent, so one is begun before the
             // control is looked up.
             show(new PeopleView(*store));
             press(QStringLiteral("peopleNewAgent"));
         },
         [this] { return qobject_cast<PeopleView *>(screen.get())->createsStation(); }},
        // Orders, the campus, the office and the Architect.
        {"Encomendas", QStringLiteral("orderItems"), [this] { show(new OrdersView(services())); },
         [this] { return shows(QStringLiteral("orderLines")); }},
        {"Campus", QStringLiteral("archivedToggle"), [this] { show(new CampusView(*store)); },
         [this] { return shows(QStringLiteral("archivedSpaces")); }},
        {"Escritório", QStringLiteral("lowWallsSwitch"),
         [this] {
             // A copy of the world, which the store does not see change. The layout is installed
             // in it before life is reset from it, and the same copy is then given to the view, so
             // the figures and the room agree.
             World w = store->world();
             OfficeLayout::install(w);
             life->reset(w);
             auto *office = show(new LivingOffice(*life, [](const QString &) {}));
             office->setWorld(w);
         },
         [this] { return qobject_cast<LivingOffice *>(screen.get())->lowWalls(); }},
        {"Conversar com o Arquiteto", QStringLiteral("connectionToggle"),
         [this] { show(new ArchitectChatSheet(*store, http, secrets, &preferences, &host)); },
         [this] { return shows(QStringLiteral("keyField")); }},
        {"Oficina", QStringLiteral("glassesToggle"),
         [this] {
             // The glasses belong to the Architect's own tab, which is not assumed to be the one
             // the sheet opens on.
             show(new ArchitectEditorSheet(*store, &host));
             press(QStringLiteral("architectTab"));
         },
         [this] { return qobject_cast<ArchitectEditorSheet *>(screen.get())->model().draft.architect.glasses; }},
    };
    // One row for each widget the dashboard names, so a widget added there is covered without
    // touching this table. The name is captured by value, as the loop variable ends before the row
    // runs.
    for (const QString &name : Dashboard::widgetNames())
        table.append({"Hoje", QStringLiteral("widgetSwitch:") + name, inBriefing(true),
                      [this, name] { return Dashboard::visible(data(), name); }});

    for (const TwoState &row : table) {
        SCOPED_TRACE(std::string(row.screen) + " › " + row.name.toStdString()
                     + (row.part.isEmpty() ? std::string() : ", which shows " + row.part.toStdString()));
        // A row gives either a function or a part to look for. Both are asked again at each use,
        // since the value changes under the loop.
        const auto stored = [&] { return row.stored ? row.stored() : made(row.part); };
        row.open();
        // An opener can fail without stopping this test, and the rows leave screen null behind
        // them, so a null here means that the screen was not built.
        ASSERT_TRUE(screen);
        // The screen stays open through the four ways, each flipping the value: false, true,
        // false, true, false. The row ends where it began, which matters because rows share the
        // store; two of them turn the same finance setting.
        for (Way way : ways) {
            auto *control = find<QAbstractButton>(row.name);
            const bool before = stored();
            // Shown and stored have to agree beforehand too, or a control that was out of step
            // from the start could seem to be put right by the change.
            EXPECT_EQ(control->isChecked(), before) << "before the " << said(way);
            change(control, way);
            // A change may rebuild the screen: read it again.
            control = find<QAbstractButton>(row.name);
            EXPECT_EQ(stored(), !before) << "the " << said(way) << " stored nothing";
            EXPECT_EQ(control->isChecked(), stored()) << "after the " << said(way);
            expectReadAs(control, stored());
        }
        // The screen goes before the next row opens its own, so that no lookup can meet the old
        // one and ASSERT_TRUE(screen) above keeps its meaning.
        screen.reset();
        drive::settle();
    }
}

TEST_F(EveryControl, ASegmentedChoiceStoresTheSegmentItShowsHoweverItIsChosen)
{
    const QList<Choice> table = {
        {"Tarefas", QStringLiteral("taskViewBoard"), QStringLiteral("taskViewList"),
         [this] { commandCentre(SectionId::tasks); }, [this] { return frame()->board ? 0 : 1; }},
        {"Agenda", QStringLiteral("modeMês"), QStringLiteral("modeSemana"),
         [this] { show(new CalendarView(*store, *calendar, clock)); },
         [this] {
             // Names both expected modes in place of testing one of them, so a calendar on its day
             // or some other mode gives -1 and fails.
             const QString mode = qobject_cast<CalendarView *>(screen.get())->state().mode;
             return mode == QStringLiteral("Mês") ? 0 : mode == QStringLiteral("Semana") ? 1 : -1;
         }},
        {"Biblioteca", QStringLiteral("pagesTab"), QStringLiteral("filesTab"),
         [this] { show(new LibraryView(services())); },
         [this] {
             const QString tab = qobject_cast<LibraryView *>(screen.get())->tab();
             return tab == QStringLiteral("Páginas") ? 0 : tab == QStringLiteral("Ficheiros") ? 1 : -1;
         }},
        {"Oficina › Vista", QStringLiteral("planViewButton"), QStringLiteral("isometricViewButton"),
         [this] { show(new ArchitectEditorSheet(*store, &host)); },
         [this] { return qobject_cast<ArchitectEditorSheet *>(screen.get())->model().plan ? 0 : 1; }},
        {"Oficina › painel", QStringLiteral("spaceTab"), QStringLiteral("objectsTab"),
         [this] { show(new ArchitectEditorSheet(*store, &host)); },
         [this] {
             // Compared with the editor's own names for its tabs, not with the texts on the
             // buttons.
             const QString tab = qobject_cast<ArchitectEditorSheet *>(screen.get())->model().tab;
             return tab == ArchitectEditor::spaceTab() ? 0 : tab == ArchitectEditor::objectsTab() ? 1 : -1;
         }},
    };
    for (const Choice &row : table) {
        SCOPED_TRACE(std::string(row.screen));
        row.open();
        ASSERT_TRUE(screen);
        // The first target is the second segment, so it must not be the chosen one yet. A screen
        // that opened on it would make the first change no change at all.
        ASSERT_EQ(row.stored(), 0) << "the first segment is the screen's default";
        // Each way chooses the segment not chosen: the second, the first, ...
        int target = 1;
        for (Way way : ways) {
            const QString name = target == 0 ? row.first : row.second;
            auto *segment = find<QAbstractButton>(name);
            change(segment, way);
            EXPECT_EQ(row.stored(), target) << "the " << said(way) << " on " << name.toStdString();
            // Both segments are read after each change: the one chosen has to show it and the
            // other has to let go, on screen and for assistive tools.
            for (const QString &each : {row.first, row.second}) {
                auto *shown = find<QAbstractButton>(each);
                EXPECT_EQ(shown->isChecked(), each == name) << each.toStdString() << " after the " << said(way);
                expectReadAs(shown, each == name);
            }
            target = 1 - target;
        }
        // Choosing the chosen segment again changes nothing.
        auto *chosen = need<QAbstractButton>(screen, row.first);
        // A lone check box would turn off here. In a row of segments one has to remain chosen, so
        // the stored value stays 0 and the button stays checked.
        chosen->toggle();
        drive::settle();
        EXPECT_EQ(row.stored(), 0);
        EXPECT_TRUE(need<QAbstractButton>(screen, row.first)->isChecked());
        screen.reset();
        drive::settle();
    }
}

// What the finance screen's dashboard switch stores shows in the briefing:
// turned on from the keyboard or an assistive tool, "Hoje" shows the
// compact finance screen.
TEST_F(EveryControl, TheFinanceSwitchTurnedByAnAssistiveToolPutsTheChartsInTheBriefing)
{
    show(new FinanceView(*store, false));
    // Goes through the accessible toggle action, as the test's name says, while the finance screen
    // is the one shown.
    change(need<QAbstractButton>(screen, QStringLiteral("financeDashboard")), Way::assistive);
    ASSERT_TRUE(FinanceBook::financial(data()).showOnDashboard);
    // Replaces the finance screen, which is deleted, so the briefing can know of the switch only
    // through the store.
    commandCentre(SectionId::today);
    EXPECT_TRUE(shows(QStringLiteral("financeCompact")));
}

TEST_F(EveryControl, ATextFieldStoresWhatItShowsHoweverItsTextIsSet)
{
    // group names a section to unfold after the editor opens. Fields inside the checklist or the
    // comments need it, as the loop refuses a field that is hidden.
    const auto workspaceEditor = [this](const WorkspaceRecord &record, const QString &group = QString()) {
        return [this, record, group] {
            show(WorkspaceEditor::present(*store, record, store->world().activeSpaceID, &host));
            if (!group.isEmpty())
                press(group);
        };
    };
    const auto editorModel = [this] { return qobject_cast<WorkspaceEditor *>(screen.get())->model(); };
    // An occurrence of a writable calendar, fetched, so that it can be saved.
    const auto eventEditor = [this] {
        const CalendarEvent fair = fixture::occurrence(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("Feira"),
                                                       Days::local(2026, 3, 12, 9), Days::local(2026, 3, 12, 10));
        // The event goes into the calendar store first, then the bridge is refreshed for calendar
        // "a" around its start, and the editor is opened once the fetch has ended. Opened earlier,
        // it would have no fetched event to save to.
        desktop.setEvents({fair});
        calendar->refresh({QStringLiteral("a")}, fair.start);
        // A failed ASSERT leaves this lambda and not the test. The screen then stays null, and the
        // loop stops at its own check.
        ASSERT_TRUE(fixture::fetched(*calendar));
        CalendarItem item;
        // The identifier is derived from the fetched event, so the item opened in the editor
        // refers to that very occurrence.
        item.id = CalendarLogic::eventIdentifier(fair);
        item.title = QStringLiteral("Feira");
        item.start = fair.start;
        item.end = fair.end;
        item.source = QStringLiteral("Trabalho");
        show(new EventEditor(*store, *calendar, item, *store->world().activeSpaceID, &host));
    };
    const auto eventModel = [this] { return qobject_cast<EventEditor *>(screen.get())->model(); };
    // The table is new and not in the store: these rows read the editor's draft, which holds the
    // title, the columns and the filter's text.
    const auto tableEditor = [this] { show(new TableEditor(*store, WorkTable(QStringLiteral("Stock")), store->world().activeSpaceID, &host)); };
    const auto table = [this] { return qobject_cast<TableEditor *>(screen.get())->draft(); };
    const auto people = [this] { return qobject_cast<PeopleView *>(screen.get())->editing(); };
    const auto page = [this] { return qobject_cast<KnowledgeEditor *>(screen.get())->draft(); };
    const auto financeEditor = [this] {
        show(new FinanceEditor(*store, FinanceBook::financial(data()).entries.first(), store->world().activeSpaceID, &host));
    };
    const auto finance = [this] { return qobject_cast<FinanceEditor *>(screen.get())->model(); };
    const auto clientEditor = [this] {
        show(new ClientEditor(*store, data().clients->first(), store->world().activeSpaceID, &host));
    };
    const auto dossier = [this] { return qobject_cast<ClientEditor *>(screen.get())->model(); };
    const auto workshop = [this] { return qobject_cast<ArchitectEditorSheet *>(screen.get())->model(); };

    const QList<Text> fields = {
        // The record editor: a new task is saved once it has a title.
        {"Tarefa nova", QStringLiteral("editorTitle"), workspaceEditor(WorkspaceRecord(WorkTask(QString()))),
         [editorModel] { return editorModel().title; }, QStringLiteral("editorSave")},
        {"Tarefa", QStringLiteral("editorDetail"), workspaceEditor(WorkspaceRecord(data().tasks.first())),
         [editorModel] { return editorModel().detail; }},
        {"Tarefa", QStringLiteral("editorBlocked"), workspaceEditor(WorkspaceRecord(data().tasks.first())),
         [editorModel] { return editorModel().blocked; }},
        {"Tarefa", QStringLiteral("editorNewCheck"),
         workspaceEditor(WorkspaceRecord(data().tasks.first()), QStringLiteral("editorChecklist")),
         [editorModel] { return editorModel().newCheck; }, QStringLiteral("editorAddCheck")},
        {"Tarefa", QStringLiteral("editorNewComment"),
         workspaceEditor(WorkspaceRecord(data().tasks.first()), QStringLiteral("editorComments")),
         [editorModel] { return editorModel().newComment; }, QStringLiteral("editorAddComment")},
        // The calendar's event.
        {"Evento do calendário", QStringLiteral("eventTitle"), eventEditor, [eventModel] { return eventModel().title; },
         QStringLiteral("eventSaveCalendar")},
        {"Evento do calendário", QStringLiteral("eventLocation"), eventEditor,
         [eventModel] { return eventModel().location; }},
        {"Evento do calendário", QStringLiteral("eventNotes"), eventEditor, [eventModel] { return eventModel().notes; }},
        // A table: its name, a column's name, the row filter.
        {"Tabela", QStringLiteral("tableTitleField"), tableEditor, [table] { return table().value().title; }},
        {"Tabela", QStringLiteral("columnTitleField"), tableEditor,
         [table] { return table().value().columns.first().title; }},
        {"Tabela", QStringLiteral("filterField"), tableEditor, [table] { return table().query(); }},
        // People: an agent is saved with a name, a role and a department.
        {"Pessoas", QStringLiteral("peopleName"), [this] { show(new PeopleView(*store)); },
         [people] { return people().name; }, QStringLiteral("peopleSave")},
        {"Pessoas", QStringLiteral("peopleRole"), [this] { show(new PeopleView(*store)); },
         [people] { return people().role; }, QStringLiteral("peopleSave")},
        {"Pessoas", QStringLiteral("peopleDepartment"), [this] { show(new PeopleView(*store)); },
         [people] { return people().department; }, QStringLiteral("peopleSave")},
        {"Pessoas", QStringLiteral("peopleRoutine"),
         [this] {
             // The routine's field is among the AI options, which start folded, so they are opened
             // before it is looked up.
             show(new PeopleView(*store));
             press(QStringLiteral("peopleAIOptions"));
         },
         [people] { return people().routine; }},
        // A knowledge page is saved with a title and a text.
        {"Página", QStringLiteral("pageTitleField"),
         [this] { show(new KnowledgeEditor(*store, data().knowledge->first(), store->world().activeSpaceID, &host)); },
         [page] { return page().title; }, QStringLiteral("saveButton")},
        {"Página", QStringLiteral("pageTextEditor"),
         [this] { show(new KnowledgeEditor(*store, data().knowledge->first(), store->world().activeSpaceID, &host)); },
         [page] { return page().text; }, QStringLiteral("saveButton")},
        {"Página", QStringLiteral("pageSourceField"),
         [this] { show(new KnowledgeEditor(*store, data().knowledge->first(), store->world().activeSpaceID, &host)); },
         [page] { return page().source; }},
        // Finance.
        {"Movimento", QStringLiteral("financeEditorTitle"), financeEditor, [finance] { return finance().value.title; }},
        {"Movimento", QStringLiteral("financeEditorAmount"), financeEditor, [finance] { return finance().amount; }},
        {"Movimento", QStringLiteral("financeEditorEntity"), financeEditor, [finance] { return finance().value.entity; }},
        {"Movimento", QStringLiteral("financeEditorCategory"), financeEditor,
         [finance] { return finance().value.category; }},
        {"Financeiro", QStringLiteral("financeSearch"), [this] { show(new FinanceView(*store, false)); },
         [this] { return qobject_cast<FinanceView *>(screen.get())->query(); }},
        // A client's dossier.
        {"Dossiê", QStringLiteral("clientName"), clientEditor, [dossier] { return dossier().value.name; }},
        {"Dossiê", QStringLiteral("clientContact"), clientEditor, [dossier] { return dossier().value.contact; }},
        {"Dossiê", QStringLiteral("clientEmail"), clientEditor, [dossier] { return dossier().value.email; }},
        {"Dossiê", QStringLiteral("clientBrief"), clientEditor, [dossier] { return dossier().value.brief; }},
        {"Dossiê", QStringLiteral("clientGoals"), clientEditor, [dossier] { return dossier().value.goals; }},
        {"Dossiê", QStringLiteral("clientVoice"), clientEditor, [dossier] { return dossier().value.voice; }},
        {"Dossiê", QStringLiteral("clientFrequency"), clientEditor, [dossier] { return dossier().frequencyText; }},
        // The command centre's search.
        {"Tarefas", QStringLiteral("commandCentreSearch"), [this] { commandCentre(SectionId::tasks); },
         [this] { return frame()->query(); }},
        // The Architect: the room's name, the catalogue's search, the chat.
        {"Oficina", QStringLiteral("roomNameField"), [this] { show(new ArchitectEditorSheet(*store, &host)); },
         [workshop] { return workshop().roomName; }},
        {"Oficina", QStringLiteral("searchField"),
         [this] {
             // The catalogue's search is on the objects tab, while the sheet opens on the space
             // tab.
             show(new ArchitectEditorSheet(*store, &host));
             press(QStringLiteral("objectsTab"));
         },
         [workshop] { return workshop().search; }},
        {"Conversar com o Arquiteto", QStringLiteral("modelField"),
         [this] { show(new ArchitectChatSheet(*store, http, secrets, &preferences, &host)); },
         [this] { return preferences.get(Setting::aiModel); }},
        {"Conversar com o Arquiteto", QStringLiteral("messageField"),
         [this] {
             // The row before ends by erasing the model's name, and the preferences are shared by
             // the rows. A model is set again so that the send button depends on the message
             // alone.
             preferences.set(Setting::aiModel, QStringLiteral("gpt-test"));
             show(new ArchitectChatSheet(*store, http, secrets, &preferences, &host));
         },
         [this] { return qobject_cast<ArchitectChatSheet *>(screen.get())->model().input(); },
         QStringLiteral("sendButton")},
    };

    for (const Text &row : fields) {
        SCOPED_TRACE(std::string(row.screen) + " › " + row.name.toStdString());
        row.open();
        ASSERT_TRUE(screen);
        for (Typing way : typings) {
            QWidget *field = find(row.name);
            // A field that is there but folded away would still take text through its interfaces,
            // which no user could do, so being shown is required first.
            ASSERT_TRUE(field->isVisibleTo(screen.get())) << "hidden before the " << said(way);
            EXPECT_EQ(shownText(field), row.stored()) << "before the " << said(way);
            // The expected text is worked out from what the field showed and not from what it
            // shows now, so the two checks below do not prove themselves.
            const QString expected = retype(field, way);
            // A change may rebuild the screen: read it again.
            field = find(row.name);
            EXPECT_EQ(shownText(field), expected) << "after the " << said(way);
            EXPECT_EQ(row.stored(), expected) << "the " << said(way) << " stored something else";
            // The button is read and not pressed, so nothing is saved between the ways.
            if (!row.button.isEmpty()) {
                auto *button = find<QAbstractButton>(row.button);
                // Enabled exactly while the text is more than blanks: it answers after the first
                // four ways and is disabled after the erasing one.
                EXPECT_EQ(button->isEnabled(), !expected.trimmed().isEmpty())
                    << row.button.toStdString() << " after the " << said(way);
            }
        }
        // Dropping the screen discards what was left in its draft, so the next row opens the
        // seeded record again, even where this one ended with an empty title.
        screen.reset();
        drive::settle();
    }
}

// Days and numbers store on every change of their value, the user's or an
// assistive tool's: a date set through its editable text, a number through
// the value interface (what a screen reader uses for a spin box).
TEST_F(EveryControl, ADateOrNumberSetByAnAssistiveToolIsStored)
{
    {
        SCOPED_TRACE("Tarefa › editorDue");
        show(WorkspaceEditor::present(*store, WorkspaceRecord(data().tasks.first()), store->world().activeSpaceID, &host));
        // The seeded task has no date, so the switch is off and one press turns it on and brings
        // up the date field.
        press(QStringLiteral("editorHasDate"));
        auto *due = find(QStringLiteral("editorDue"));
        ASSERT_TRUE(due->isVisibleTo(screen.get()));
        // Day first: "15/04/2026" is read as 15 April. The date is then taken from the editor's
        // draft, not from the text on screen.
        setContents(due, QStringLiteral("15/04/2026"));
        EXPECT_EQ(qobject_cast<WorkspaceEditor *>(screen.get())->model().date.toDateTime().date(), QDate(2026, 4, 15));
    }
    {
        SCOPED_TRACE("Movimento › financeEditorDate");
        show(new FinanceEditor(*store, FinanceBook::financial(data()).entries.first(), store->world().activeSpaceID, &host));
        auto *date = need<QWidget>(screen, QStringLiteral("financeEditorDate"));
        // Both numbers could be a month, so this pins the order down: 2 March and not 3 February.
        // It also differs from the seeded entry's 10 March, so an ignored change would show.
        setContents(date, QStringLiteral("02/03/2026"));
        EXPECT_EQ(qobject_cast<FinanceEditor *>(screen.get())->model().value.date.toDateTime().date(), QDate(2026, 3, 2));
    }
    {
        SCOPED_TRACE("Oficina › widthStepper");
        show(new ArchitectEditorSheet(*store, &host));
        QAccessibleInterface *access =
            QAccessible::queryAccessibleInterface(find(QStringLiteral("widthStepper")));
        ASSERT_TRUE(access && access->valueInterface());
        // One more than the draft's present width, so the test does not depend on how wide the
        // seeded room is and is sure to ask for a change.
        const qint64 wider = qobject_cast<ArchitectEditorSheet *>(screen.get())->model().draft.width + 1;
        // The width is a 64-bit number in the draft, while a spin box works in int, hence the
        // conversion here and when it is read back.
        access->valueInterface()->setCurrentValue(int(wider));
        drive::settle();
        EXPECT_EQ(qobject_cast<ArchitectEditorSheet *>(screen.get())->model().draft.width, wider);
        // Read through the same interface, so a screen reader hears the new width and not the one
        // it replaced.
        EXPECT_EQ(access->valueInterface()->currentValue().toInt(), int(wider));
    }
}
