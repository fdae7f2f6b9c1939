// The drawn task board as assistive tools see it: one item per card, with
// the card's title button, status menu and archive button, each doing what
// a click does.
#include "testing.h"
#include "drive.h"

#include "agents/services/runner.h"
#include "calendar/services/bridge.h"
#include "dashboard/views/dashboard_sections.h"
#include "dashboard/views/dashboard_view.h"
#include "dashboard/views/task_card.h"
#include "editor/views/workspace_editor.h"
#include "platform/memory_calendar_store.h"
#include "world/store.h"

#include <QAccessible>
#include <QMenu>
#include <QTemporaryDir>
#include <memory>

namespace {

// Fixture that shows the task section over three tasks, one each to do, in progress and done.
// Tests reach a card through its accessible name, act on it through its accessible actions, and
// then check the effect in the store or in the view. The helpers look up the board, its interface
// and the cards again on each call and keep no pointers, so a call made after a change sees the
// present state.
struct BoardAccess : ::testing::Test {
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 12, 13, 10)};
    std::unique_ptr<Store> store;
    AgentRunner runner;
    MemoryCalendarStore calendars;
    CalendarBridge calendar{calendars, clock};
    ScreenRegistry screens;
    std::unique_ptr<DashboardView> frame;
    // These copies keep the values given in SetUp. After an action they serve for ids and titles,
    // while the current status or archived flag comes from stored().
    WorkTask proposal{QStringLiteral("Enviar proposta")}, contract{QStringLiteral("Rever contrato")},
        accounts{QStringLiteral("Fechar contas")};

    void SetUp() override
    {
        store = std::make_unique<Store>(Store::Options{dir.path() + QStringLiteral("/data"), &clock});
        DashboardSections::registerAll(screens);
        proposal.due = Days::local(2026, 12, 20, 18);
        proposal.priority = WorkPriority::high;
        contract.status = WorkStatus::progress;
        // One of the two checks is ticked, which is where the "1/2" on this card comes from.
        contract.checks = QList<WorkCheck>{WorkCheck(QStringLiteral("Ler")), WorkCheck(QStringLiteral("Assinar"), true)};
        accounts.status = WorkStatus::done;
        // Fatal, so that no view is built over a store that refused the tasks.
        ASSERT_TRUE(store->updateWorkspace([&](WorkspaceData &d) { d.tasks = {proposal, contract, accounts}; }));
        frame = std::make_unique<DashboardView>(Services{*store, clock, runner, calendar}, screens, [] {},
                                                QStringLiteral("Tarefas"));
        frame->resize(1180, 900);
        frame->show();
        drive::settle();
    }
    void TearDown() override
    {
        // Destroys the view before the fixture's members go, since it was given references to the
        // store, clock, runner and calendar.
        frame.reset();
        drive::settle();
    }
    TaskCards *board() const { return frame->findChild<TaskCards *>(); }
    QAccessibleInterface *access() const { return QAccessible::queryAccessibleInterface(board()); }
    // The card a screen reader names `title`.
    QAccessibleInterface *card(const QString &title) const
    {
        // A missing list skips the loop and ends in the same failure as a missing card. The first
        // match wins, so tasks in a test need different titles.
        QAccessibleInterface *list = access();
        for (int i = 0; list && i < list->childCount(); ++i)
            if (QAccessibleInterface *c = list->child(i); c && c->text(QAccessible::Name) == title)
                return c;
        ADD_FAILURE() << "no card " << title.toStdString();
        return nullptr;
    }
    static void act(QAccessibleInterface *on, const QString &action)
    {
        // Checks that the action is offered before performing it, so an action that is not listed
        // fails here by name. The assertions return from this helper only, not from the test.
        ASSERT_TRUE(on && on->actionInterface());
        ASSERT_TRUE(on->actionInterface()->actionNames().contains(action)) << action.toStdString();
        on->actionInterface()->doAction(action);
        drive::settle();
    }
    WorkTask stored(const QUuid &id) const
    {
        // Reads the store and not the view, which shows whether an action was really committed. An
        // unknown id gives a new task with an empty title, so callers should pass the id of a task
        // they know is there.
        for (const WorkTask &t : store->world().workspace().tasks)
            if (t.id == id)
                return t;
        return WorkTask(QString());
    }
    WorkspaceEditor *editor() const
    {
        auto *e = frame->findChild<WorkspaceEditor *>(QStringLiteral("workspaceEditor"));
        // An editor that exists but is hidden counts as none, so a non-null result means that it
        // is open on screen.
        return e && e->isVisible() ? e : nullptr;
    }
};

} // namespace

TEST_F(BoardAccess, EveryCardIsAListItemWithItsTitleStatusAndDeadline)
{
    QAccessibleInterface *list = access();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Quadro"));
    ASSERT_EQ(list->childCount(), 3);

    // The expected opening of a description depends on the deadline: the first task has one, and
    // its text is taken from the board's own lines. The other two have none, so "Tu" follows the
    // status directly.
    const struct {
        const WorkTask &task;
        QString starts; // the status, then the deadline when there is one
        QString shows;  // another line of the card
    } cases[] = {
        {proposal, QStringLiteral("Por fazer · ") + board()->lines(proposal.id)->due.value(), QStringLiteral("Alta")},
        {contract, QStringLiteral("Em curso · Tu"), QStringLiteral("Checklist · 1/2")},
        {accounts, QStringLiteral("Concluído · Tu"), QStringLiteral("Normal")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.task.title.toStdString());
        QAccessibleInterface *item = card(c.task.title);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(item->parent(), list);
        const QString said = item->text(QAccessible::Description);
        EXPECT_TRUE(said.startsWith(c.starts)) << said.toStdString();
        EXPECT_TRUE(said.contains(c.shows)) << said.toStdString();
        const QRect drawn = board()->partRect(c.task.id, TaskCards::Part::card);
        // partRect answers in the board's coordinates while accessible rectangles are in screen
        // coordinates, so the corner is mapped and the size is kept.
        EXPECT_EQ(item->rect(), QRect(board()->mapToGlobal(drawn.topLeft()), drawn.size()));
        // Looking up by point goes the other way: the screen position at the card's centre must
        // lead back to the same item.
        EXPECT_EQ(list->childAt(item->rect().center().x(), item->rect().center().y()), item);

        // Its parts, where they are drawn.
        ASSERT_EQ(item->childCount(), 3);
        // The order is part of what is checked: title at 0, status at 1, archive at 2. The action
        // tests pick the parts by these numbers.
        const struct {
            QAccessible::Role role;
            QString name;
            TaskCards::Part part;
        } parts[] = {{QAccessible::Button, c.task.title, TaskCards::Part::title},
                     {QAccessible::ButtonMenu, WorkStatuses::label(c.task.status), TaskCards::Part::status},
                     {QAccessible::Button, QStringLiteral("Arquivar tarefa"), TaskCards::Part::archive}};
        for (int i = 0; i < 3; ++i) {
            QAccessibleInterface *part = item->child(i);
            ASSERT_TRUE(part);
            EXPECT_EQ(part->role(), parts[i].role);
            EXPECT_EQ(part->text(QAccessible::Name), parts[i].name);
            EXPECT_EQ(part->parent(), item);
            // Parent and index must agree with child(i), so that a tool can walk from a part to
            // its card and back.
            EXPECT_EQ(item->indexOfChild(part), i);
            const QRect r = board()->partRect(c.task.id, parts[i].part);
            EXPECT_EQ(part->rect(), QRect(board()->mapToGlobal(r.topLeft()), r.size()));
        }
    }

    // The list view shows the same cards the same way.
    drive::click(frame->findChild<QWidget *>(QStringLiteral("taskViewList")));
    // Asked for again after the switch, not taken from the pointer obtained while the board was
    // showing.
    ASSERT_TRUE(access());
    EXPECT_EQ(access()->text(QAccessible::Name), QStringLiteral("Lista"));
    EXPECT_EQ(access()->childCount(), 3);
    EXPECT_TRUE(card(contract.title));
}

TEST_F(BoardAccess, TheTitleStatusMenuAndArchiveButtonWorkThroughTheirActions)
{
    // The title opens the task in the record editor.
    act(card(contract.title)->child(0), QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->model().record().id(), contract.id);
    // Dismissed so that the later editor check can only be met by the editor its own press opens.
    editor()->reject();
    drive::settle();

    // The status pull-down opens the status menu, found under it, whose
    // entries choose the status.
    QAccessibleInterface *status = card(proposal.title)->child(1);
    // The pull-down has no children while its menu is closed and gains exactly one, the menu, once
    // it is open.
    EXPECT_EQ(status->childCount(), 0);
    act(status, QAccessibleActionInterface::showMenuAction());
    QMenu *menu = board()->statusMenu();
    ASSERT_TRUE(menu && menu->isVisible());
    ASSERT_EQ(status->childCount(), 1);
    QAccessibleInterface *menuAccess = status->child(0);
    // Compares pointers: the child must be the very interface Qt returns for the menu widget, not
    // a second description of it.
    ASSERT_EQ(menuAccess, QAccessible::queryAccessibleInterface(menu));
    EXPECT_EQ(menuAccess->role(), QAccessible::PopupMenu);
    QStringList entries;
    QAccessibleInterface *inProgress = nullptr;
    // Collects the names to check their order and keeps the entry to press, so the menu is walked
    // only once.
    for (int i = 0; i < menuAccess->childCount(); ++i) {
        QAccessibleInterface *entry = menuAccess->child(i);
        entries << entry->text(QAccessible::Name);
        if (entry->text(QAccessible::Name) == QStringLiteral("Em curso"))
            inProgress = entry;
    }
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Por fazer"), QStringLiteral("Em curso"),
                                    QStringLiteral("Para aprovação"), QStringLiteral("Concluído")}));
    ASSERT_TRUE(inProgress);
    EXPECT_EQ(inProgress->role(), QAccessible::MenuItem);
    act(inProgress, QAccessibleActionInterface::pressAction());
    // The store is checked first, then the card's description and its status button, which must
    // both follow the commit. The card is looked up again for each.
    EXPECT_EQ(stored(proposal.id).status, WorkStatus::progress);
    EXPECT_TRUE(card(proposal.title)->text(QAccessible::Description).startsWith(QStringLiteral("Em curso")));
    EXPECT_EQ(card(proposal.title)->child(1)->text(QAccessible::Name), QStringLiteral("Em curso"));

    // The card itself offers both: open, and the status menu.
    act(card(accounts.title), QAccessibleActionInterface::showMenuAction());
    ASSERT_TRUE(board()->statusMenu() && board()->statusMenu()->isVisible());
    // The previous menu was opened for another task, so this shows that the menu's task is updated
    // at each opening.
    EXPECT_EQ(board()->statusMenuTask(), accounts.id);
    // Closed without a choice, so the task keeps its status and the next press starts with no menu
    // open.
    board()->statusMenu()->close();
    drive::settle();
    act(card(accounts.title), QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->model().record().id(), accounts.id);
    editor()->reject();
    drive::settle();

    // The archive button archives; with the archive shown it restores.
    act(card(contract.title)->child(2), QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(stored(contract.id).archived);
    // Three cards become two, because an archived task leaves the board as soon as it is
    // committed.
    EXPECT_EQ(access()->childCount(), 2);
    drive::click(frame->findChild<QWidget *>(QStringLiteral("taskArchive")));
    // The same position holds the opposite action once the archive is shown: the button is renamed
    // and pressing it clears the flag.
    QAccessibleInterface *restore = card(contract.title)->child(2);
    EXPECT_EQ(restore->text(QAccessible::Name), QStringLiteral("Repor tarefa"));
    act(restore, QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(stored(contract.id).archived);
}

TEST_F(BoardAccess, TheFocusedCardIsTheOneTheKeyboardIsOn)
{
    TaskCards *cards = board();
    // Focus goes to the board widget as a whole; which card is current is the board's own matter,
    // reported through focusChild().
    cards->setFocus();
    drive::settle();
    ASSERT_TRUE(cards->hasFocus());
    QAccessibleInterface *first = access()->focusChild();
    ASSERT_TRUE(first);
    // With no key pressed yet, the current card is the first one, the task still to do.
    EXPECT_EQ(first->text(QAccessible::Name), proposal.title);
    EXPECT_TRUE(first->state().focused);
    // Right moves from the card to do to the one in progress, the next status along.
    drive::key(cards, Qt::Key_Right);
    QAccessibleInterface *next = access()->focusChild();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->text(QAccessible::Name), contract.title);
    // The focused state must move and not spread: the card that was left no longer reports it.
    EXPECT_FALSE(card(proposal.title)->state().focused);
}
