/*
 * Draws a plan as a centred grid and turns mouse, keyboard and assistive input into cell clicks.
 * The geometry rests on cellSide(): cellRect() places cells with it and cellAt() reverses that, so
 * painting, clicks and tooltips agree on where a cell lies. The input paths meet in activate(),
 * which moves the current cell and then emits cellClicked. The host answers by passing a new plan
 * to setPlan(); the view keeps its own copy and edits nothing in it.
 */
#include "architect/views/floor_plan_view.h"

#include "office/palette.h"
#include "ui/kit.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

QColor colour(const QString &name)
{
    const Palette::Rgb c = Palette::color(name);
    return QColor::fromRgbF(float(c.r), float(c.g), float(c.b));
}

// Returns the first zone containing the cell, so where zones overlap the earlier one wins. Null
// means that the cell lies in no room. The pointer refers into the plan and is valid only while
// its zones stay unchanged.
const RoomZone *roomOf(const Studio &plan, qint64 x, qint64 y)
{
    if (!plan.zones)
        return nullptr;
    for (const RoomZone &z : *plan.zones)
        if (z.contains(x, y))
            return &z;
    return nullptr;
}

} // namespace

FloorPlanView::FloorPlanView(QWidget *parent) : QWidget(parent)
{
    installAccessibility();
    setObjectName(QStringLiteral("floorPlan"));
    setAccessibleName(QStringLiteral("Planta"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Replaces the copy and asks for a repaint. With the keyboard on column 9, a plan 6 wide moves it
// to column 5. The inner maximum keeps the upper bound at 0 or more for an empty plan, since
// std::clamp needs bounds in order.
void FloorPlanView::setPlan(const Studio &plan, const std::optional<QUuid> &selection)
{
    m_plan = plan;
    m_selection = selection;
    // A smaller plan keeps the keyboard on its nearest cell.
    m_current = {std::clamp<qint64>(m_current.first, 0, std::max<qint64>(0, plan.width - 1)),
                 std::clamp<qint64>(m_current.second, 0, std::max<qint64>(0, plan.depth - 1))};
    update();
}

// The current cell moves before the signal goes out, so a listener already finds it in place. The
// signal is sent even when the cell was the current one and setCurrent() had nothing to do.
void FloorPlanView::activate(qint64 x, qint64 y)
{
    setCurrent(x, y);
    Q_EMIT cellClicked(x, y);
}

// A cell outside the plan is ignored, not pulled to the edge. keyPressEvent() relies on this and
// passes on its moved coordinates unchecked.
void FloorPlanView::setCurrent(qint64 x, qint64 y)
{
    if (x < 0 || y < 0 || x >= m_plan.width || y >= m_plan.depth || m_current == std::pair(x, y))
        return;
    m_current = {x, y};
    update();
    tellFocus();
}

void FloorPlanView::tellFocus()
{
    if (!hasFocus() || m_plan.width <= 0)
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    // Cells are numbered row by row, as the accessible children are: in a plan 10 wide, column 3
    // of row 2 is child 23. Both numberings must change together.
    event.setChild(int(m_current.second * m_plan.width + m_current.first));
    QAccessible::updateAccessibility(&event);
}

// Takes the smaller of the two fits so cells stay square. A widget of 640 by 460 with a 10 by 10
// plan allows 60 across and 42 down, giving 42. Counting at least one column and row avoids
// dividing by zero.
double FloorPlanView::cellSide() const
{
    const double w = std::max<qint64>(1, m_plan.width), d = std::max<qint64>(1, m_plan.depth);
    return std::max(14.0, std::min((width() - 40) / w, (height() - 40) / d));
}

// Splits the space left over evenly on both sides. In that 640 by 460 widget the grid starts at
// 110, 20, and cell 2, 1 at 194, 62. When the grid is larger than the widget the start is negative
// and the edges are cut off.
QRectF FloorPlanView::cellRect(qint64 x, qint64 y) const
{
    const double s = cellSide();
    const double left = (width() - s * double(m_plan.width)) / 2;
    const double top = (height() - s * double(m_plan.depth)) / 2;
    return QRectF(left + double(x) * s, top + double(y) * s, s, s);
}

std::optional<std::pair<qint64, qint64>> FloorPlanView::cellAt(QPointF point) const
{
    const QRectF origin = cellRect(0, 0);
    const double s = cellSide();
    // Rounding down matters just outside the grid: a point 0.3 cells left of it gives -1 and is
    // refused, where plain truncation would give 0 and hit the first column.
    const double fx = std::floor((point.x() - origin.left()) / s);
    const double fy = std::floor((point.y() - origin.top()) / s);
    if (!(fx >= 0 && fy >= 0 && fx < double(m_plan.width) && fy < double(m_plan.depth)))
        return std::nullopt;
    return std::pair(qint64(fx), qint64(fy));
}

QString FloorPlanView::toolTip(qint64 x, qint64 y) const
{
    const RoomZone *room = roomOf(m_plan, x, y);
    return (room ? room->name : QStringLiteral("Área comum")) + QStringLiteral(" · ") + QString::number(x + 1) +
           QStringLiteral(", ") + QString::number(y + 1);
}

QString FloorPlanView::cellWords(qint64 x, qint64 y) const
{
    QStringList pieces;
    for (const RoomObject &o : m_plan.objects)
        if (o.x == x && o.y == y)
            pieces << Furnishings::rawValue(o.kind);
    QString words = toolTip(x, y);
    if (!pieces.isEmpty())
        words = pieces.join(QStringLiteral(", ")) + QStringLiteral(" · ") + words;
    return words;
}

// Says nothing for a plan without cells, as there is no current cell to speak of.
void FloorPlanView::announce(const QString &text)
{
    if (m_plan.width <= 0 || m_plan.depth <= 0)
        return;
    Kit::announce(this, text);
}

QString FloorPlanView::accessibleLabel(qint64 x, qint64 y)
{
    return QStringLiteral("Planta célula ") + QString::number(x + 1) + QStringLiteral(", ") + QString::number(y + 1);
}

// Paints in layers: the cells with their contents, then walls and doors, then the keyboard's ring.
// Later layers cover earlier ones, so the order matters.
void FloorPlanView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = cellSide();
    const QColor floor = colour(m_plan.floor), room = colour(QStringLiteral("Sálvia"));
    const QList<Partition> walls = m_plan.wallSegments();
    // About a third of the cell, but at least 10 pixels: a side of 42 gives 13, and the smallest
    // side of 14 gives 10.
    const int iconSize = int(std::max(10.0, 0.32 * s));
    for (qint64 y = 0; y < m_plan.depth; ++y)
        for (qint64 x = 0; x < m_plan.width; ++x) {
            const QRectF r = cellRect(x, y);
            p.fillRect(r, roomOf(m_plan, x, y) ? room : floor);
            const RoomObject *rug = nullptr, *piece = nullptr;
            bool selected = false;
            // Only the first rug and the first other piece on a cell are drawn. The selection
            // looks at all of them, so the frame shows even if the selected object is not one of
            // the two drawn.
            for (const RoomObject &o : m_plan.objects) {
                if (o.x != x || o.y != y)
                    continue;
                if (o.kind == Furnishing::rug && !rug)
                    rug = &o;
                if (o.kind != Furnishing::rug && !piece)
                    piece = &o;
                selected = selected || (m_selection && o.id == *m_selection);
            }
            // The inset leaves a strip of floor around the rug, and painting it before the icon
            // keeps it under the furniture.
            if (rug)
                p.fillRect(r.adjusted(3, 3, -3, -3), colour(rug->finish));
            if (piece) {
                const QIcon icon = Kit::symbolIcon(Furnishings::symbol(piece->kind), iconSize, Qt::black);
                const QRectF at(r.center() - QPointF(iconSize / 2.0, iconSize / 2.0), QSizeF(iconSize, iconSize));
                icon.paint(&p, at.toRect());
            }
            if (selected) {
                p.setPen(QPen(Qt::white, 3));
                p.setBrush(Qt::NoBrush);
                // The pen is 3 wide and centred on its path, so an inset of 1.5 keeps the whole
                // frame inside the cell, where neighbours drawn later do not cover it.
                p.drawRect(r.adjusted(1.5, 1.5, -1.5, -1.5));
            }
            p.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.22f), 0.5));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        }
    // Walls and doors after every cell, so that no neighbour paints over
    // a bar lying on the shared side.
    p.setPen(Qt::NoPen);
    // A partition belongs to the cell it names and lies along that cell's right side if vertical,
    // otherwise along its bottom. A door is a centred bar of half the length: with cells of 42, a
    // wall is 42 long and a door 21. Partitions naming a cell outside the plan are skipped.
    for (const Partition &w : walls) {
        if (w.x < 0 || w.y < 0 || w.x >= m_plan.width || w.y >= m_plan.depth)
            continue;
        const QRectF r = cellRect(w.x, w.y);
        const double len = w.door ? s / 2 : s;
        p.setBrush(w.door ? QColor(255, 149, 0) : QColor(Qt::white));
        if (w.axis == Partition::vertical())
            p.drawRect(QRectF(r.right() - 4, r.center().y() - len / 2, 4, len));
        else
            p.drawRect(QRectF(r.center().x() - len / 2, r.bottom() - 4, len, 4));
    }
    // The keyboard's cell, ringed over its walls and a little over its
    // neighbours, so that a small cell keeps its inside in view.
    if (hasFocus() && m_plan.width > 0 && m_plan.depth > 0) {
        const qreal out = Kit::focusRingWidth / 2;
        Kit::paintFocusRing(p, cellRect(m_current.first, m_current.second).adjusted(-out, -out, out, out), 3);
    }
}

void FloorPlanView::mousePressEvent(QMouseEvent *event)
{
    // Remembers the cell for the release. Pressing another button clears it, which calls off a
    // click in progress.
    m_pressed = event->button() == Qt::LeftButton ? cellAt(event->position()) : std::nullopt;
}

void FloorPlanView::mouseReleaseEvent(QMouseEvent *event)
{
    // The remembered cell is cleared before any return, so one press gives at most one click.
    // Releasing over a different cell, or outside the grid, gives none.
    const auto pressed = m_pressed;
    m_pressed.reset();
    if (event->button() != Qt::LeftButton || !pressed || cellAt(event->position()) != pressed)
        return;
    activate(pressed->first, pressed->second);
}

void FloorPlanView::keyPressEvent(QKeyEvent *event)
{
    auto [x, y] = m_current;
    switch (event->key()) {
    case Qt::Key_Left:
        --x;
        break;
    case Qt::Key_Right:
        ++x;
        break;
    case Qt::Key_Up:
        --y;
        break;
    case Qt::Key_Down:
        ++y;
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Holding the key down clicks once, because repeats are dropped. The return keeps the key
        // from going on to a parent, where Return could press a dialog's default button.
        if (m_plan.width > 0 && m_plan.depth > 0 && !event->isAutoRepeat())
            activate(x, y);
        return;
    default:
        // The base class leaves unhandled keys to the parent, so shortcuts such as Escape still
        // reach the surrounding window.
        QWidget::keyPressEvent(event);
        return;
    }
    // At the plan's edge an arrow does nothing; it never leaves the plan.
    setCurrent(x, y);
}

void FloorPlanView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Qt announces the plan itself only after this event: the cell goes
    // after it, so that a reader says where the keyboard is.
    QMetaObject::invokeMethod(this, &FloorPlanView::tellFocus, Qt::QueuedConnection);
}

bool FloorPlanView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (const auto c = cellAt(help->pos()))
            QToolTip::showText(help->globalPos(), Kit::plainToolTip(toolTip(c->first, c->second)), this,
                               cellRect(c->first, c->second).toRect());
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
