// The long lists of the command centre in the program's window, walked by
// the keyboard and the scroll bar: PageDown from a row in the middle takes
// the keyboard on a page of rows at a time to the end of the list, End and
// Home to its ends, each list keeps its scroll range while it is dragged,
// and a section opened again starts at the top.
#include "testing.h"
#include "drive.h"
#include "seeded_office.h"

#include "dashboard/views/task_card.h"
#include "finance/book.h"
#include "ui/lazy_rows.h"
#include "world/store.h"
#include "writes.h"

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <utility>

namespace {

// A section with hundreds of records whose rows differ in height (some
// texts wrap over several lines, some rows have a line more), so that the
// list grows and shrinks as its rows are measured.
struct LongList {
    SectionId section; // where the command centre shows it
    QString list;      // the list's object name
    QString stop;      // a control of each row
    std::function<void(WorkspaceData &, Instant now, int count)> plant;
};

QString words(int i) { return QStringLiteral("palavra ").repeated(1 + (i * 37) % 60); }

QList<LongList> longLists()
{
    return {
        {SectionId::library, QStringLiteral("knowledgeList"), QStringLiteral("editPageButton"),
         [](WorkspaceData &d, Instant now, int count) {
             QList<Knowledge> pages;
             for (int i = 0; i < count; ++i)
                 pages << Knowledge(QStringLiteral("Página %1").arg(i), words(i), now);
             d.knowledge = pages;
         }},
        {SectionId::finance, QStringLiteral("financeCards"), QStringLiteral("financeEdit-"),
         [](WorkspaceData &d, Instant now, int count) {
             QList<FinanceEntry> entries;
             for (int i = 0; i < count; ++i) {
                 FinanceEntry e(QStringLiteral("Fatura %1 ").arg(i) + words(i), 100 + i, FinanceKind::income,
                                Days::addDays(now, -(i % 60)));
                 if (i % 3 == 0)
                     e.due = Days::addDays(now, -1);
                 entries << e;
             }
             FinanceBook::editFinance(d, [&](FinanceData &b) { b.entries = entries; });
         }},
        {SectionId::clients, QStringLiteral("clientCards"), QStringLiteral("clientEdit-"),
         [](WorkspaceData &d, Instant, int count) {
             QList<WorkClient> clients;
             for (int i = 0; i < count; ++i) {
                 WorkClient c(QStringLiteral("Cliente %1").arg(i));
                 c.brief = words(i);
                 clients << c;
             }
             d.clients = clients;
         }},
    };
}

// The program's window, on a space of many records of one section.
struct LongLists : ::testing::Test {
    seeded::Office office;

    void plant(const LongList &l, int count)
    {
        ASSERT_TRUE(updated(*office.store, [&](WorkspaceData &d) { l.plant(d, office.clock.now(), count); }));
    }
    QScrollArea *sectionArea() const { return office.find<QScrollArea>(QStringLiteral("sectionContent")); }
    // The section's scroll range once it no longer changes by itself.
    int settledRange() const
    {
        QScrollBar *bar = sectionArea()->verticalScrollBar();
        int range = -1;
        drive::until(
            [&] {
                drive::runFor(300);
                return std::exchange(range, bar->maximum()) == bar->maximum();
            },
            20000, "the list's height to settle");
        return range;
    }
    // Whether `w` shows whole in the section.
    bool whole(const QWidget *w) const
    {
        const QRect at(w->mapTo(sectionArea()->viewport(), QPoint(0, 0)), w->size());
        return sectionArea()->viewport()->rect().contains(at);
    }
};

QString described(QWidget *w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Description); }

// The first control of `row` whose name starts with `name`.
QWidget *stopIn(QWidget *row, const QString &name)
{
    for (QWidget *w : row->findChildren<QWidget *>())
        if (w->objectName().startsWith(name) && (w->focusPolicy() & Qt::TabFocus))
            return w;
    return nullptr;
}

} // namespace

TEST_F(LongLists, PageDownFromARowInTheMiddleTakesTheKeyboardAPageAtATimeToTheEnd)
{
    for (const LongList &l : longLists()) {
        SCOPED_TRACE(Sections::title(l.section).toStdString());
        plant(l, 200);
        office.openSection(l.section);
        auto *list = need<Kit::LazyRows>(sectionArea(), l.list);
        QWidget *row = list->reveal(list->count() / 2);
        ASSERT_TRUE(row);
        seeded::Office::settle();
        QWidget *stop = stopIn(row, l.stop);
        ASSERT_TRUE(stop) << "no control named " << l.stop.toStdString() << "… in the middle row";
        stop->setFocus(Qt::TabFocusReason);
        seeded::Office::settle();

        // Each press takes the keyboard to the same control of a row further
        // on, shown whole and saying its place, until the last row has it.
        qsizetype at = list->count() / 2;
        for (int press = 1; at < list->count() - 1; ++press) {
            ASSERT_LT(press, 100) << "PageDown never reaches the end";
            drive::key(QApplication::focusWidget(), Qt::Key_PageDown);
            seeded::Office::settle();
            QWidget *focus = QApplication::focusWidget();
            const qsizetype now = list->rowOf(focus);
            ASSERT_GT(now, at) << "PageDown " << press << " stays on row " << at;
            EXPECT_TRUE(focus->objectName().startsWith(l.stop)) << focus->objectName().toStdString();
            EXPECT_TRUE(whole(focus)) << "row " << now;
            EXPECT_TRUE(described(focus).endsWith(Kit::LazyRows::placeText(now, list->count())))
                << described(focus).toStdString();
            at = now;
        }
        QWidget *last = list->rowWidget(list->count() - 1);
        ASSERT_TRUE(last);
        EXPECT_TRUE(whole(last));
    }
}

// The bar dragged to the middle of a list still measuring its rows, and
// the keyboard put on a row's control in view: PageDown at a reader's pace
// goes on a page at a time, each row reached shown whole, never staying
// on a row nor handing the key to the area around.
TEST_F(LongLists, PageDownGoesOnAfterTheBarWasMovedToTheMiddle)
{
    for (const LongList &l : longLists()) {
        SCOPED_TRACE(Sections::title(l.section).toStdString());
        plant(l, 1000);
        office.openSection(l.section);
        auto *list = need<Kit::LazyRows>(sectionArea(), l.list);
        QScrollBar *bar = sectionArea()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        drive::runFor(50);
        QWidget *stop = nullptr;
        for (QWidget *row : list->madeRows())
            if (!stop && whole(row))
                stop = stopIn(row, l.stop);
        ASSERT_TRUE(stop) << "no control in view";
        stop->setFocus(Qt::MouseFocusReason);
        drive::runFor(50);
        qsizetype at = list->rowOf(stop);
        for (int press = 1; press <= 8; ++press) {
            const int was = bar->value();
            drive::key(QApplication::focusWidget(), Qt::Key_PageDown);
            drive::runFor(100);
            QWidget *focus = QApplication::focusWidget();
            const qsizetype now = list->rowOf(focus);
            ASSERT_GT(now, at) << "PageDown " << press << " stays on row " << at;
            EXPECT_TRUE(whole(focus)) << "row " << now;
            EXPECT_GT(bar->value(), was) << "PageDown " << press;
            at = now;
        }
    }
}

// End and Home from a row's "Editar" go to the last and the first row; the
// whole list scrolls through with a range that holds still.
TEST_F(LongLists, EndAndHomeReachTheEndsOfAListWhoseRangeHoldsStill)
{
    for (const LongList &l : longLists()) {
        SCOPED_TRACE(Sections::title(l.section).toStdString());
        plant(l, 620);
        office.openSection(l.section);
        auto *list = need<Kit::LazyRows>(sectionArea(), l.list);
        QScrollBar *bar = sectionArea()->verticalScrollBar();
        const int range = settledRange();
        for (int step = 1; step <= 40; ++step) {
            bar->setValue(range * (step <= 20 ? step : 40 - step) / 20);
            seeded::Office::settle();
            ASSERT_EQ(bar->maximum(), range) << "at " << bar->value();
        }

        QWidget *stop = stopIn(list->reveal(0), l.stop);
        ASSERT_TRUE(stop);
        stop->setFocus(Qt::TabFocusReason);
        seeded::Office::settle();
        drive::key(stop, Qt::Key_End);
        seeded::Office::settle();
        QWidget *focus = QApplication::focusWidget();
        ASSERT_EQ(list->rowOf(focus), list->count() - 1);
        EXPECT_TRUE(whole(list->rowWidget(list->count() - 1)));
        EXPECT_TRUE(described(focus).endsWith(QStringLiteral("620 de 620"))) << described(focus).toStdString();
        drive::key(focus, Qt::Key_Home);
        seeded::Office::settle();
        ASSERT_EQ(list->rowOf(QApplication::focusWidget()), 0);
        EXPECT_TRUE(whole(QApplication::focusWidget()));
        EXPECT_EQ(bar->maximum(), range);
    }
}

// The board's cards, walked a page, the whole column at a time; the card
// with the keyboard says its place in its column.
TEST_F(LongLists, PageDownEndAndHomeWalkTheTaskBoard)
{
    ASSERT_TRUE(updated(*office.store, [&](WorkspaceData &d) {
        QList<WorkTask> tasks;
        for (int i = 0; i < 600; ++i)
            tasks << WorkTask(QStringLiteral("Tarefa %1").arg(i));
        d.tasks = tasks;
    }));
    office.openSection(SectionId::tasks);
    auto *board = office.find<TaskCards>(QStringLiteral("taskBoard"));
    board->setFocus(Qt::TabFocusReason);
    seeded::Office::settle();
    const QList<QUuid> column = board->shown(WorkStatus::todo);
    ASSERT_EQ(column.size(), 600);
    ASSERT_EQ(board->currentTask(), column.first());
    const auto place = [&] { return column.indexOf(board->currentTask().value_or(QUuid())); };
    const auto heard = [&] {
        QAccessibleInterface *card = QAccessible::queryAccessibleInterface(board)->focusChild();
        return card ? card->text(QAccessible::Description) : QString();
    };
    // The card with the keyboard shows whole in the section.
    const auto inView = [&] {
        const QRect card = board->partRect(board->currentTask().value_or(QUuid()), TaskCards::Part::card);
        return sectionArea()->viewport()->rect().contains(
            QRect(board->mapTo(sectionArea()->viewport(), card.topLeft()), card.size()));
    };

    drive::key(board, Qt::Key_PageDown);
    seeded::Office::settle();
    const qsizetype page = place();
    EXPECT_GT(page, 1);
    EXPECT_TRUE(inView());
    EXPECT_TRUE(heard().endsWith(Kit::LazyRows::placeText(page, 600))) << heard().toStdString();
    drive::key(board, Qt::Key_PageDown);
    seeded::Office::settle();
    EXPECT_GT(place(), page);
    drive::key(board, Qt::Key_End);
    seeded::Office::settle();
    EXPECT_EQ(place(), 599);
    EXPECT_TRUE(inView());
    EXPECT_TRUE(heard().endsWith(QStringLiteral("600 de 600"))) << heard().toStdString();
    drive::key(board, Qt::Key_PageUp);
    seeded::Office::settle();
    EXPECT_LT(place(), 599);
    EXPECT_GT(place(), 599 - 2 * page);
    drive::key(board, Qt::Key_Home);
    seeded::Office::settle();
    EXPECT_EQ(place(), 0);
    EXPECT_TRUE(inView());
}

// The tasks as a list: the cards are drawn, and laid out as they are
// needed; the list's height is soon that of every card, and the handle of
// the scroll bar stays under the pointer while it is dragged.
TEST_F(LongLists, TheTaskListKeepsItsScrollRangeWhileItIsScrolled)
{
    ASSERT_TRUE(updated(*office.store, [&](WorkspaceData &d) {
        QList<WorkTask> tasks;
        for (int i = 0; i < 600; ++i) {
            WorkTask t(QStringLiteral("Tarefa %1 ").arg(i) + words(i));
            if (i % 4 == 0)
                t.checks = QList<WorkCheck>{WorkCheck(QStringLiteral("Rever"))};
            if (i % 3 == 0)
                t.due = Days::addDays(office.clock.now(), i % 20 - 10);
            tasks << t;
        }
        d.tasks = tasks;
    }));
    office.openSection(SectionId::tasks);
    drive::click(office.find<QPushButton>(QStringLiteral("taskViewList")));
    seeded::Office::settle();
    // The list open a moment, its height no longer changing by itself.
    QScrollBar *bar = sectionArea()->verticalScrollBar();
    int range = -1;
    drive::until(
        [&] {
            drive::runFor(300);
            return std::exchange(range, bar->maximum()) == bar->maximum();
        },
        20000, "the list's height to settle");
    ASSERT_GT(range, 50000);
    // Dragged down to the end and back, a twentieth at a time.
    for (int step = 1; step <= 40; ++step) {
        bar->setValue(range * (step <= 20 ? step : 40 - step) / 20);
        seeded::Office::settle();
        ASSERT_EQ(bar->maximum(), range) << "at " << bar->value();
    }
}

// The cards out of sight are laid out on idle turns only while the tasks
// are shown. Left for another section with the keyboard in it, the list
// stays a while for the screen reader, hidden: it lays out nothing more
// (its height estimate stays as it was) rather than take a share of the
// turns the next section draws in.
TEST_F(LongLists, AListLeftForAnotherSectionLaysOutNothingMore)
{
    ASSERT_TRUE(updated(*office.store, [&](WorkspaceData &d) {
        QList<WorkTask> tasks;
        for (int i = 0; i < 4000; ++i)
            tasks << WorkTask(QStringLiteral("Tarefa %1 ").arg(i) + words(i));
        d.tasks = tasks;
    }));
    office.openSection(SectionId::tasks);
    drive::click(office.find<QPushButton>(QStringLiteral("taskViewList")));
    seeded::Office::settle();
    const QPointer<TaskCards> list = office.find<TaskCards>(QStringLiteral("taskList"));
    ASSERT_TRUE(list);
    list->setFocus(Qt::TabFocusReason);
    seeded::Office::settle();

    office.openSection(SectionId::today);
    ASSERT_TRUE(list);
    ASSERT_FALSE(list->isVisible());
    const int left = list->heightForWidth(list->width());
    drive::runFor(600);
    ASSERT_TRUE(list) << "the list went before the screen reader's time";
    EXPECT_EQ(list->heightForWidth(list->width()), left);
}

// A section opened again starts at the top, as every newly chosen section
// does, even when it was left scrolled down with the keyboard on a row far
// in its list.
TEST_F(LongLists, ASectionLeftScrolledDownOpensAgainAtTheTop)
{
    const LongList pages = longLists().first();
    plant(pages, 200);
    office.openSection(pages.section);
    auto *list = need<Kit::LazyRows>(sectionArea(), pages.list);
    QWidget *stop = stopIn(list->reveal(150), pages.stop);
    ASSERT_TRUE(stop);
    stop->setFocus(Qt::TabFocusReason);
    seeded::Office::settle();
    drive::key(stop, Qt::Key_PageDown);
    seeded::Office::settle();
    ASSERT_GT(sectionArea()->verticalScrollBar()->value(), 0);

    drive::click(office.find<QPushButton>(QStringLiteral("section:Hoje")));
    seeded::Office::settle();
    drive::click(office.find<QPushButton>(QStringLiteral("section:") + Sections::title(pages.section)));
    seeded::Office::settle();
    EXPECT_EQ(sectionArea()->verticalScrollBar()->value(), 0);
}
