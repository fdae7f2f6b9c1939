// A drag held near the top or bottom edge of a scrolling column scrolls it,
// so that a drop target out of sight comes into reach; away from the edges,
// or once the drag has left, it stands still.
#include "testing.h"
#include "drive.h"

#include "ui/drag_scroll.h"

#include <QDragMoveEvent>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// The drag at `y` of the area's viewport, for `ms` milliseconds of the event loop.
void hold(QScrollArea &area, const QMimeData &mime, int y, int ms)
{
    // Between drop targets the window sends the drag to the viewport.
    QDragMoveEvent move(QPoint(50, y), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area.viewport(), &move);
    EXPECT_FALSE(move.isAccepted()) << "nothing is dropped on the area itself";
    drive::runFor(ms);
}

} // namespace

TEST(DragScroll, ADragNearAnEdgeScrollsTowardsItAndStopsElsewhere)
{
    QScrollArea area;
    auto *content = new QWidget;
    content->setMinimumSize(300, 3000);
    area.setWidget(content);
    area.resize(320, 400);
    Kit::scrollWhileDragging(&area);
    area.show();
    drive::settle();
    QScrollBar *bar = area.verticalScrollBar();
    QMimeData mime;
    mime.setText(QStringLiteral("a"));

    QDragEnterEvent enter(QPoint(50, 200), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area.viewport(), &enter);
    hold(area, mime, 200, 150);
    EXPECT_EQ(bar->value(), 0) << "the middle scrolls nothing";

    hold(area, mime, area.viewport()->height() - 5, 300);
    const int down = bar->value();
    EXPECT_GT(down, 0) << "near the bottom it scrolls down";

    hold(area, mime, 5, 300);
    EXPECT_LT(bar->value(), down) << "near the top it scrolls up";

    hold(area, mime, area.viewport()->height() - 5, 100);
    QDragLeaveEvent leave;
    QApplication::sendEvent(area.viewport(), &leave);
    const int left = bar->value();
    drive::runFor(200);
    EXPECT_EQ(bar->value(), left) << "a drag that left scrolls no more";
}
