/*
 * Drives the command centre as a user would, clicking and typing in widgets found by object name,
 * and checks what it shows against what the store holds. A test usually commits its records, calls
 * open() for a frame over that store, acts, lets the frame settle and then reads labels or the
 * world. The expected texts rest on the fixture's clock, which stands on Sunday 13 December 2026,
 * so records are dated relative to clock.now(). Frame, store, clock, calendars and editor sheet
 * are shared through the fixture. Calling open() again gives a new frame over the same store,
 * which is how figures kept between openings are checked.
 */
#include "testing.h"
#include "finance/finance.h"
#include "chart_afresh.h"
#include "command_centre.h"
#include "store_fixtures.h"

#include "core/identity.h"
#include "finance/book.h"
#include "finance/screen.h"
#include "finance/views/finance_chart.h"
#include "ui/kit.h"
#include "ui/text_size.h"
#include "world/campus.h"
#include "writes.h"

#include <QCheckBox>
#include <QChart>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

namespace {

// The command centre with a shop in the campus beside the office; the
// office's user is Ana.
struct CommandCentre : CommandCentreFixture {
    // Id of the second space, kept because the tests reach the stored space through w.space(shop)
    // and build widget names from it.
    QUuid shop;

    // The base fixture goes first, since the store has to exist before the commit. The starter's
    // work is replaced by an empty WorkspaceData, so counts such as "0 pendentes · 0 pedidos"
    // depend only on what a test adds. A failed commit is fatal here, and the test body then does
    // not run.
    void SetUp() override
    {
        CommandCentreFixture::SetUp();
        CampusSpace s = Campus::starter(QStringLiteral("Loja & Co"), QString(), QStringLiteral("shippingbox"));
        shop = s.id;
        s.work = WorkspaceData();
        ASSERT_TRUE(committed(*store, [&](World &w) {
            w.spaces->append(s);
            w.userName = QStringLiteral("Ana");
        }));
    }
    // Builds a task without storing it; the caller places it in a space and sets further fields
    // such as agentID. Passing std::nullopt as due makes a task without a deadline, which counts
    // neither as due today nor as late.
    WorkTask task(const QString &title, WorkStatus status, std::optional<Instant> due,
                  WorkPriority priority = WorkPriority::normal)
    {
        WorkTask t(title);
        t.status = status;
        t.due = due;
        t.priority = priority;
        return t;
    }
};

// Covers the sidebar's two ways of changing section: a tapped row drops the search text, while
// setSection called by code keeps it.
TEST_F(CommandCentre, SidebarSwitchesSectionsAndClearsTheSearch)
{
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) {
        // One request is handled and one is not, so the expected count of 1 shows that processed
        // requests are left out.
        WorkInbox handled(QStringLiteral("feito"), clock.now());
        handled.processed = true;
        d.inbox = {WorkInbox(QStringLiteral("novo"), clock.now()), handled};
    }));
    // Opened without a section, the frame starts on "Hoje", which has neither a search field nor a
    // button for new records.
    open();
    EXPECT_EQ(text("commandCentreSection"), QStringLiteral("Hoje"));
    EXPECT_EQ(text("commandCentreSpace"), store->world().spaceName);
    EXPECT_EQ(text("inboxCount"), QStringLiteral("1"));
    EXPECT_FALSE(has("commandCentreSearch"));
    EXPECT_FALSE(has("newRecordButton"));
    EXPECT_TRUE(has("briefing"));

    // Each row, found by its title, opens its section under that title.
    const struct {
        const char *title;
        SectionId section;
    } rows[] = {{"Projetos", SectionId::projects},
                {"Caixa de entrada", SectionId::inbox},
                {"Aprovações", SectionId::approvals},
                {"Tarefas", SectionId::tasks}};
    for (const auto &r : rows) {
        // The object name is made from the visible title, so a renamed section breaks this lookup
        // as well as the title check below.
        drive::click(find<QPushButton>(QStringLiteral("section:") + QString::fromUtf8(r.title)));
        EXPECT_EQ(frame->section(), r.section) << r.title;
        EXPECT_EQ(text("commandCentreSection"), QString::fromUtf8(r.title));
        EXPECT_TRUE(has("commandCentreSearch")) << r.title;
    }
    EXPECT_TRUE(has("newRecordButton")); // "Tarefas" makes new tasks
    auto *search = find<QLineEdit>("commandCentreSearch");
    drive::type(search, QStringLiteral("Orç"));
    EXPECT_EQ(frame->query(), QStringLiteral("Orç"));
    // Matching ignores case but not accents: "Orç" is found in "ORÇAMENTO", while "orcamento" has
    // a plain c where the query has ç.
    EXPECT_TRUE(frame->matches(QStringLiteral("ORÇAMENTO")));
    EXPECT_FALSE(frame->matches(QStringLiteral("orcamento")));
    // A panel that moves to another section keeps the search.
    frame->setSection(SectionId::agents);
    drive::settle();
    EXPECT_EQ(frame->query(), QStringLiteral("Orç"));
    EXPECT_FALSE(has("commandCentreSearch"));
    EXPECT_TRUE(has("sectionPlaceholder")); // no screen yet
    // Tapping a row, even the selected one, clears it.
    drive::click(find<QPushButton>("section:Agentes"));
    EXPECT_EQ(frame->query(), QString());
    // The emptied query has to reach the field too, otherwise the old text would stand above an
    // unfiltered list.
    drive::click(find<QPushButton>("section:Tarefas"));
    EXPECT_EQ(find<QLineEdit>("commandCentreSearch")->text(), QString());

    // The new inbox request is counted as soon as the world changes.
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) { d.inbox.append(WorkInbox(QStringLiteral("outro"), clock.now())); }));
    drive::settle();
    EXPECT_EQ(text("inboxCount"), QStringLiteral("2"));
}

// Builds one world in which each figure of the briefing has a known source, then narrows the
// briefing to the shop and at last excludes the shop.
TEST_F(CommandCentre, TodayShowsTheBriefing)
{
    Bot marta(QStringLiteral("Marta"), QStringLiteral("Design"), QStringLiteral("Criação"), QStringLiteral("Azul"), {});
    const Instant now = clock.now();
    ASSERT_TRUE(committed(*store, [&](World &w) { w.bots = {marta}; }));
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) {
        // Due one day ago and still in progress, so it is the one late task. The title carries
        // markup on purpose, for the check of the labels' text format further down.
        WorkTask late = task(QStringLiteral("Enviar proposta <b>"), WorkStatus::progress, Days::addDays(now, -1));
        late.agentID = marta.id;
        // The contract is due today and also under review, so it counts once for today and once
        // for approval. The invoice is due today as well but done, and adds to neither; that gives
        // 1, 1 and 1 in the sentence.
        d.tasks = {task(QStringLiteral("Rever contrato"), WorkStatus::review, now, WorkPriority::urgent), late,
                   task(QStringLiteral("Fatura"), WorkStatus::done, now)};
        d.inbox = {WorkInbox(QStringLiteral("Pedido"), now)};
        // Only the shop is listed, yet the office's own records are counted too: the active space
        // belongs to its briefing without being named here.
        d.briefingSpaces = {shop};
        FinanceEntry rent(QStringLiteral("Renda"), 85000, FinanceKind::expense, now);
        // A deadline two days ahead brings the expense into the list of due documents, checked
        // below as dueDocument:0.
        rent.due = Days::addDays(now, 2);
        d.finance.emplace().entries = {rent};
    }));
    ASSERT_TRUE(committed(*store, [&](World &w) {
        // High priority but no deadline: it adds to the shop's pending count and to the
        // priorities, and leaves the three figures of the sentence alone.
        w.space(shop)->work->tasks = {task(QStringLiteral("Encomenda"), WorkStatus::todo, std::nullopt, WorkPriority::high)};
    }));
    open();
    EXPECT_EQ(text("greeting"), QStringLiteral("Bom dia, Ana."));
    EXPECT_EQ(text("briefingDate"), QStringLiteral("domingo, 13 de dezembro de 2026"));
    EXPECT_EQ(text("briefingSentence"),
              QStringLiteral("Tens 1 tarefas com prazo hoje, 1 em atraso e 1 para aprovação nos espaços incluídos."));
    EXPECT_EQ(text("metricValue:Hoje"), QStringLiteral("1"));
    EXPECT_EQ(text("metricValue:Em atraso"), QStringLiteral("1"));
    EXPECT_EQ(text("metricValue:Aprovações"), QStringLiteral("1"));
    // Lateness outranks priority here: the late task is only normal and still stands before the
    // urgent one due today. The undated task of the shop comes last, and the finished invoice gets
    // no row.
    EXPECT_EQ(find<QPushButton>("priority:0")->accessibleName(), QStringLiteral("Enviar proposta <b>"));
    EXPECT_EQ(find<QPushButton>("priority:1")->accessibleName(), QStringLiteral("Rever contrato"));
    EXPECT_EQ(find<QPushButton>("priority:2")->accessibleName(), QStringLiteral("Encomenda"));
    EXPECT_TRUE(lacks("priority:3"));
    // Index 0 is the office, with two unfinished tasks and one request; index 1 is the shop with
    // its single order.
    EXPECT_EQ(text("spaceCounts:0"), QStringLiteral("2 pendentes · 1 pedidos"));
    EXPECT_EQ(text("spaceCounts:1"), QStringLiteral("1 pendentes · 0 pedidos"));
    // Marta's load counts the tasks whose agentID is hers: one pending, and that same one late.
    EXPECT_EQ(text("capacity:0"), QStringLiteral("1 pendentes · 1 em atraso"));
    EXPECT_TRUE(has("dueDocument:0"));
    EXPECT_TRUE(has("briefingPermissions"));
    EXPECT_TRUE(find<QCheckBox>(QStringLiteral("includeSpace:") + uuidText(shop))->isChecked());
    // Record text is never read as markup.
    for (QLabel *l : every<QLabel>(frame.get())) {
        if (l->text().contains(QStringLiteral("<b>"))) {
            EXPECT_EQ(l->textFormat(), Qt::PlainText);
        }
    }
    shoot(QStringLiteral("dashboard-today.png"));

    // Filtered to the shop, the counts and cards cover it alone.
    auto *filter = find<QComboBox>("briefingFilter");
    // The first entry stands for no filter; the office and the included shop follow by name.
    EXPECT_EQ(drive::entries(filter),
              (QStringList{QStringLiteral("Todos os espaços autorizados"), store->world().spaceName,
                           QStringLiteral("Loja & Co")}));
    drive::choose(filter, QStringLiteral("Loja & Co"));
    drive::settle();
    // The shop's only task has no deadline and is not under review, so the three figures fall to 0
    // while the task still leads the priorities.
    EXPECT_EQ(text("briefingSentence"),
              QStringLiteral("Tens 0 tarefas com prazo hoje, 0 em atraso e 0 para aprovação nos espaços incluídos."));
    EXPECT_EQ(find<QPushButton>("priority:0")->accessibleName(), QStringLiteral("Encomenda"));
    EXPECT_EQ(text("spaceCounts:0"), QStringLiteral("1 pendentes · 0 pedidos"));
    EXPECT_TRUE(lacks("spaceCounts:1"));
    EXPECT_TRUE(has("dueDocument:0")); // the documents ignore the filter

    // Excluding a space clears the filter.
    drive::click(find<QCheckBox>(QStringLiteral("includeSpace:") + uuidText(shop)));
    drive::settle();
    EXPECT_EQ(frame->briefingFilter(), QString());
    // The filter pointed at the space just removed. Had it stayed, the briefing would be narrowed
    // to a space it no longer includes.
    EXPECT_TRUE(store->world().workspace().briefingSpaces.isEmpty());
    EXPECT_TRUE(lacks("spaceCounts:1"));
}

// Checks that figures shown earlier are not shown again once the world or the day has changed,
// both on returning to the section and in a new frame.
TEST_F(CommandCentre, TodaysFiguresFollowTheWorldAndTheDayAcrossOpenings)
{
    Bot marta(QStringLiteral("Marta"), QStringLiteral("Design"), QStringLiteral("Criação"), QStringLiteral("Azul"), {});
    const Instant now = clock.now();
    ASSERT_TRUE(committed(*store, [&](World &w) { w.bots = {marta}; }));
    WorkTask late = task(QStringLiteral("Enviar proposta"), WorkStatus::progress, Days::addDays(now, -1));
    late.agentID = marta.id;
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) {
        // The order matters: the update further down reaches the contract as tasks[0] and the late
        // task as tasks[1].
        d.tasks = {task(QStringLiteral("Rever contrato"), WorkStatus::review, now, WorkPriority::urgent), late};
    }));
    open();
    // Reads three separate parts of the briefing, the sentence, the first priority and Marta's
    // load, so one part left behind shows up even when the others are right.
    const auto expectFigures = [&](const char *sentence, const char *first, const char *load) {
        EXPECT_EQ(text("briefingSentence"), QString::fromUtf8(sentence));
        EXPECT_EQ(find<QPushButton>("priority:0")->accessibleName(), QString::fromUtf8(first));
        EXPECT_EQ(text("capacity:0"), QString::fromUtf8(load));
    };
    expectFigures("Tens 1 tarefas com prazo hoje, 1 em atraso e 1 para aprovação nos espaços incluídos.", "Enviar proposta",
                  "1 pendentes · 1 em atraso");

    // The late task and the contract done, another task late and one due
    // tomorrow: shown at once, and at the next opening of the section, in
    // this frame and in a new one.
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) {
        d.tasks[0].status = WorkStatus::done;
        d.tasks[1].status = WorkStatus::done;
        // Two days late, so it takes over the single late figure and the first priority. It has no
        // agent, which is why Marta's load drops to 0 although a task is late.
        d.tasks.append(task(QStringLiteral("Pagar fornecedor"), WorkStatus::todo, Days::addDays(now, -2), WorkPriority::urgent));
        // Due tomorrow, it adds to none of the sentence's figures yet; it is there for the change
        // of day at the end.
        d.tasks.append(task(QStringLiteral("Ligar ao cliente"), WorkStatus::todo, Days::addDays(now, 1)));
    }));
    drive::settle();
    const char *changed = "Tens 0 tarefas com prazo hoje, 1 em atraso e 0 para aprovação nos espaços incluídos.";
    expectFigures(changed, "Pagar fornecedor", "0 pendentes · 0 em atraso");
    drive::click(find<QPushButton>("section:Tarefas"));
    drive::click(find<QPushButton>("section:Hoje"));
    drive::settle();
    expectFigures(changed, "Pagar fornecedor", "0 pendentes · 0 em atraso");
    open();
    expectFigures(changed, "Pagar fornecedor", "0 pendentes · 0 em atraso");

    // The next day, over the same world: the call is due today.
    clock.set(Days::addDays(now, 1));
    // Nothing was committed since the last opening, so only the clock can change the figures. The
    // supplier's task is now three days late and the call has moved from tomorrow to today, giving
    // 1, 1 and 0.
    open();
    expectFigures("Tens 1 tarefas com prazo hoje, 1 em atraso e 0 para aprovação nos espaços incluídos.", "Pagar fornecedor",
                  "0 pendentes · 0 em atraso");
    EXPECT_EQ(find<QPushButton>("priority:1")->accessibleName(), QStringLiteral("Ligar ao cliente"));
}

// Compares two spaces without tasks: the shop shows the invitation and no filter or permissions,
// while the personal office keeps both controls.
TEST_F(CommandCentre, AnEmptySpaceInvitesToStart)
{
    // The shop must be the active space before open(), because the briefing is built for the
    // active one. The greeting still uses the world's user name.
    opened(*store, shop);
    open();
    EXPECT_EQ(text("greeting"), QStringLiteral("Bom dia, Ana."));
    EXPECT_EQ(text("briefingSentence"), QStringLiteral("Começa por registar tarefas e compromissos. O resumo será "
                                                       "construído a partir desses dados."));
    EXPECT_EQ(text("metricValue:Hoje"), QStringLiteral("0"));
    EXPECT_TRUE(has("emptyState"));
    EXPECT_FALSE(has("briefingFilter"));
    EXPECT_FALSE(has("briefingPermissions"));
    EXPECT_EQ(text("spaceCounts:0"), QStringLiteral("0 pendentes · 0 pedidos"));
    shoot(QStringLiteral("dashboard-empty.png"));
    drive::click(find<QPushButton>("openSpace:0"));
    // The button of the space already open has no space to switch to and leads to its tasks.
    EXPECT_EQ(frame->section(), SectionId::tasks);

    // The personal office, empty too, filters its briefing and sets what it may read.
    opened(*store, office);
    open();
    EXPECT_TRUE(has("briefingFilter"));
    EXPECT_TRUE(has("briefingPermissions"));
}

// The same tap has two outcomes, depending on whether the task belongs to the active space.
TEST_F(CommandCentre, PriorityTapsOpenTheTaskHereOrSwitchSpace)
{
    // Urgent against the shop's default normal priority, and both undated, so this one is surely
    // priority:0 and the shop's is priority:1.
    const WorkTask mine = task(QStringLiteral("Minha"), WorkStatus::todo, std::nullopt, WorkPriority::urgent);
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) {
        d.tasks = {mine};
        d.briefingSpaces = {shop};
    }));
    ASSERT_TRUE(committed(*store, [&](World &w) { w.space(shop)->work->tasks = {task("Da loja", WorkStatus::todo, std::nullopt)}; }));
    open();
    drive::click(find<QPushButton>("priority:0"));
    WorkspaceEditor *sheet = editorSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->model().record().id(), mine.id);
    // The sheet must edit in the task's own space, or a save would go to the wrong one.
    EXPECT_EQ(sheet->model().spaceID(), office);
    drive::click(need<QPushButton>(sheet, QStringLiteral("editorCancel")));
    EXPECT_FALSE(editorOpen());
    // Both sides are checked after the cancel: no sheet is open, and the frame no longer holds one
    // that would stand in the way of the next.
    EXPECT_FALSE(frame->editor());

    drive::click(find<QPushButton>("priority:1"));
    // A task of another space opens no editor; the tap only makes that space the active one.
    EXPECT_FALSE(editorOpen());
    EXPECT_EQ(store->world().activeSpaceID, shop);
}

// Follows the one button for new records through four sections, checking its label, the kind of
// record and the defaults it starts with.
TEST_F(CommandCentre, NewRecordOpensTheEditorWithTheSectionsDefaults)
{
    open(SectionId::tasks);
    // This pointer is used again in the other sections below. The test therefore relies on the
    // frame keeping one button and changing its label, not building a new one for each section.
    auto *add = find<QPushButton>("newRecordButton");
    EXPECT_EQ(add->text(), QStringLiteral("Nova tarefa"));
    drive::click(add);
    WorkspaceEditor *sheet = editorSheet();
    ASSERT_TRUE(sheet);
    const WorkTask *t = sheet->model().record().task();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->owner, QStringLiteral("Tu"));
    EXPECT_EQ(t->status, WorkStatus::todo);
    EXPECT_FALSE(t->due);
    EXPECT_EQ(sheet->model().spaceID(), office);
    shoot(QStringLiteral("dashboard-new-task.png"));
    shoot(QStringLiteral("dashboard-new-task-sheet.png"), sheet);
    // Copied by value while the sheet is open, because t points into the record being edited and
    // should not be read after the cancel.
    const QUuid first = t->id;
    drive::click(need<QPushButton>(sheet, QStringLiteral("editorCancel")));
    // A new record lives only in the sheet until it is saved, so cancelling leaves the store
    // without tasks.
    EXPECT_TRUE(store->world().workspace().tasks.isEmpty());
    drive::click(add);
    ASSERT_TRUE(editorSheet());
    // A second tap must start a fresh record. Reusing the cancelled one would give two later saves
    // the same id.
    EXPECT_NE(editorSheet()->model().record().id(), first);
    drive::click(need<QPushButton>(editorSheet(), QStringLiteral("editorCancel")));

    struct Case {
        const char *section, *label;
        WorkspaceRecord::Case kind;
    } cases[] = {{"Projetos", "Novo projeto", WorkspaceRecord::Case::project},
                 {"Agenda", "Novo compromisso", WorkspaceRecord::Case::event},
                 {"Caixa de entrada", "Registar pedido", WorkspaceRecord::Case::inbox}};
    for (const Case &c : cases) {
        drive::click(find<QPushButton>(QStringLiteral("section:") + QString::fromUtf8(c.section)));
        ASSERT_TRUE(has("newRecordButton")) << c.section;
        EXPECT_EQ(add->text(), QString::fromUtf8(c.label));
        drive::click(add);
        ASSERT_TRUE(editorSheet()) << c.section;
        EXPECT_EQ(editorSheet()->model().record().which(), c.kind);
        if (c.kind == WorkspaceRecord::Case::event) {
            // An appointment needs a date from the start and gets the clock's present time,
            // whereas the new task above starts without a deadline.
            EXPECT_EQ(editorSheet()->model().record().event()->date, clock.now());
        }
        drive::click(need<QPushButton>(editorSheet(), QStringLiteral("editorCancel")));
    }
    drive::click(find<QPushButton>("section:Biblioteca"));
    EXPECT_FALSE(has("newRecordButton"));
}

// Hidden cards belong to the space's stored data, not to the frame, so they must outlive both the
// frame and the store object.
TEST_F(CommandCentre, HiddenCardsAreStoredInTheSpaceAndSurviveARestart)
{
    open();
    EXPECT_TRUE(has("metrics"));
    EXPECT_TRUE(has("capacityCard"));
    EXPECT_FALSE(has("widgetSwitch:Indicadores")); // the group starts closed
    drive::click(find<QToolButton>("briefingSettings"));
    drive::settle();
    auto *indicators = find<QCheckBox>("widgetSwitch:Indicadores");
    ASSERT_TRUE(indicators);
    EXPECT_TRUE(indicators->isChecked());
    drive::click(indicators);
    drive::settle();
    // The first switch has been stored and shown by now, so this click tests adding to a list that
    // already has an entry, not only starting one.
    drive::click(find<QCheckBox>("widgetSwitch:Capacidade"));
    drive::settle();
    EXPECT_FALSE(has("metrics"));
    EXPECT_FALSE(has("capacityCard"));
    EXPECT_TRUE(has("prioritiesCard"));
    EXPECT_TRUE(has("perSpaceCard"));
    EXPECT_EQ(store->world().workspace().hiddenWidgets, (QList<QString>{"Indicadores", "Capacidade"}));
    drive::click(find<QCheckBox>("financeChartsSwitch"));
    drive::settle();
    // The flag lives in the space's finance data, which is optional. It must exist after the
    // click, and the check is fatal because the next line reads through it.
    ASSERT_TRUE(store->world().workspace().finance);
    EXPECT_TRUE(store->world().workspace().finance->showOnDashboard);
    EXPECT_TRUE(has("financeCompact")); // the compact finance screen joins the briefing
    shoot(QStringLiteral("dashboard-settings.png"));

    // The frame works on the store and so goes first. The store is then opened again from its
    // files, and what is read below can only come from disk.
    frame.reset();
    store.reset();
    openStore();
    open();
    EXPECT_FALSE(has("metrics"));
    EXPECT_FALSE(has("capacityCard"));
    EXPECT_EQ(store->world().workspace().hiddenWidgets, (QList<QString>{"Indicadores", "Capacidade"}));
    // Another space keeps its own cards.
    opened(*store, shop);
    // A new frame over the shop shows the metrics, since the hidden list was written to the office
    // alone.
    frame.reset();
    open();
    EXPECT_TRUE(has("metrics"));
}

// Making the finance chart costs its screen's first opening more than the
// rest of the screen: the command centre has one made, in the look of now,
// while it idles on screen, and the finance screen opened first takes it.
TEST_F(CommandCentre, TheFinanceChartIsMadeWhileTheWindowIdlesForTheFirstFinanceScreen)
{
    // A text size of its own: no chart kept from before is in its look.
    const QFont before = QApplication::font();
    // Runs however the test ends, a failed ASSERT included. Font and theme are set for the whole
    // application, so without this the larger text would reach the tests that follow.
    const auto restore = qScopeGuard([&] {
        frame.reset();
        QApplication::setFont(before);
        Kit::applyTheme(*qApp);
    });
    QFont larger = before;
    larger.setPointSizeF(before.pointSizeF() * 1.75);
    QApplication::setFont(larger);
    Kit::applyTheme(*qApp);
    // Looks for a finance chart that is still a top-level widget, thus not yet placed in a screen,
    // and whose height fits the present text size. Gives null when there is none; once a screen
    // takes the chart over, it is no longer found this way.
    const auto ready = [] {
        FinanceChart *found = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *chart = qobject_cast<FinanceChart *>(top); chart && chart->height() == Kit::textScaled(190))
                found = chart;
        return found;
    };
    // Without this check a chart left by an earlier test could pass for the one made during
    // open().
    ASSERT_FALSE(ready());
    // A year of settled sales: bars to draw, and a list that makes the
    // screen taller than the area.
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) {
        FinanceData &book = d.finance.emplace();
        for (int i = 0; i < 60; ++i) {
            // The remainder spreads 60 sales over twelve months, five in each. January gets i = 0,
            // 12, 24, 36 and 48, that is 1000 + 2200 + 3400 + 4600 + 5800 = 17000, and December
            // 22500, so the bars differ in height.
            FinanceEntry sale(QStringLiteral("Venda %1").arg(i), 1000 + 100 * i, FinanceKind::income,
                              Days::local(2026, 1 + i % 12, 10, 12));
            sale.state = PaymentState::settled;
            book.entries.append(sale);
        }
    }));

    open();
    FinanceChart *made = ready();
    ASSERT_TRUE(made);
    // Made but not shown: a chart without a parent would otherwise appear as a window of its own.
    EXPECT_FALSE(made->isVisible());
    EXPECT_GT(made->chart()->plotArea().width(), 0); // laid out already
    // With the year's figures the screen shows.
    EXPECT_EQ(made->points(), FinanceChartData::points(FinanceBook::financial(store->world().workspace()).entries, 2026));
    // Noted before the screen takes the chart. Were the width to change then, the chart would have
    // to be laid out again and the work done ahead would be lost.
    const int width = made->width();
    drive::click(find<QPushButton>("section:Financeiro"));
    // Comparing pointers shows that the screen took over this very chart; an equal one made anew
    // would fail.
    EXPECT_EQ(find<FinanceChart>("financeChart"), made);
    EXPECT_TRUE(made->isVisibleTo(frame.get()));
    EXPECT_EQ(made->width(), width) << "made as wide as the screen shows it";

    // Drawn at the screen's width as a chart made there afresh draws it.
    const QImage afresh = chartDrawnAfresh(*made, made->points(), FinanceScreen::yearOf(clock.now()));
    // A comparison of whole images, so leftovers from an earlier size or look would show even
    // where the points agree.
    EXPECT_EQ(made->grab().toImage(), afresh);
}

// A screen left with the keyboard on it stands, hidden, for some seconds,
// for a reader still asking about it: the finance screen opened again
// meanwhile takes over its chart all the same.
TEST_F(CommandCentre, AFinanceScreenOpenedAgainAtOnceTakesOverTheChartOfTheOneThatWent)
{
    open();
    drive::click(find<QPushButton>("section:Financeiro"));
    FinanceChart *chart = find<FinanceChart>("financeChart");
    // A QPointer turns null when the widget is destroyed, so the test can ask later whether the
    // old screen still stands.
    QPointer<QWidget> left = find<QWidget>("financeView");
    frame->activateWindow();
    // Focus inside the screen is what makes it stay after it is left. The window is activated
    // first because focusWidget() is only set for an active window.
    find<QWidget>("financeChartView")->setFocus(Qt::TabFocusReason);
    drive::settle();
    // Fatal, as the rest would prove nothing if the focus had not arrived.
    ASSERT_TRUE(left->isAncestorOf(QApplication::focusWidget()));

    drive::click(find<QPushButton>("section:Hoje"));
    // Follows the previous click without a settle between, so the new screen is made while the old
    // one still exists.
    drive::click(find<QPushButton>("section:Financeiro"));
    ASSERT_TRUE(left) << "the screen that went stands for a reader";
    // A widget has one parent at a time: the chart must have left the old screen for the new one,
    // although the old one was not destroyed.
    EXPECT_FALSE(left->isAncestorOf(chart));
    EXPECT_EQ(find<FinanceChart>("financeChart"), chart);
    EXPECT_TRUE(chart->isVisibleTo(frame.get()));
}

// Counts the queries made to the calendars to show which sections ask for them on being opened,
// and that tapping the section already open does not ask again.
TEST_F(CommandCentre, CalendarsRefreshOnTodayProjectsAndClients)
{
    // Access, a known calendar and its choice in the space are set before open(), so that the
    // first query is already counted.
    calendars.setAuthorized(true);
    calendars.setCalendars({CalendarInfo{QStringLiteral("casa"), QStringLiteral("Casa")}});
    ASSERT_TRUE(updated(*store, [](WorkspaceData &d) { d.calendarIDs = QList<QString>{QStringLiteral("casa")}; }));
    open();
    EXPECT_EQ(calendars.queries(), 1); // on coming on screen
    EXPECT_EQ(calendars.lastFrom(), Days::addDays(clock.now(), -45));
    struct Step {
        const char *section;
        // The running total after the step, not the step's own queries. "Projetos" raises it from
        // 1 to 2, its second tap leaves it at 2, "Clientes" makes 3, "Agenda" adds nothing and
        // "Hoje" makes 4.
        int after;
    } steps[] = {{"Tarefas", 1}, {"Projetos", 2}, {"Projetos", 2}, {"Clientes", 3}, {"Agenda", 3}, {"Hoje", 4}};
    for (const Step &s : steps) {
        drive::click(find<QPushButton>(QStringLiteral("section:") + QString::fromUtf8(s.section)));
        EXPECT_EQ(calendars.queries(), s.after) << s.section;
    }
    calendars.touch(); // the calendars changed outside, seen in "Hoje"
    EXPECT_EQ(calendars.queries(), 5);
    drive::click(find<QPushButton>("section:Tarefas"));
    calendars.touch();
    // The same outside change asks nothing while "Tarefas" is on screen; only the change seen in
    // "Hoje" took the total from 4 to 5.
    EXPECT_EQ(calendars.queries(), 5);
}

TEST_F(CommandCentre, TodaysResultsOpenUnderTheirDisclosure)
{
    opened(*store, shop);
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) {
        // One result is an hour old and the other a day old. Only the first is of today, hence the
        // 1 in the header, and its time reads 09:00 because the clock stands at 10:00.
        d.localReports = QList<LocalReport>{
            LocalReport(newId(), LocalFunction::briefing, clock.now().addSeconds(-3600), QStringLiteral("Resumo <i>feito</i>")),
            LocalReport(newId(), LocalFunction::deadlines, Days::addDays(clock.now(), -1), QStringLiteral("Ontem"))};
    }));
    open();
    auto *header = find<QToolButton>("todayReports");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->text(), QStringLiteral("Trabalho da equipa · 1 resultados locais hoje"));
    // Needs the exact text and a label that is not hidden within the frame, since a closed group
    // may keep its labels while hiding them.
    const auto shows = [&](const QString &text) {
        for (QLabel *l : every<QLabel>(frame.get()))
            if (l->text() == text && l->isVisibleTo(frame.get()))
                return true;
        return false;
    };
    EXPECT_FALSE(shows(QStringLiteral("Resumo <i>feito</i>")));
    drive::click(header);
    drive::settle();
    // The tags are part of the compared text.
    EXPECT_TRUE(shows(QStringLiteral("Resumo <i>feito</i>")));
    EXPECT_TRUE(shows(QStringLiteral("Equipa"))); // its agent is gone
    EXPECT_TRUE(shows(QStringLiteral("09:00")));
    EXPECT_FALSE(shows(QStringLiteral("Ontem")));
    // It stays open while the world changes.
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) { d.tasks.append(WorkTask(QStringLiteral("Nova"))); }));
    // The commit may rebuild the briefing, and a group built anew would start closed unless its
    // state were carried over.
    drive::settle();
    EXPECT_TRUE(shows(QStringLiteral("Resumo <i>feito</i>")));
}

// A switch changes its look on the click, before the store has answered, so a refused commit has
// to turn it back.
TEST_F(CommandCentre, ARefusedSwitchShowsTheStoredPositionAgain)
{
    open();
    drive::click(find<QToolButton>("briefingSettings"));
    drive::settle();
    // Held until the end of the test, so the commit started by the next click cannot write. It is
    // taken only after open(), which needs the store working.
    DatabaseLock lock(dir.path() + QStringLiteral("/data"));
    drive::click(find<QCheckBox>("widgetSwitch:Prioridades"));
    drive::settle();
    EXPECT_TRUE(store->error());
    // The list was never set and must remain unset, not become an empty list, which would count as
    // a stored choice.
    EXPECT_FALSE(store->world().workspace().hiddenWidgets);
    EXPECT_TRUE(find<QCheckBox>("widgetSwitch:Prioridades")->isChecked());
    EXPECT_TRUE(has("prioritiesCard"));
}

// Opening a calendar item needs a space for the editor: the factory must not run without one, and
// runs as soon as one is named.
TEST_F(CommandCentre, AnEventEditorWithoutASpaceShowsNothing)
{
    int made = 0;
    open();
    // A plain dialog stands in for the real editor and counts how often one is asked for. It is
    // given the parent, which owns and deletes it.
    frame->setEventEditorFactory([&](const Services &, const CalendarItem &, const QUuid &, QWidget *parent) {
        ++made;
        return new QDialog(parent);
    });
    // Both sources of a space are emptied, the world's active one and the frame's own, since
    // either could supply it.
    ASSERT_TRUE(committed(*store, [](World &w) { w.activeSpaceID.reset(); }));
    frame->setEditorSpaceID(std::nullopt);
    frame->openExternal(CalendarItem());
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(frame->externalEditor());

    // The world still has no active space, so the frame's own choice is enough by itself.
    frame->setEditorSpaceID(shop);
    frame->openExternal(CalendarItem());
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(frame->externalEditor());
}

} // namespace
