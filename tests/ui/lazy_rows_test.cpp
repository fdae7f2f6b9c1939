// A list of thousands of rows in a scrolling area makes the rows a screen
// shows: it scrolls as if every row were there, keeps its length while it
// scrolls, takes in a change by remaking only the rows that changed, and
// walks by the keyboard from row to row in order however far the rows reach,
// a row, a page or the whole list at a time.
#include "testing.h"
#include "drive.h"
#include "assistive.h"

#include "ui/kit.h"
#include "ui/lazy_rows.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <memory>
#include <utility>

namespace {

// What a row of the list below shows.
struct Row {
    QString key, text;
    int height = 0;
    bool operator==(const Row &) const = default;
    friend size_t qHash(const Row &r, size_t seed) { return qHashMulti(seed, r.key, r.text, r.height); }
};

struct Rows : ::testing::Test {
    QList<QString> keys, texts;
    QList<int> heights;
    std::unique_ptr<QWidget> window;
    QScrollArea *area = nullptr;
    Kit::LazyRows *list = nullptr;
    QPushButton *before = nullptr, *after = nullptr;
    int made = 0;     // rows made since the start
    int measured = 0; // rows measured from their values since the start

    void fill(int count, const std::function<int(int)> &height = [](int) { return 30; })
    {
        for (int i = 0; i < count; ++i) {
            keys << QStringLiteral("k%1").arg(i);
            texts << QStringLiteral("Linha %1").arg(i);
            heights << height(i);
        }
    }

    void open(int spacing = 4)
    {
        window = std::make_unique<QWidget>();
        auto *outer = new QVBoxLayout(window.get());
        area = new QScrollArea(window.get());
        area->setWidgetResizable(true);
        outer->addWidget(area);
        auto *inner = new QWidget;
        auto *stack = new QVBoxLayout(inner);
        before = Kit::button(QStringLiteral("Antes"), QStringLiteral("before"), inner);
        stack->addWidget(before);
        list = new Kit::LazyRows(
            QStringLiteral("rows"), spacing, 25, [this](qsizetype i) { return Row{keys.at(i), texts.at(i), heights.at(i)}; },
            [this](const Row &r, QWidget *parent) {
                ++made;
                auto *row = new QWidget(parent);
                row->setObjectName(QStringLiteral("row"));
                row->setAccessibleName(r.text);
                if (r.key.endsWith(QLatin1Char('0')))
                    row->setAccessibleDescription(QStringLiteral("Dezena"));
                row->setFixedHeight(r.height);
                auto *line = new QHBoxLayout(row);
                line->setContentsMargins(0, 0, 0, 0);
                auto *label = Kit::plainLabel(r.text, Kit::TextStyle::body, row);
                label->setObjectName(QStringLiteral("rowText"));
                line->addWidget(label, 1);
                line->addWidget(Kit::button(QStringLiteral("Abrir ") + r.key, QStringLiteral("rowButton"), row));
                return row;
            },
            [this](const Row &r, const Kit::Ruler &) {
                ++measured;
                return r.height;
            },
            inner);
        list->setRows(keys);
        stack->addWidget(list);
        after = Kit::button(QStringLiteral("Depois"), QStringLiteral("after"), inner);
        stack->addWidget(after);
        stack->addStretch();
        area->setWidget(inner);
        window->resize(420, 320);
        window->show();
        drive::activate(window.get());
        drive::settle();
    }

    QScrollBar *bar() const { return area->verticalScrollBar(); }
    void scrollTo(int value)
    {
        bar()->setValue(value);
        drive::settle();
    }
    // The button with the keyboard, by the key it opens ("k12"), or what has it.
    static QString focusedKey()
    {
        QWidget *w = QApplication::focusWidget();
        if (!w)
            return QStringLiteral("(nothing)");
        if (auto *b = qobject_cast<QPushButton *>(w); b && b->text().startsWith(QStringLiteral("Abrir ")))
            return b->text().mid(6);
        return w->objectName();
    }
    // Whether `w` lies whole inside the area's viewport.
    bool inView(const QWidget *w) const
    {
        const QRect at(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
        return area->viewport()->rect().contains(at);
    }
    QWidget *row(qsizetype i) const { return list->rowWidget(i); }
    static QString told(QWidget *w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Description); }
    // The range of the scroll bar once it no longer changes by itself.
    int settledRange()
    {
        int range = -1;
        drive::until(
            [&] {
                drive::runFor(100);
                return std::exchange(range, bar()->maximum()) == bar()->maximum();
            },
            10000, "the list's height to settle");
        return range;
    }
    QString rowText(qsizetype i) const
    {
        QWidget *r = row(i);
        return r ? need<QLabel>(r, QStringLiteral("rowText"))->text() : QStringLiteral("(not made)");
    }
    // The made rows lie in order, one spacing apart where they follow each
    // other, none over another.
    void expectInOrder(int spacing = 4) const
    {
        QWidget *previous = nullptr;
        qsizetype previousIndex = -2;
        for (qsizetype i = 0; i < list->count(); ++i) {
            QWidget *r = row(i);
            if (!r)
                continue;
            EXPECT_EQ(r->height(), heights.at(i)) << "row " << i;
            if (previous && previousIndex == i - 1) {
                EXPECT_EQ(r->y(), previous->geometry().bottom() + 1 + spacing) << "row " << i;
            } else if (previous) {
                EXPECT_GT(r->y(), previous->geometry().bottom()) << "row " << i;
            }
            previous = r;
            previousIndex = i;
        }
    }
};

TEST_F(Rows, ThousandsOfRowsScrollAsIfAllWereThereButOnlyThoseInViewAreMade)
{
    fill(5000);
    open();
    EXPECT_EQ(list->height(), 5000 * 30 + 4999 * 4);
    EXPECT_LT(list->madeRows().size(), 40);
    EXPECT_LT(every(list).size(), 200);
    EXPECT_EQ(rowText(0), QStringLiteral("Linha 0"));
    EXPECT_TRUE(inView(row(0)));

    // Halfway and to the end: the rows there are made and shown, those far
    // behind are gone.
    scrollTo(bar()->maximum() / 2);
    const qsizetype middle = 2500;
    ASSERT_TRUE(row(middle)) << "the middle row is not made";
    EXPECT_TRUE(row(middle)->isVisible());
    EXPECT_EQ(rowText(middle), QStringLiteral("Linha 2500"));
    EXPECT_FALSE(row(100));
    scrollTo(bar()->maximum());
    ASSERT_TRUE(row(4999));
    EXPECT_TRUE(inView(row(4999)));
    EXPECT_FALSE(row(middle));
    EXPECT_LT(every(list).size(), 200);
    expectInOrder();

    // A row far away is brought into view on request.
    QWidget *far = list->reveal(1234);
    ASSERT_TRUE(far);
    drive::settle();
    EXPECT_TRUE(inView(far));
    EXPECT_EQ(rowText(1234), QStringLiteral("Linha 1234"));
}

TEST_F(Rows, ACommitRemakesTheRowsThatChangedAndKeepsTheRestAndTheScroll)
{
    fill(2000);
    open();
    settledRange(); // every row measured
    scrollTo(bar()->maximum() / 2);
    const int scrolled = bar()->value();
    const QList<QWidget *> before = list->madeRows();
    ASSERT_TRUE(row(1000));
    QWidget *changing = row(1000);
    QWidget *staying = row(1001);
    made = 0;

    texts[1000] = QStringLiteral("Linha revista");
    texts[1999] = QStringLiteral("Fim revisto"); // made too: the last row always is
    list->setRows(keys);
    drive::settle();
    EXPECT_EQ(made, 2);
    EXPECT_NE(row(1000), changing);
    EXPECT_EQ(rowText(1000), QStringLiteral("Linha revista"));
    EXPECT_EQ(row(1001), staying);
    EXPECT_EQ(rowText(1999), QStringLiteral("Fim revisto"));
    EXPECT_EQ(bar()->value(), scrolled);
    EXPECT_EQ(list->indexOf(QStringLiteral("k1001")), 1001);

    // A row gone from the middle: those after it move up into its place,
    // each keeping its widget.
    keys.removeAt(1000);
    texts.removeAt(1000);
    heights.removeAt(1000);
    made = 0;
    list->setRows(keys);
    drive::settle();
    EXPECT_EQ(row(1000), staying);
    // Each key is found at its new place.
    EXPECT_EQ(list->indexOf(QStringLiteral("k1001")), 1000);
    EXPECT_EQ(list->indexOf(QStringLiteral("k1000")), -1);
    EXPECT_EQ(list->indexOf(QStringLiteral("k1999")), 1998);
    EXPECT_LE(made, 1);
    expectInOrder();
    EXPECT_NEAR(list->madeRows().size(), before.size(), 1);
}

TEST_F(Rows, TabWalksFromRowToRowInOrderAndShiftTabComesInAtTheEnd)
{
    fill(3000);
    open();
    before->setFocus(Qt::TabFocusReason);
    // Far past the rows made at first, each one in turn, each in view.
    for (int i = 0; i < 30; ++i) {
        drive::key(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(focusedKey(), QStringLiteral("k%1").arg(i));
        EXPECT_TRUE(inView(QApplication::focusWidget())) << "k" << i;
    }
    // Changed rows keep their Tab order: from the control before the list,
    // Tab goes to the first row again.
    texts[0] = QStringLiteral("Primeira revista");
    list->setRows(keys);
    drive::settle();
    before->setFocus(Qt::TabFocusReason);
    drive::key(before, Qt::Key_Tab);
    EXPECT_EQ(focusedKey(), QStringLiteral("k0"));

    // From the control after the list, Shift+Tab goes to its last row.
    after->setFocus(Qt::TabFocusReason);
    QKeyEvent backtab(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::sendEvent(after, &backtab);
    drive::settle();
    EXPECT_EQ(focusedKey(), QStringLiteral("k2999"));
    EXPECT_TRUE(inView(QApplication::focusWidget()));
}

TEST_F(Rows, AScreenReaderMeetsTheMadeRowsInOrderUnderTheirOwnNames)
{
    fill(3000);
    open();
    // Made out of order: the rows around the middle first, then those above
    // it as the list scrolls back up, then one remade by a commit.
    scrollTo(bar()->maximum() / 2);
    scrollTo(bar()->value() - area->viewport()->height() * 2);
    texts[1490] = QStringLiteral("Linha revista");
    list->setRows(keys);
    drive::settle();
    ASSERT_TRUE(row(1490));

    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(list);
    ASSERT_TRUE(access);
    QStringList names;
    for (int i = 0; i < access->childCount(); ++i)
        names << access->child(i)->text(QAccessible::Name);
    QStringList expected;
    for (qsizetype i = 0; i < list->count(); ++i)
        if (row(i))
            expected << texts.at(i);
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(names.contains(QStringLiteral("Linha revista")));

    // A row's controls keep their names too.
    QAccessibleInterface *button =
        QAccessible::queryAccessibleInterface(need<QPushButton>(row(1490), QStringLiteral("rowButton")));
    EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("Abrir k1490"));
}

TEST_F(Rows, AScreenReaderHearsAListOfSoManyRowsAndEachRowsPlaceInIt)
{
    fill(70);
    open();
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(list);
    ASSERT_TRUE(access);
    EXPECT_EQ(access->role(), QAccessible::List);
    // Named by its whole count: a reader counts the items it is shown, the
    // rows made.
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("70 itens"));
    QWidget *third = list->reveal(2);
    ASSERT_TRUE(third);
    EXPECT_EQ(told(third), QStringLiteral("3 de 70"));
    // A group, which a reader neither counts as an item nor takes for a
    // window, as it would a frame.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(third)->role(), QAccessible::Grouping);
    // After the row's own description, which comes first.
    EXPECT_EQ(told(list->reveal(10)), QStringLiteral("Dezena · 11 de 70"));

    // A row gone before them: the others move up a place, and the list
    // says its new count.
    keys.removeFirst();
    texts.removeFirst();
    heights.removeFirst();
    list->setRows(keys);
    drive::settle();
    EXPECT_EQ(row(1), third);
    EXPECT_EQ(told(third), QStringLiteral("2 de 69"));
    EXPECT_EQ(told(list->reveal(9)), QStringLiteral("Dezena · 10 de 69"));
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("69 itens"));

    // The control that has the keyboard says its row's place, after its own
    // description, and follows the row as it moves, also once left: a
    // reader a second behind the keys still reads it there.
    auto *button = need<QPushButton>(third, QStringLiteral("rowButton"));
    button->setAccessibleDescription(QStringLiteral("Abre a linha"));
    button->setFocus(Qt::TabFocusReason);
    drive::settle();
    EXPECT_EQ(told(button), QStringLiteral("Abre a linha · 2 de 69"));
    keys.removeFirst();
    texts.removeFirst();
    heights.removeFirst();
    list->setRows(keys);
    drive::settle();
    ASSERT_EQ(QApplication::focusWidget(), button);
    EXPECT_EQ(told(button), QStringLiteral("Abre a linha · 1 de 68"));
    after->setFocus(Qt::TabFocusReason);
    drive::settle();
    EXPECT_EQ(told(button), QStringLiteral("Abre a linha · 1 de 68"));
    // ... and kept up to date there as the list changes.
    keys.removeLast();
    texts.removeLast();
    heights.removeLast();
    list->setRows(keys);
    drive::settle();
    ASSERT_EQ(row(0), third);
    EXPECT_EQ(told(button), QStringLiteral("Abre a linha · 1 de 67"));
    EXPECT_EQ(Kit::LazyRows::countText(1), QStringLiteral("1 item"));
    EXPECT_EQ(Kit::LazyRows::placeText(19999, 20000), QStringLiteral("20\u00a0000 de 20\u00a0000"));
}

TEST_F(Rows, TheKeyboardStaysOnARowThatIsRemadeOrMovesToTheOneTakingItsPlace)
{
    fill(500);
    open();
    QWidget *button = need<QPushButton>(list->reveal(40), QStringLiteral("rowButton"));
    button->setFocus(Qt::TabFocusReason);
    drive::settle();
    texts[40] = QStringLiteral("Linha revista");
    list->setRows(keys);
    drive::settle();
    EXPECT_EQ(focusedKey(), QStringLiteral("k40"));
    EXPECT_EQ(rowText(40), QStringLiteral("Linha revista"));

    keys.removeAt(40);
    texts.removeAt(40);
    heights.removeAt(40);
    const QPointer<QWidget> gone(list->rowWidget(40));
    list->setRows(keys);
    drive::settle();
    EXPECT_EQ(focusedKey(), QStringLiteral("k41"));
    // The row that had the keyboard lives on a while, hidden and out of the
    // window: a screen reader a second behind the keys still asks about it
    // as it says where the keyboard went, and says nothing at all when it is
    // gone from the program already.
    drive::runFor(500);
    ASSERT_TRUE(gone);
    EXPECT_FALSE(gone->isVisible());
    EXPECT_FALSE(window->isAncestorOf(gone));

    // The last row gone, the keyboard goes to the one before it.
    need<QPushButton>(list->reveal(keys.size() - 1), QStringLiteral("rowButton"))->setFocus();
    keys.removeLast();
    texts.removeLast();
    heights.removeLast();
    list->setRows(keys);
    drive::settle();
    EXPECT_EQ(focusedKey(), QStringLiteral("k498"));
}

TEST_F(Rows, RowsOfManyHeightsTakeTheirOwnAndWhatShowsStaysPutAsTheyAreMeasured)
{
    fill(3000, [](int i) { return 20 + (i % 7) * 15; });
    open();
    scrollTo(bar()->maximum());
    ASSERT_TRUE(row(2999));
    EXPECT_TRUE(inView(row(2999)));
    // Up through rows never measured: the row at the top of the view stays
    // where it was on the screen while those above it take their heights.
    for (int step = 0; step < 20; ++step) {
        // The first row reaching below the middle of the view.
        const int y = area->viewport()->height() / 2;
        QWidget *shown = nullptr;
        for (QWidget *r : list->madeRows())
            if (!shown && r->mapTo(area->viewport(), QPoint(0, r->height())).y() > y)
                shown = r;
        ASSERT_TRUE(shown);
        const QString text = need<QLabel>(shown, QStringLiteral("rowText"))->text();
        const int was = shown->mapTo(area->viewport(), QPoint(0, 0)).y();
        const int by = area->viewport()->height() / 2;
        scrollTo(bar()->value() - by);
        ASSERT_TRUE(shown->isVisible()) << text.toStdString();
        EXPECT_EQ(shown->mapTo(area->viewport(), QPoint(0, 0)).y(), was + by) << text.toStdString();
        expectInOrder();
    }
}

TEST(LazyRowsSizes, ARowWhoseContentGrowsTakesItsNewHeightAndPushesTheRestDown)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    QList<QString> texts{QStringLiteral("Curto"), QStringLiteral("Curto"), QStringLiteral("Curto")};
    auto *list = new Kit::LazyRows(
        QStringLiteral("rows"), 6, 20, [&](qsizetype i) { return texts.at(i); },
        [&](const QString &text, QWidget *parent) {
            auto *row = new QWidget(parent);
            auto *line = new QVBoxLayout(row);
            line->setContentsMargins(4, 4, 4, 4);
            auto *label = Kit::plainLabel(text, Kit::TextStyle::body, row);
            label->setObjectName(QStringLiteral("rowText"));
            label->setWordWrap(true);
            line->addWidget(label);
            return row;
        },
        [](const QString &text, const Kit::Ruler &ruler) {
            return ruler.wrapped(text, Kit::TextStyle::body, ruler.width() - 8) + 8;
        },
        &window);
    list->setRows({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    column->addWidget(list);
    column->addStretch();
    window.resize(300, 600);
    window.show();
    drive::settle();
    QWidget *first = list->rowWidget(0), *second = list->rowWidget(1), *third = list->rowWidget(2);
    ASSERT_TRUE(first && second && third);
    const int was = first->height();

    // Its text wraps over several lines: the row grows, the others follow.
    need<QLabel>(first, QStringLiteral("rowText"))->setText(QString(QStringLiteral("palavra ")).repeated(40));
    drive::settle();
    EXPECT_GT(first->height(), 3 * was);
    EXPECT_EQ(second->y(), first->geometry().bottom() + 1 + 6);
    // A row given a height of its own keeps it.
    second->setFixedHeight(90);
    drive::settle();
    EXPECT_EQ(second->height(), 90);
    EXPECT_EQ(third->y(), second->geometry().bottom() + 1 + 6);
    EXPECT_EQ(list->height(), third->geometry().bottom() + 1);
}

// The first rows are short and the others of many heights: counted at the
// first ones' mean, the list would grow and shrink as it scrolls. Measured
// while the list stands open, its height is that of its rows, which the
// scroll bar keeps from the top to the end; the end shows its last row whole.
TEST_F(Rows, RowsOfMixedHeightsKeepTheListsLengthWhileItScrolls)
{
    fill(600, [](int i) { return i < 12 ? 24 : 30 + (i * 37) % 97; });
    open();
    const int range = settledRange();
    int rows = 599 * 4;
    for (int h : heights)
        rows += h;
    EXPECT_EQ(list->height(), rows);
    for (int step = 1; step <= 40; ++step) {
        scrollTo(range * (step <= 20 ? step : 40 - step) / 20);
        ASSERT_EQ(bar()->maximum(), range) << "at " << bar()->value();
    }
    scrollTo(range);
    ASSERT_TRUE(row(599));
    EXPECT_TRUE(inView(row(599)));
}

// Held (to time a screen's opening alone), the lists measure nothing out of
// sight: the rows far from the view count at their estimate, and only the
// rows in view and around them are made; released, every row is measured.
TEST_F(Rows, HeldMeasuringWaitsForTheReleaseAndThenMeasuresEveryRow)
{
    fill(600, [](int i) { return i < 12 ? 24 : 30 + (i * 37) % 97; });
    int exact = 599 * 4;
    for (int h : heights)
        exact += h;
    struct Held {
        Held() { Kit::LazyRows::holdMeasuring(true); }
        ~Held() { Kit::LazyRows::holdMeasuring(false); }
    };
    {
        const Held held;
        open();
        drive::runFor(300);
        EXPECT_NE(list->height(), exact);
        EXPECT_LT(made, 60);
    }
    settledRange();
    EXPECT_EQ(list->height(), exact);
}

// Every row out of sight is counted from its value, with no widget made for
// it; a list of the same name opened again at the same width takes those
// heights back, measuring only the rows whose values changed, and a list of
// another width measures them anew.
TEST_F(Rows, RowsAreMeasuredFromTheirValuesAndTheHeightsAreKeptForTheNextOpening)
{
    fill(5000, [](int i) { return 21 + (i * 13) % 47; });
    for (QString &text : texts)
        text.prepend(QStringLiteral("Guardada "));
    const auto exact = [this] {
        int sum = int(heights.size() - 1) * 4;
        for (int h : heights)
            sum += h;
        return sum;
    };
    open();
    settledRange();
    EXPECT_EQ(list->height(), exact());
    EXPECT_GE(measured, 4900);
    EXPECT_LT(made, 100) << "rows made only to be measured";

    made = measured = 0;
    open();
    settledRange();
    EXPECT_EQ(list->height(), exact());
    EXPECT_EQ(measured, 0);

    texts[2500] = QStringLiteral("Guardada e revista");
    heights[2500] = 90;
    open();
    settledRange();
    EXPECT_EQ(list->height(), exact());
    EXPECT_EQ(measured, 1);

    measured = 0;
    window->resize(window->width() + 40, window->height());
    settledRange();
    EXPECT_GE(measured, 4900);
}

// A measure that needs the size of a control every row shows alike takes it
// from a control made once, of which assistive tools hear nothing: every
// event they are told of while the rows are measured comes from the window
// or from a row made to be shown.
TEST(LazyRowsHeard, ControlsMadeToBeMeasuredSayNothingToAssistiveTools)
{
    if (!assistive::bridged())
        return;
    static QList<const QObject *> told;
    told.clear();
    const QAccessible::UpdateHandler was =
        QAccessible::installUpdateHandler([](QAccessibleEvent *event) { told.append(event->object()); });
    QWidget window;
    auto *outer = new QVBoxLayout(&window);
    auto *area = new QScrollArea(&window);
    area->setWidgetResizable(true);
    outer->addWidget(area);
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    QList<QString> keys;
    for (int i = 0; i < 300; ++i)
        keys << QStringLiteral("k%1").arg(i);
    QSet<const QObject *> shown; // the rows made, and what they hold
    auto *list = new Kit::LazyRows(
        QStringLiteral("heardRows"), 4, 30, [&](qsizetype i) { return keys.at(i); },
        [&](const QString &key, QWidget *parent) {
            QPushButton *row = Kit::button(QStringLiteral("Abrir ") + key, QStringLiteral("open"), parent);
            shown.insert(row);
            return row;
        },
        [](const QString &key, const Kit::Ruler &ruler) { return ruler.button(QStringLiteral("Abrir ") + key.left(2)).height(); },
        inner);
    list->setRows(keys);
    column->addWidget(list);
    area->setWidget(inner);
    window.resize(300, 200);
    window.show();
    drive::runFor(500);
    QAccessible::installUpdateHandler(was);
    EXPECT_LT(list->madeRows().size(), 100);
    QSet<const QObject *> onScreen{&window};
    for (const QObject *w : window.findChildren<QObject *>())
        onScreen.insert(w);
    for (const QObject *object : std::as_const(told))
        EXPECT_TRUE(onScreen.contains(object) || shown.contains(object)) << "an event from something never shown";
}

// Scrolled to the end at once, before the rows above are measured: the last
// rows, taller than counted, still show whole.
TEST_F(Rows, TheEndShowsItsLastRowWholeBeforeTheRowsAboveAreMeasured)
{
    fill(5000, [](int i) { return i < 12 ? 24 : 60 + (i * 37) % 97; });
    open();
    scrollTo(bar()->maximum());
    for (int i = 0; i < 3; ++i)
        scrollTo(bar()->maximum());
    ASSERT_TRUE(row(4999));
    EXPECT_TRUE(inView(row(4999)));
}

// PageDown and PageUp take the keyboard a page of rows on and back, End and
// Home to the last and the first row, each time to the same control of the
// row reached, in view, which says its place.
TEST_F(Rows, PageDownPageUpEndAndHomeWalkTheRowsByTheKeyboard)
{
    fill(3000);
    open();
    need<QPushButton>(row(0), QStringLiteral("rowButton"))->setFocus(Qt::TabFocusReason);
    drive::settle();
    // Rows of 30 pixels, 4 apart.
    const int page = area->viewport()->height() / 34;
    const auto press = [&](Qt::Key key) {
        drive::key(QApplication::focusWidget(), key);
        drive::settle();
        QWidget *focus = QApplication::focusWidget();
        EXPECT_TRUE(inView(focus)) << focusedKey().toStdString();
        return focusedKey();
    };
    int at = 0;
    for (int i = 0; i < 3; ++i) {
        const QString reached = press(Qt::Key_PageDown);
        ASSERT_TRUE(reached.startsWith(QLatin1Char('k'))) << reached.toStdString();
        const int now = reached.mid(1).toInt();
        EXPECT_GE(now - at, page - 1) << "from k" << at;
        EXPECT_LE(now - at, page + 1) << "from k" << at;
        EXPECT_EQ(told(QApplication::focusWidget()), Kit::LazyRows::placeText(now, 3000));
        at = now;
    }
    EXPECT_EQ(press(Qt::Key_End), QStringLiteral("k2999"));
    EXPECT_EQ(told(QApplication::focusWidget()), Kit::LazyRows::placeText(2999, 3000));
    EXPECT_EQ(press(Qt::Key_PageDown), QStringLiteral("k2999"));
    const int back = press(Qt::Key_PageUp).mid(1).toInt();
    EXPECT_GE(2999 - back, page - 1);
    EXPECT_LE(2999 - back, page + 1);
    EXPECT_EQ(press(Qt::Key_Home), QStringLiteral("k0"));
    EXPECT_EQ(told(QApplication::focusWidget()), Kit::LazyRows::placeText(0, 3000));
}

} // namespace
