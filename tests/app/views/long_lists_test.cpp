// The long lists of the command centre in the program's window, walked by
// the keyboard and the scroll bar: PageDown from a row in the middle goes on
// a page at a time to the end of the list, the task list keeps its scroll
// range while it is dragged, and a section opened again starts at the top.
#include "testing.h"
#include "drive.h"
#include "seeded_office.h"

#include "finance/book.h"
#include "ui/lazy_rows.h"
#include "world/store.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// A section with hundreds of records whose rows differ in height (some
// texts wrap over several lines, some rows have a line more), so that the
// list grows and shrinks as its rows are measured.
struct LongList {
    QString section;   // its title in the command centre
    QString list;      // the list's object name
    QString stop;      // a control of each row
    std::function<void(WorkspaceData &, Instant now, int count)> plant;
};

QString words(int i) { return QStringLiteral("palavra ").repeated(1 + (i * 37) % 60); }

QList<LongList> longLists()
{
    return {
        {QStringLiteral("Biblioteca"), QStringLiteral("knowledgeList"), QStringLiteral("editPageButton"),
         [](WorkspaceData &d, Instant now, int count) {
             QList<Knowledge> pages;
             for (int i = 0; i < count; ++i)
                 pages << Knowledge(QStringLiteral("Página %1").arg(i), words(i), now);
             d.knowledge = pages;
         }},
        {QStringLiteral("Financeiro"), QStringLiteral("financeCards"), QStringLiteral("financeEdit-"),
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
        {QStringLiteral("Clientes"), QStringLiteral("clientCards"), QStringLiteral("clientEdit-"),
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
        ASSERT_TRUE(office.store->updateWorkspace([&](WorkspaceData &d) { l.plant(d, office.clock.now(), count); }));
    }
    QScrollArea *sectionArea() const { return office.find<QScrollArea>(QStringLiteral("sectionContent")); }
};

// The first control of `row` whose name starts with `name`.
QWidget *stopIn(QWidget *row, const QString &name)
{
    for (QWidget *w : row->findChildren<QWidget *>())
        if (w->objectName().startsWith(name) && (w->focusPolicy() & Qt::TabFocus))
            return w;
    return nullptr;
}

} // namespace

TEST_F(LongLists, PageDownFromARowInTheMiddleGoesOnAPageAtATimeToTheEnd)
{
    for (const LongList &l : longLists()) {
        SCOPED_TRACE(l.section.toStdString());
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

        // Each press shows the next page, as the rows there are made and
        // measured, until the end of the list shows; the keyboard stays.
        QScrollBar *bar = sectionArea()->verticalScrollBar();
        for (int press = 1; bar->value() < bar->maximum(); ++press) {
            ASSERT_LT(press, 100) << "PageDown never reaches the end";
            const int was = bar->value();
            drive::key(QApplication::focusWidget(), Qt::Key_PageDown);
            seeded::Office::settle();
            ASSERT_GT(bar->value(), was) << "PageDown " << press << " stays at " << was << " of " << bar->maximum();
        }
        EXPECT_EQ(QApplication::focusWidget(), stop);
        QWidget *last = list->rowWidget(list->count() - 1);
        ASSERT_TRUE(last);
        const QRect at(last->mapTo(sectionArea()->viewport(), QPoint(0, 0)), last->size());
        EXPECT_TRUE(sectionArea()->viewport()->rect().contains(at));
    }
}

// The tasks as a list: the cards are drawn, and laid out as they are
// needed; the list's height is soon that of every card, and the handle of
// the scroll bar stays under the pointer while it is dragged.
TEST_F(LongLists, TheTaskListKeepsItsScrollRangeWhileItIsScrolled)
{
    ASSERT_TRUE(office.store->updateWorkspace([&](WorkspaceData &d) {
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
    office.openSection(QStringLiteral("Tarefas"));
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
    drive::click(office.find<QPushButton>(QStringLiteral("section:") + pages.section));
    seeded::Office::settle();
    EXPECT_EQ(sectionArea()->verticalScrollBar()->value(), 0);
}
