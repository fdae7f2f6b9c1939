// The kit's list of rows made as they come into view: a long list makes
// only what shows, more as it is scrolled or tabbed through, keeps the rows
// a rebuild leaves unchanged, and Tab goes through every row in order.
#include "testing.h"
#include "drive.h"

#include "ui/lazy_rows.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// A scrolling screen: a field, the list, and a button after it.
struct LazyList : ::testing::Test {
    QScrollArea area;
    QLineEdit *field = nullptr;
    Kit::LazyRows *rows = nullptr;
    QPushButton *after = nullptr;
    int made = 0;

    void SetUp() override
    {
        auto *inner = new QWidget;
        auto *column = new QVBoxLayout(inner);
        field = new QLineEdit(inner);
        column->addWidget(field);
        rows = new Kit::LazyRows(QStringLiteral("list"), 4, inner);
        rows->setFocusAfter(field);
        column->addWidget(rows);
        after = new QPushButton(QStringLiteral("Depois"), inner);
        column->addWidget(after);
        area.setWidgetResizable(true);
        area.setWidget(inner);
        area.resize(400, 300);
    }
    // `count` rows of one button each, row i stamped `stamps.value(i)`.
    void show(const QStringList &keys, const QList<QByteArray> &stamps = {})
    {
        rows->setRows(
            keys, [stamps](qsizetype i) { return stamps.value(i); },
            [this, keys](qsizetype i, QWidget *parent) -> QWidget * {
                ++made;
                auto *b = new QPushButton(keys.at(i), parent);
                b->setObjectName(QStringLiteral("row:") + keys.at(i));
                b->setFixedHeight(30);
                return b;
            });
        drive::settle();
    }
    static QStringList numbered(int count)
    {
        QStringList keys;
        for (int i = 0; i < count; ++i)
            keys << QString::number(i);
        return keys;
    }
    QPushButton *row(int key) const { return area.findChild<QPushButton *>(QStringLiteral("row:%1").arg(key)); }
};

} // namespace

TEST_F(LazyList, MakesWhatShowsAndMoreAsItIsScrolledTo)
{
    area.show();
    show(numbered(1000));
    EXPECT_LT(made, 40);
    EXPECT_EQ(rows->count(), 1000);
    // The rows not made keep their room: the list scrolls its whole length.
    EXPECT_GT(area.verticalScrollBar()->maximum(), 1000 * 30);

    for (int i = 0; i < 200 && !row(999); ++i) {
        area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
        drive::settle();
    }
    ASSERT_TRUE(row(999));
    EXPECT_EQ(rows->made(), 1000);
    EXPECT_EQ(made, 1000); // each made once
    EXPECT_TRUE(row(999)->isVisible());
}

TEST_F(LazyList, ARebuildKeepsTheRowsItLeavesAloneAndMakesTheChangedOnesAgain)
{
    area.show();
    show(numbered(10), QList<QByteArray>(10, "a"));
    const QPointer<QPushButton> third = row(3), fourth = row(4), fifth = row(5);
    ASSERT_TRUE(third && fourth && fifth);
    made = 0;

    // Row 4 shows something else; row 5 is gone.
    QStringList keys = numbered(10);
    keys.removeAt(5);
    QList<QByteArray> stamps(9, "a");
    stamps[4] = "b";
    show(keys, stamps);
    EXPECT_EQ(row(3), third.data());
    EXPECT_TRUE(fourth.isNull());
    EXPECT_TRUE(row(4));
    EXPECT_TRUE(fifth.isNull());
    EXPECT_EQ(made, 1);
    // In their new order.
    EXPECT_LT(row(4)->y(), row(6)->y());
    EXPECT_LT(row(3)->y(), row(4)->y());
}

TEST_F(LazyList, TabGoesFromTheFieldThroughEveryRowMakingTheNextOnesOnTheWay)
{
    area.show();
    drive::activate(&area);
    show(numbered(100));
    const int first = made;
    field->setFocus(Qt::TabFocusReason);
    drive::key(field, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), row(0));
    for (int i = 0; i < 60; ++i)
        drive::key(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), row(60));
    EXPECT_GT(made, first);
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &back);
    EXPECT_EQ(QApplication::focusWidget(), row(59));
}

TEST(LazyRowsAlone, OutsideAScrollingAreaEveryRowIsMade)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *rows = new Kit::LazyRows(QStringLiteral("list"), 0, &window);
    column->addWidget(rows);
    QStringList keys;
    for (int i = 0; i < 200; ++i)
        keys << QString::number(i);
    rows->setRows(
        keys, [](qsizetype) { return QByteArray(); },
        [](qsizetype i, QWidget *parent) -> QWidget * { return new QPushButton(QString::number(i), parent); });
    window.show();
    drive::settle();
    EXPECT_EQ(rows->made(), 200);
}
