#include "ui/drag_scroll.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace Kit {

namespace {

// How near an edge the pointer starts the scrolling, and the pixels moved
// at each beat: from a few at the band's inner end to many at the edge.
constexpr int band = 48;
constexpr int beatMs = 30;
constexpr int slowest = 4, fastest = 28;

class DragScroll final : public QObject {
public:
    explicit DragScroll(QScrollArea *area) : QObject(area), m_area(area)
    {
        // The drag is followed over every part of the area, not only over
        // its drop targets: the viewport hears it and refuses the drop.
        area->viewport()->setAcceptDrops(true);
        // Drop targets take the drag's events before any parent sees them.
        qApp->installEventFilter(this);
        m_timer.setInterval(beatMs);
        connect(&m_timer, &QTimer::timeout, this, &DragScroll::beat);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::DragLeave && type != QEvent::Drop)
            return false;
        QWidget *viewport = m_area->viewport();
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || (widget != viewport && !viewport->isAncestorOf(widget)))
            return false;
        if (type == QEvent::DragLeave || type == QEvent::Drop) {
            // Over another target of the area, a DragEnter follows at once.
            m_timer.stop();
            return false;
        }
        auto *drag = static_cast<QDragMoveEvent *>(event);
        m_at = widget->mapTo(viewport, drag->position().toPoint());
        if (widget == viewport) {
            // Qt sends the moves of a drag only to a widget that took its
            // entry: the viewport takes it, so that it hears every move over
            // the area between targets, and refuses each move, so that
            // nothing can be dropped on it.
            if (type == QEvent::DragEnter)
                drag->acceptProposedAction();
            else
                drag->ignore();
        }
        if (step() != 0)
            m_timer.start();
        else
            m_timer.stop();
        return false;
    }

private:
    int step() const
    {
        const int height = m_area->viewport()->height();
        const int fromTop = m_at.y(), fromBottom = height - 1 - m_at.y();
        const auto speed = [](int distance) { return slowest + (fastest - slowest) * (band - distance) / band; };
        if (fromTop < band && fromTop <= fromBottom)
            return -speed(std::max(0, fromTop));
        if (fromBottom < band)
            return speed(std::max(0, fromBottom));
        return 0;
    }

    void beat()
    {
        QScrollBar *bar = m_area->verticalScrollBar();
        const int s = step();
        const int before = bar->value();
        bar->setValue(before + s);
        if (s == 0 || bar->value() == before)
            m_timer.stop();
    }

    QScrollArea *m_area; // the parent
    QPoint m_at;         // the drag's last place, in the viewport
    QTimer m_timer;
};

} // namespace

void scrollWhileDragging(QScrollArea *area) { new DragScroll(area); }

} // namespace Kit
