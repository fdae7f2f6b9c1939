// A wheel turned over a form scrolls the form: a pick list or a date field
// the turn passes over keeps its value and leaves the keyboard where it
// was; once the user has given it the keyboard, the wheel is its own.
#include "testing.h"
#include "drive.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

namespace {

// A wheel turn down by one notch over `w`'s middle, as the window delivers
// one from the window system: to the innermost widget there, marked as the
// user's own, so the application gives the keyboard by each widget's policy
// and passes a turn refused on to the parents.
void turnDownOver(QWidget *w)
{
    QWidget *window = w->window();
    const QPoint at = w->mapTo(window, w->rect().center());
    QWidget *under = window->childAt(at);
    ASSERT_TRUE(under);
    const QPoint local = under->mapFrom(window, at);
    QWheelEvent turn(QPointF(local), QPointF(under->mapToGlobal(local)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&turn);
    qApp->notify(under, &turn); // as the window system's: sendEvent() would make it the program's own
    drive::settle();
}

} // namespace

TEST(WheelGuard, ATurnOverAControlWithoutTheKeyboardScrollsThePage)
{
    QScrollArea area;
    area.resize(400, 300);
    area.setWidgetResizable(true);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    auto *first = new QLineEdit(page);
    auto *picker = new QComboBox(page);
    picker->addItems({QStringLiteral("Portugal"), QStringLiteral("Espanha"), QStringLiteral("França")});
    auto *date = new QDateEdit(QDate(2026, 12, 17), page);
    column->addWidget(first);
    column->addWidget(picker);
    column->addWidget(date);
    column->addSpacing(2000);
    area.setWidget(page);
    area.show();
    area.activateWindow();
    drive::settle();
    first->setFocus();
    drive::settle();

    for (QWidget *control : {static_cast<QWidget *>(picker), static_cast<QWidget *>(date)}) {
        SCOPED_TRACE(control->metaObject()->className());
        area.verticalScrollBar()->setValue(0);
        drive::settle();
        turnDownOver(control);
        EXPECT_EQ(picker->currentIndex(), 0);
        EXPECT_EQ(date->date(), QDate(2026, 12, 17));
        EXPECT_TRUE(first->hasFocus()) << "the keyboard stays where it was";
        EXPECT_GT(area.verticalScrollBar()->value(), 0) << "the page scrolled";
    }

    // Given the keyboard, each takes the turn as a change.
    area.verticalScrollBar()->setValue(0);
    picker->setFocus(Qt::TabFocusReason);
    drive::settle();
    turnDownOver(picker);
    EXPECT_EQ(picker->currentIndex(), 1);
    date->setFocus(Qt::TabFocusReason);
    drive::settle();
    turnDownOver(date);
    EXPECT_NE(date->date(), QDate(2026, 12, 17));
    EXPECT_EQ(area.verticalScrollBar()->value(), 0);
}
