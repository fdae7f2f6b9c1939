// A board given less width than four columns of their least width (larger
// text, a narrow section) stands in two rows of two columns, each as wide as
// half the board, rather than wrap its cards to a word a line.
#include "testing.h"

#include "dashboard/views/task_card.h"
#include "ui/lines_label.h"
#include "ui/screen_fit.h"
#include "ui/text_size.h"
#include "world/store.h"
#include "writes.h"

#include <QPaintEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// Where the cards of each column lie together, at `width`.
QList<QRect> columns(TaskCards &cards, int width)
{
    cards.resize(width, cards.heightForWidth(width));
    QList<QRect> out;
    for (WorkStatus s : {WorkStatus::todo, WorkStatus::progress, WorkStatus::review, WorkStatus::done}) {
        QRect all;
        for (const QUuid &id : cards.shown(s))
            all = all.united(cards.partRect(id, TaskCards::Part::card));
        out << all;
    }
    return out;
}

// A space of `count` tasks titled `title` with their number (`%1`), their
// statuses in turn.
struct Space {
    FixedClock clock{Instant{5000}};
    QTemporaryDir dir;
    Store store{Store::Options{dir.path(), &clock}};

    Space(int count, const QString &title)
    {
        drive::follow(store);
        EXPECT_TRUE(updated(store, [&](WorkspaceData &d) {
            d.tasks.clear();
            for (int i = 0; i < count; ++i) {
                WorkTask t(title.arg(i));
                t.status = WorkStatus(i % 4);
                d.tasks.append(t);
            }
        }));
    }
};

} // namespace

TEST(TaskBoardRows, ABoardTooNarrowForFourColumnsStandsInTwoRowsOfTwo)
{
    Space space(12, QStringLiteral("Preparar a montra de primavera número %1"));
    TaskCards cards(space.store, space.clock, TaskCards::Mode::board);
    cards.setTasks(space.store.world().workspace().tasks);

    // Wide: four columns side by side, from the same top.
    const QList<QRect> wide = columns(cards, 1200);
    for (int col = 1; col < 4; ++col) {
        EXPECT_EQ(wide[col].top(), wide[0].top()) << col;
        EXPECT_GT(wide[col].left(), wide[col - 1].right()) << col;
    }

    // Narrow: "A fazer" and "Em curso" side by side, the other two under
    // them, below the longer of the two; every card keeps its least width.
    const int narrow = 2 * Kit::textScaled(120) + 180;
    const QList<QRect> two = columns(cards, narrow);
    EXPECT_EQ(two[1].top(), two[0].top());
    EXPECT_GT(two[1].left(), two[0].right());
    for (int col : {2, 3}) {
        EXPECT_EQ(two[col].left(), two[col - 2].left()) << col;
        EXPECT_GT(two[col].top(), std::max(two[0].bottom(), two[1].bottom())) << col;
        // Its header too stands under the first row, over its own cards.
        const QRect header = cards.columnHeader(WorkStatus(col)).titleRect;
        EXPECT_GT(header.top(), std::max(two[0].bottom(), two[1].bottom())) << col;
        EXPECT_LT(header.bottom(), two[col].top()) << col;
    }
    for (const QRect &c : two)
        EXPECT_GE(c.width(), Kit::textScaled(120) - 24);
    // The board is as tall as its lower row.
    EXPECT_GT(cards.heightForWidth(narrow), std::max(two[2].bottom(), two[3].bottom()));
}

// A long board opens after laying out what is on screen; its second row
// waits. Reached first, before the first row's cards are laid out, a card
// of the second row still lies under every card of the first, and the
// board's height is that of its lower row.
TEST(TaskBoardRows, ASecondRowReachedFirstStandsUnderTheWholeFirstRow)
{
    FixedClock clock{Instant{5000}};
    QTemporaryDir dir;
    Store store(Store::Options{dir.path(), &clock});
    drive::follow(store);
    ASSERT_TRUE(updated(store, [](WorkspaceData &d) {
        d.tasks.clear();
        // Titles of one to many lines, so the first cards' average height
        // is not the rest's.
        for (int i = 0; i < 300; ++i) {
            WorkTask t(QStringLiteral("Rever a encomenda %1").arg(i) +
                       QStringLiteral(" com o fornecedor de tecidos").repeated(i < 20 ? 0 : i % 5));
            t.status = i < 280 ? WorkStatus(i % 2) : WorkStatus(2 + i % 2);
            d.tasks.append(t);
        }
    }));
    TaskCards cards(store, clock, TaskCards::Mode::board);
    cards.setTasks(store.world().workspace().tasks);
    const int narrow = 2 * Kit::textScaled(120) + 180;
    cards.resize(narrow, cards.heightForWidth(narrow));

    const QRect second = cards.partRect(cards.shown(WorkStatus::done).first(), TaskCards::Part::card);
    const QRect header = cards.columnHeader(WorkStatus::review).titleRect;
    int firstRowBottom = 0;
    for (WorkStatus s : {WorkStatus::todo, WorkStatus::progress})
        for (const QUuid &id : cards.shown(s))
            firstRowBottom = std::max(firstRowBottom, cards.partRect(id, TaskCards::Part::card).bottom());
    EXPECT_GT(header.top(), firstRowBottom);
    EXPECT_GT(second.top(), header.bottom());
    // Laid out again for the same width, the card stays where it was.
    EXPECT_EQ(cards.partRect(cards.shown(WorkStatus::done).first(), TaskCards::Part::card), second);

    int lowest = 0;
    for (WorkStatus s : {WorkStatus::review, WorkStatus::done})
        for (const QUuid &id : cards.shown(s))
            lowest = std::max(lowest, cards.partRect(id, TaskCards::Part::card).bottom());
    EXPECT_GT(cards.heightForWidth(narrow), lowest);
}

// A board set into a scrolling area, as a section shows it, is measured by
// the layouts before it has a width of its own: at a new widget's hundred
// pixels, and at their guesses. Its cards are laid out only at the width it
// is given, so none of its texts is wrapped on the way, and the board then
// takes the height its cards take there.
TEST(TaskBoardRows, ABoardIsLaidOutOnlyAtTheWidthItIsGiven)
{
    Space space(400, QStringLiteral("Confirmar com o armazém a entrega das encomendas do lote %1"));
    // As the section's host holds it.
    QWidget window;
    auto *holder = new QVBoxLayout(&window);
    window.resize(1000, 600);
    window.show();
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    auto *page = new QWidget;
    auto *stack = new QVBoxLayout(page);
    auto *cards = new TaskCards(space.store, space.clock, TaskCards::Mode::board, page);
    cards->setTasks(space.store.world().workspace().tasks);
    stack->addWidget(cards);

    const quint64 before = Kit::textsLaidOut();
    area->setWidget(page);
    EXPECT_EQ(Kit::textsLaidOut(), before) << "no card is laid out before the board has its width";

    holder->addWidget(area);
    Kit::showLaidOut(area, holder);
    EXPECT_GT(Kit::textsLaidOut(), before);
    // What shows is laid out for the width the board took, and so is its
    // height.
    const QRect first = cards->partRect(cards->shown(WorkStatus::todo).first(), TaskCards::Part::card);
    EXPECT_GT(first.width(), 100);
    EXPECT_LT(first.right(), cards->width());
    EXPECT_EQ(cards->height(), cards->heightForWidth(cards->width()));
}

// A card measured before it shows (a list's row measures the card it holds
// so, at the row's width) takes its exact height there, wrapped title and
// all, not an estimate.
TEST(TaskBoardRows, AFewCardsMeasuredBeforeTheyShowTakeTheirExactHeight)
{
    Space space(1, QStringLiteral("Confirmar com o armazém a entrega das encomendas do lote de primavera %1"));
    TaskCards cards(space.store, space.clock, TaskCards::Mode::list);
    cards.setTasks(space.store.world().workspace().tasks);
    const int measured = cards.heightForWidth(300);
    EXPECT_EQ(measured, TaskCards::listHeight(*cards.cardLines(0), 300));
    WorkArea::CardLines shortTitle = *cards.cardLines(0);
    shortTitle.title = QStringLiteral("Curto");
    EXPECT_GT(measured, TaskCards::listHeight(shortTitle, 300));
}

// The keyboard's ring lies inside the current card: the board taking the
// keyboard or giving it up (a status menu opened from a card and closed
// again) draws that card again, not the whole of the board in view.
TEST(TaskBoardFocus, TakingOrLeavingTheKeyboardDrawsTheCurrentCardAlone)
{
    Space space(40, QStringLiteral("Confirmar a entrega do lote %1"));
    QWidget window;
    auto *holder = new QVBoxLayout(&window);
    auto *other = new QPushButton(QStringLiteral("Outro"));
    holder->addWidget(other);
    auto *cards = new TaskCards(space.store, space.clock, TaskCards::Mode::board);
    cards->setTasks(space.store.world().workspace().tasks);
    holder->addWidget(cards, 1);
    window.resize(1000, 700);
    window.show();
    other->setFocus();
    drive::settle();

    struct Painted : QObject {
        QRegion region;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                region += static_cast<QPaintEvent *>(event)->region();
            return false;
        }
    } painted;
    cards->installEventFilter(&painted);
    cards->setFocus(Qt::TabFocusReason);
    drive::settle();
    ASSERT_TRUE(cards->currentTask());
    const QRect current = cards->partRect(*cards->currentTask(), TaskCards::Part::card);
    EXPECT_FALSE(painted.region.isEmpty());
    EXPECT_EQ(painted.region.boundingRect(), current);

    painted.region = QRegion();
    other->setFocus(Qt::TabFocusReason);
    drive::settle();
    EXPECT_EQ(painted.region.boundingRect(), current);
}
