#include "testing.h"
#include "drive.h"

#include "agents/services/runner.h"
#include "calendar/services/bridge.h"
#include "core/identity.h"
#include "dashboard/views/approvals_area.h"
#include "dashboard/views/dashboard_sections.h"
#include "dashboard/views/dashboard_view.h"
#include "dashboard/views/inbox_area.h"
#include "dashboard/views/task_area.h"
#include "dashboard/views/task_card.h"
#include "editor/views/workspace_editor.h"
#include "platform/memory_calendar_store.h"
#include "world/store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <memory>

namespace {

// A command centre whose tasks, approvals and inbox sections are built, over
// a store in a temporary folder with the seeded personal office active.
struct WorkAreas : ::testing::Test {
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 12, 13, 10)};
    std::unique_ptr<Store> store;
    AgentRunner runner;
    MemoryCalendarStore calendars;
    CalendarBridge calendar{calendars, clock};
    ScreenRegistry screens;
    std::unique_ptr<DashboardView> frame;

    void SetUp() override
    {
        store = std::make_unique<Store>(Store::Options{dir.path() + QStringLiteral("/data"), &clock});
        ASSERT_FALSE(store->error());
        DashboardSections::registerAll(screens);
        screens.setSection({QStringLiteral("Tarefas"), QStringLiteral("checklist"),
                            [](const Services &s, QWidget *p) -> QWidget * { return new TaskArea(s.store, s.clock, p); }});
        screens.setSection({QStringLiteral("Aprovações"), QStringLiteral("checkmark.seal"),
                            [](const Services &s, QWidget *p) -> QWidget * { return new ApprovalsArea(s.store, s.clock, p); }});
        screens.setSection({QStringLiteral("Caixa de entrada"), QStringLiteral("tray"),
                            [](const Services &s, QWidget *p) -> QWidget * { return new InboxArea(s.store, p); }});
    }
    void TearDown() override
    {
        frame.reset();
        drive::settle();
    }
    DashboardView *open(const QString &section)
    {
        frame = std::make_unique<DashboardView>(Services{*store, clock, runner, calendar}, screens, [] {}, section);
        frame->resize(1180, 900);
        frame->show();
        drive::settle();
        return frame.get();
    }
    template <class W = QWidget>
    W *find(const QString &name) const
    {
        W *w = frame->findChild<W *>(name);
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }
    QList<WorkTask> tasks() const { return store->world().workspace().tasks; }
    const WorkTask *task(const QString &title) const
    {
        static WorkTask found;
        for (const WorkTask &t : store->world().workspace().tasks)
            if (t.title == title)
                return &(found = t);
        return nullptr;
    }
    WorkTask add(const QString &title, WorkStatus status = WorkStatus::todo)
    {
        WorkTask t(title);
        t.status = status;
        EXPECT_TRUE(store->updateWorkspace([&](WorkspaceData &d) { d.tasks.append(t); }));
        return t;
    }
    TaskCards *board() const { return frame->findChild<TaskCards *>(QStringLiteral("taskBoard")); }
    // A click on a part of a task's card, where a user would point.
    void press(TaskCards *cards, const QUuid &id, TaskCards::Part part)
    {
        const QRect r = cards->partRect(id, part);
        ASSERT_FALSE(r.isEmpty());
        const QPointF at = QRectF(r).center();
        QMouseEvent down(QEvent::MouseButtonPress, at, cards->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(cards, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, cards->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(cards, &up);
        drive::settle();
    }
    void chooseStatus(TaskCards *cards, const QUuid &id, const QString &label)
    {
        press(cards, id, TaskCards::Part::status);
        QMenu *menu = cards->statusMenu();
        ASSERT_TRUE(menu);
        QAction *action = menu->findChild<QAction *>(QStringLiteral("taskStatus:") + label);
        ASSERT_TRUE(action);
        action->trigger();
        menu->close();
        drive::settle();
    }
    void shoot(const QString &file) const
    {
        const QString folder = qEnvironmentVariable("OMBREL_SHOT_DIR");
        if (!folder.isEmpty())
            frame->grab().save(folder + QLatin1Char('/') + file);
    }
};

TEST_F(WorkAreas, BoardListAndGridShowTheFilteredTasks)
{
    add(QStringLiteral("Orçamento"));
    add(QStringLiteral("Catálogo"), WorkStatus::progress);
    add(QStringLiteral("Contrato"), WorkStatus::review);
    WorkTask old = add(QStringLiteral("Antiga"), WorkStatus::done);
    ASSERT_TRUE(store->updateWorkspace([&](WorkspaceData &d) { d.tasks.last().archived = true; }));
    open(QStringLiteral("Tarefas"));
    shoot(QStringLiteral("tasks-board.png"));

    TaskCards *cards = board();
    ASSERT_TRUE(cards);
    EXPECT_EQ(cards->count(WorkStatus::todo), 1);
    EXPECT_EQ(cards->count(WorkStatus::progress), 1);
    EXPECT_EQ(cards->count(WorkStatus::review), 1);
    EXPECT_EQ(cards->count(WorkStatus::done), 0);
    EXPECT_FALSE(find("emptyState")->isVisible());

    drive::type(find<QLineEdit>(QStringLiteral("commandCentreSearch")), QStringLiteral("cat"));
    EXPECT_EQ(cards->shown().size(), 1);
    frame->setQuery(QString());
    drive::settle();

    drive::click(find<QPushButton>(QStringLiteral("taskViewList")));
    EXPECT_FALSE(frame->board);
    EXPECT_EQ(cards->objectName(), QStringLiteral("taskList"));
    EXPECT_EQ(cards->shown().size(), 3);

    drive::click(find<QPushButton>(QStringLiteral("taskGridToggle")));
    EXPECT_TRUE(frame->grid);
    EXPECT_FALSE(cards->isVisible());
    EXPECT_EQ(frame->findChildren<QPushButton *>(QStringLiteral("gridTask")).size(), 3);
    shoot(QStringLiteral("tasks-grid.png"));

    drive::click(find<QCheckBox>(QStringLiteral("taskArchive")));
    EXPECT_TRUE(frame->archived);
    const QList<QPushButton *> archived = frame->findChildren<QPushButton *>(QStringLiteral("gridTask"));
    ASSERT_EQ(archived.size(), 1);
    EXPECT_EQ(archived[0]->accessibleName(), QStringLiteral("Antiga"));
    // The grid opens the task in the record editor.
    drive::click(archived[0]);
    auto *editor = frame->findChild<WorkspaceEditor *>(QStringLiteral("workspaceEditor"));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->model().record().id(), old.id);
    editor->reject();
    drive::settle();

    drive::click(find<QPushButton>(QStringLiteral("taskGridToggle")));
    EXPECT_TRUE(board() == nullptr); // "Vista" still says list
    EXPECT_EQ(frame->findChild<TaskCards *>(QStringLiteral("taskList"))->shown().size(), 1);
}

TEST_F(WorkAreas, TheStatusMenuPassesTheGateAndTheArchiveButtonFlips)
{
    WorkTask t(QStringLiteral("Checklist por fazer"));
    t.checks = QList<WorkCheck>{WorkCheck(QStringLiteral("Rever"))};
    ASSERT_TRUE(store->updateWorkspace([&](WorkspaceData &d) { d.tasks.append(t); }));
    open(QStringLiteral("Tarefas"));
    TaskCards *cards = board();

    chooseStatus(cards, t.id, QStringLiteral("Concluído"));
    EXPECT_EQ(store->error(), QStringLiteral("Resolve os bloqueios e conclui a checklist antes de terminar a tarefa."));
    EXPECT_EQ(tasks()[0].status, WorkStatus::todo);
    EXPECT_EQ(cards->shown(WorkStatus::todo), QList<QUuid>{t.id});
    store->clearError();

    chooseStatus(cards, t.id, QStringLiteral("Em curso"));
    EXPECT_FALSE(store->error());
    EXPECT_EQ(cards->shown(WorkStatus::progress), QList<QUuid>{t.id});
    EXPECT_EQ(cards->lines(t.id)->status, QStringLiteral("Em curso"));

    press(cards, t.id, TaskCards::Part::archive);
    EXPECT_TRUE(tasks()[0].archived);
    EXPECT_EQ(tasks()[0].status, WorkStatus::progress);
    EXPECT_TRUE(cards->shown().isEmpty());
    EXPECT_TRUE(find("emptyState")->isVisible());
    drive::click(find<QCheckBox>(QStringLiteral("taskArchive")));
    press(cards, t.id, TaskCards::Part::archive);
    EXPECT_FALSE(tasks()[0].archived);
}

TEST_F(WorkAreas, ATaskOpensFromTheBoardAndItsCardFollowsTheSave)
{
    const WorkTask t = add(QStringLiteral("Rever catálogo"));
    open(QStringLiteral("Tarefas"));
    TaskCards *cards = board();
    press(cards, t.id, TaskCards::Part::title);
    auto *editor = frame->findChild<WorkspaceEditor *>(QStringLiteral("workspaceEditor"));
    ASSERT_TRUE(editor);
    EXPECT_EQ(frame->editorSpaceID(), store->world().activeSpaceID);
    auto *title = editor->findChild<QLineEdit *>(QStringLiteral("editorTitle"));
    title->selectAll();
    drive::type(title, QStringLiteral("Catálogo de inverno"));
    drive::click(editor->findChild<QPushButton *>(QStringLiteral("editorSave")));
    drive::settle();
    EXPECT_EQ(tasks()[0].title, QStringLiteral("Catálogo de inverno"));
    EXPECT_EQ(cards->lines(t.id)->title, QStringLiteral("Catálogo de inverno"));
    EXPECT_FALSE(frame->editor());

    // From the keyboard: the clicked card is the current one; Return opens it.
    cards->setFocus();
    EXPECT_EQ(cards->currentTask(), t.id);
    drive::key(cards, Qt::Key_Return);
    editor = frame->findChild<WorkspaceEditor *>(QStringLiteral("workspaceEditor"));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->model().record().id(), t.id);
    editor->reject();
}

TEST_F(WorkAreas, TheBoardKeepsItsScrollPositionAcrossACommit)
{
    ASSERT_TRUE(store->updateWorkspace([&](WorkspaceData &d) {
        for (int i = 0; i < 200; ++i)
            d.tasks.append(WorkTask(QStringLiteral("Tarefa %1").arg(i)));
    }));
    open(QStringLiteral("Tarefas"));
    auto *scroll = find<QScrollArea>(QStringLiteral("sectionContent"));
    scroll->verticalScrollBar()->setValue(4000);
    drive::settle();
    const int before = scroll->verticalScrollBar()->value();
    ASSERT_GT(before, 0);
    const QUuid id = tasks()[100].id;
    ASSERT_TRUE(store->updateWorkspace([&](WorkspaceData &d) { d.tasks[100].title = QStringLiteral("Mudou"); }));
    drive::settle();
    EXPECT_EQ(scroll->verticalScrollBar()->value(), before);
    EXPECT_EQ(board()->lines(id)->title, QStringLiteral("Mudou"));
}

TEST_F(WorkAreas, ApprovalsLogTheirDecisionsAndShowTheLastTen)
{
    const WorkTask contract = add(QStringLiteral("Rever contrato"), WorkStatus::review);
    WorkTask sub(QStringLiteral("Anexo"));
    sub.parentID = contract.id;
    ASSERT_TRUE(store->updateWorkspace([&](WorkspaceData &d) { d.tasks.append(sub); }));
    const WorkTask agent = add(QStringLiteral("Texto do agente"), WorkStatus::review);
    ASSERT_TRUE(store->updateWorkspace([&](WorkspaceData &d) {
        AgentRun run(agent.id, newId(), QStringLiteral("modelo"), clock.now());
        run.state = RunState::review;
        d.runs = QList<AgentRun>{run};
    }));
    open(QStringLiteral("Aprovações"));
    shoot(QStringLiteral("approvals.png"));
    QWidget *row = find(QStringLiteral("approval:") + uuidText(contract.id));
    ASSERT_TRUE(row);
    EXPECT_TRUE(find(QStringLiteral("approval:") + uuidText(agent.id))->findChild<QPushButton *>(
        QStringLiteral("approvalReviewAgent")));

    drive::click(row->findChild<QPushButton *>(QStringLiteral("approvalApprove")));
    EXPECT_EQ(store->error(), QStringLiteral("Conclui primeiro as subtarefas desta tarefa."));
    EXPECT_TRUE(store->world().decisions.isEmpty());
    store->clearError();

    row = find(QStringLiteral("approval:") + uuidText(contract.id));
    drive::click(row->findChild<QPushButton *>(QStringLiteral("approvalRequestChanges")));
    EXPECT_EQ(task(QStringLiteral("Rever contrato"))->status, WorkStatus::progress);
    EXPECT_EQ(store->world().decisions, QList<QString>{"Tarefa · Rever contrato: alterações pedidas."});
    EXPECT_FALSE(frame->findChild<QWidget *>(QStringLiteral("approval:") + uuidText(contract.id)));

    ASSERT_TRUE(store->commit([](World &w) {
        for (int i = 2; i <= 12; ++i)
            w.decisions.append(QStringLiteral("linha %1").arg(i));
    }));
    drive::settle();
    EXPECT_EQ(find<QLabel>(QStringLiteral("decision0"))->text(), QStringLiteral("linha 12"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("decision9"))->text(), QStringLiteral("linha 3"));
    EXPECT_FALSE(frame->findChild<QLabel *>(QStringLiteral("decision10")));

    drive::click(find(QStringLiteral("approval:") + uuidText(agent.id))
                     ->findChild<QPushButton *>(QStringLiteral("approvalReviewAgent")));
    EXPECT_EQ(frame->section(), QStringLiteral("Agentes"));
}

TEST_F(WorkAreas, AnInboxRequestBecomesOneTaskHoweverOftenItIsConverted)
{
    WorkInbox request(QStringLiteral("Fornecedor"), clock.now(), QStringLiteral("Ligar *hoje* [já]"));
    ASSERT_TRUE(store->updateWorkspace([&](WorkspaceData &d) {
        d.inbox = {request, WorkInbox(QStringLiteral("Antes"), Instant{clock.now().seconds - 60})};
    }));
    open(QStringLiteral("Caixa de entrada"));
    shoot(QStringLiteral("inbox.png"));
    const QList<QLabel *> titles = frame->findChildren<QLabel *>(QStringLiteral("requestTitle"));
    ASSERT_EQ(titles.size(), 2);
    EXPECT_EQ(titles[0]->text(), QStringLiteral("Fornecedor"));
    QWidget *row = find(QStringLiteral("request:") + uuidText(request.id));
    EXPECT_EQ(row->findChild<QLabel *>(QStringLiteral("requestDetail"))->text(), QStringLiteral("Ligar *hoje* [já]"));
    EXPECT_EQ(row->findChild<QLabel *>(QStringLiteral("requestCaption"))->text(),
              QStringLiteral("Registo manual · 13 de dez. de 2026, 10:00"));

    drive::click(row->findChild<QPushButton *>(QStringLiteral("requestConvert")));
    ASSERT_EQ(tasks().size(), 1);
    row = find(QStringLiteral("request:") + uuidText(request.id));
    EXPECT_EQ(row->findChild<QLabel *>(QStringLiteral("requestState"))->text(), QStringLiteral("Tratado"));
    EXPECT_FALSE(row->findChild<QPushButton *>(QStringLiteral("requestConvert"))->isEnabled());
    auto *reopen = row->findChild<QPushButton *>(QStringLiteral("requestToggle"));
    EXPECT_EQ(reopen->text(), QStringLiteral("Reabrir"));
    drive::click(reopen);
    row = find(QStringLiteral("request:") + uuidText(request.id));
    drive::click(row->findChild<QPushButton *>(QStringLiteral("requestConvert")));
    EXPECT_EQ(tasks().size(), 1);
    EXPECT_TRUE(store->world().workspace().inbox[0].processed);

    row = find(QStringLiteral("request:") + uuidText(request.id));
    drive::click(row->findChild<QPushButton *>(QStringLiteral("requestEdit")));
    auto *editor = frame->findChild<WorkspaceEditor *>(QStringLiteral("workspaceEditor"));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->model().record().id(), request.id);
    editor->reject();
}

} // namespace
