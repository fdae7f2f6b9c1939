/*
 * Exercises a FloorPlanView from outside: its geometry, its painted pixels, and the clicks and
 * names it offers to mouse and assistive tools. The tests give the view a size and a Studio plan
 * first, because cell positions and child numbers depend on both. Cells are addressed from zero as
 * column then row, while the texts people read count from one.
 */
#include "testing.h"
#include "assistive.h"
#include "drive.h"

#include "architect/views/floor_plan_view.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QImage>
#include <QPushButton>
#include <vector>

TEST(FloorPlanView, SizesCellsNamesThemAndReportsClicks)
{
    FloorPlanView view;
    struct Case {
        int w, h;
        qint64 cols, rows;
        double side;
    };
    // The side comes from the tighter direction: 20 cells of 50 take 1000 of 1040, and 12 take 600
    // of 640, so 40 pixels stay free each way. In the second case 24 cells of 14 need 336 pixels
    // in a 200 pixel view, so the side stops shrinking instead of fitting.
    for (const Case c : {Case{1040, 640, 20, 12, 50}, Case{200, 200, 24, 24, 14}}) {
        view.resize(c.w, c.h);
        view.setPlan(Studio(c.cols, c.rows), std::nullopt);
        EXPECT_DOUBLE_EQ(view.cellSide(), c.side) << c.w;
    }

    Studio plan(7, 7);
    // The zones overlap on purpose. Cell (1, 1) lies in both and takes the name of the one listed
    // first; (4, 2) is past the first zone's 3 × 2 and falls to the second.
    plan.zones = QList<RoomZone>{RoomZone(QStringLiteral("Lazer"), QString(), 0, 0, 3, 2),
                                 RoomZone(QStringLiteral("Outra"), QString(), 0, 0, 7, 7)};
    view.resize(400, 400);
    view.setPlan(plan, std::nullopt);
    EXPECT_EQ(view.toolTip(1, 1), QStringLiteral("Lazer · 2, 2"));
    EXPECT_EQ(view.toolTip(4, 2), QStringLiteral("Outra · 5, 3"));
    view.setPlan(Studio(7, 7), std::nullopt);
    EXPECT_EQ(view.toolTip(4, 2), QStringLiteral("Área comum · 5, 3"));
    EXPECT_EQ(FloorPlanView::accessibleLabel(4, 2), QStringLiteral("Planta célula 5, 3"));

    QList<std::pair<qint64, qint64>> clicks;
    QObject::connect(&view, &FloorPlanView::cellClicked, [&](qint64 x, qint64 y) { clicks.append({x, y}); });
    view.show();
    // The second point lies in the margin outside the grid, so its press and release must add
    // nothing to clicks. sendEvent delivers at once, so no event loop has to run before the
    // comparison.
    for (const QPointF at : {view.cellRect(4, 2).center(), QPointF(2, 2)}) {
        const QPointF global = view.mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &release);
    }
    EXPECT_EQ(clicks, (QList<std::pair<qint64, qint64>>{{4, 2}}));
}

TEST(FloorPlanView, DrawsADoorShorterThanAWall)
{
    // A room at (0, 0) 3 × 2 with a door on the bottom side of (2, 1).
    Studio plan(7, 7);
    plan.zones = QList<RoomZone>{RoomZone(QStringLiteral("A"), QString(), 0, 0, 3, 2)};
    // This partition sits on the zone's own bottom edge, so the door has to replace the wall
    // there.
    plan.partitions = QList<Partition>{Partition(2, 1, Partition::horizontal(), true)};
    FloorPlanView view;
    view.resize(400, 400);
    view.setPlan(plan, std::nullopt);
    const QImage image = view.grab().toImage();
    // Reads the pixel at a fraction of a cell: fy 0.96 is just inside the bottom side, fx 0.5 its
    // middle and fx 0.1 near its left end.
    auto at = [&](qint64 x, qint64 y, double fx, double fy) {
        const QRectF r = view.cellRect(x, y);
        return image.pixelColor(QPointF(r.left() + fx * r.width(), r.top() + fy * r.height()).toPoint());
    };
    EXPECT_EQ(at(1, 1, 0.1, 0.96), QColor(Qt::white)) << "a wall spans the side";
    EXPECT_EQ(at(2, 1, 0.5, 0.96), QColor(255, 149, 0)) << "the door sits in the middle";
    EXPECT_NE(at(2, 1, 0.1, 0.96), QColor(255, 149, 0));
    EXPECT_NE(at(2, 1, 0.1, 0.96), QColor(Qt::white)) << "no wall beside the door";
}

TEST(FloorPlanView, AssistiveToolsSeeAndPressEveryCell)
{
    FloorPlanView view;
    view.resize(400, 400);
    view.setPlan(Studio(7, 5), std::nullopt);
    view.show();
    QAccessibleInterface *plan = QAccessible::queryAccessibleInterface(&view);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->childCount(), 35);
    // Children run row by row, so cell (4, 2) of a plan 7 wide is child 2 * 7 + 4 = 18.
    QAccessibleInterface *cell = plan->child(2 * 7 + 4);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("Planta célula 5, 3"));
    EXPECT_EQ(cell->text(QAccessible::Description), QStringLiteral("Área comum · 5, 3"));
    QList<std::pair<qint64, qint64>> clicks;
    QObject::connect(&view, &FloorPlanView::cellClicked, [&](qint64 x, qint64 y) { clicks.append({x, y}); });
    // Pressing through the accessible interface must emit the same signal, with the same
    // coordinates, as a mouse click.
    cell->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, (QList<std::pair<qint64, qint64>>{{4, 2}}));
}

// Tabbing into the plan, a screen reader hears the plan and then the cell
// the keyboard is on: the last focus event is the current cell's.
TEST(FloorPlanView, TakingTheKeyboardAnnouncesTheCurrentCell)
{
    // Without the bridge the test ends here and counts as passed.
    if (!assistive::bridged())
        return;
    QWidget window;
    auto *before = new QPushButton(QStringLiteral("Antes"), &window);
    auto *view = new FloorPlanView(&window);
    auto *column = new QVBoxLayout(&window);
    column->addWidget(before);
    column->addWidget(view);
    view->setPlan(Studio(7, 5), std::nullopt);
    view->setCurrent(3, 2);
    window.resize(400, 400);
    window.show();
    drive::activate(&window);
    // Focus starts on the button so that the Tab below is what moves it into the plan.
    before->setFocus(Qt::TabFocusReason);
    drive::settle();

    // The child of each focus event about the plan (-1: the plan itself).
    static std::vector<int> said;
    // The handler is a plain function pointer, so its lambda cannot capture and has to reach these
    // through statics. They outlive the test body, hence the reset before use.
    static const QObject *plan = nullptr;
    said.clear();
    plan = view;
    const QAccessible::UpdateHandler bridge = QAccessible::installUpdateHandler([](QAccessibleEvent *event) {
        if (event->type() == QAccessible::Focus && event->object() == plan)
            said.push_back(event->child());
    });
    drive::key(before, Qt::Key_Tab);
    drive::settle();
    // Puts the earlier handler back before the assertions, since a failing ASSERT returns at once
    // and would leave this one installed.
    QAccessible::installUpdateHandler(bridge);
    ASSERT_TRUE(view->hasFocus());
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), 2 * 7 + 3);
    QAccessibleInterface *cell = QAccessible::queryAccessibleInterface(view)->focusChild();
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("Planta célula 4, 3"));
}
