/*
 * Draws a capsule with a symbol and a label in the priority's colour, either as a widget or
 * straight into another view's painter. Both ways end in drawPill(): the widget passes its own
 * font and the icon it holds, paintPill() a fixed font and an icon from a shared cache. The two
 * size functions add up the same paddings that drawPill() lays out, so a change to one must be
 * made in the others.
 */
#include "ui/priority_badge.h"
#include "ui/kit.h"
#include "ui/text_size.h"

#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int padX = 8;
constexpr int padY = 5;
constexpr int iconGap = 4;

QFont badgeFont()
{
    QFont f = Kit::font(Kit::TextStyle::caption, 11.0 / 12);
    f.setWeight(QFont::DemiBold);
    return f;
}
} // namespace

PriorityBadge::PriorityBadge(WorkPriority priority, QWidget *parent) : QWidget(parent), value(priority)
{
    setObjectName(QStringLiteral("priorityBadge"));
    setFont(badgeFont());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setPriority(priority);
}

void PriorityBadge::setPriority(WorkPriority priority)
{
    value = priority;
    // Screen readers say what the pill means; the pill itself shows the
    // label alone.
    setAccessibleName(QStringLiteral("Prioridade ") + text());
    refreshIcon();
    updateGeometry();
    update();
}

QString PriorityBadge::text() const { return WorkPriorities::label(value); }

QColor PriorityBadge::color() const { return Kit::rgb(WorkPriorities::rgb(value)); }

QColor PriorityBadge::tint() const { return Kit::rgb(WorkPriorities::rgb(value), 0.13); }

// Two pixels less than the line height: a 16 px line gives a 14 px symbol.
int PriorityBadge::iconSize() const { return QFontMetrics(font()).height() - 2; }

void PriorityBadge::refreshIcon() { icon = Kit::symbolIcon(WorkPriorities::symbol(value), iconSize(), color()); }

void PriorityBadge::changeEvent(QEvent *event)
{
    // The icon is made for one size, so a new font needs a new one. setFont() in the constructor
    // can already land here, so `value` must be set before it.
    if (event->type() == QEvent::FontChange)
        refreshIcon();
    QWidget::changeEvent(event);
}

QSize PriorityBadge::sizeHint() const
{
    const QFontMetrics fm(font());
    return {padX + iconSize() + iconGap + fm.horizontalAdvance(text()) + padX, padY + fm.height() + padY};
}

namespace {
// Capsule, symbol and label of the pill filling `pill`.
void drawPill(QPainter &p, const QRect &pill, WorkPriority priority, const QFont &font, const QIcon &icon, int side)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    // A radius of half the height makes each end a half circle: 13 for a pill 26 px high.
    capsule.addRoundedRect(QRectF(pill), pill.height() / 2.0, pill.height() / 2.0);
    p.fillPath(capsule, Kit::rgb(WorkPriorities::rgb(priority), 0.13));

    const QRect iconRect(pill.left() + padX, pill.top() + (pill.height() - side) / 2, side, side);
    icon.paint(&p, iconRect);

    p.setFont(font);
    p.setPen(Kit::rgb(WorkPriorities::rgb(priority)));
    // QRect::right() is the last pixel inside the icon, hence the + 1. The box runs past the
    // pill's right edge, which doesn't move a left-aligned text.
    const QRect textRect(iconRect.right() + 1 + iconGap, pill.top(), pill.width(), pill.height());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, WorkPriorities::label(priority));
    p.restore();
}
} // namespace

QSize PriorityBadge::pillSize(WorkPriority priority)
{
    const QFontMetrics fm(badgeFont());
    const int side = fm.height() - 2;
    return {padX + side + iconGap + fm.horizontalAdvance(WorkPriorities::label(priority)) + padX, padY + fm.height() + padY};
}

void PriorityBadge::paintPill(QPainter &painter, const QRect &area, WorkPriority priority)
{
    // One symbol per priority, made once: rows repaint often.
    static const QFont font = badgeFont();
    static const int side = QFontMetrics(font).height() - 2;
    static QHash<int, QIcon> icons;
    // Font and side are fixed at the first call, so the priority alone serves as the key.
    auto icon = icons.constFind(int(priority));
    if (icon == icons.cend())
        icon = icons.insert(int(priority), Kit::symbolIcon(WorkPriorities::symbol(priority), side,
                                                           Kit::rgb(WorkPriorities::rgb(priority))));
    QRect pill(QPoint(0, 0), pillSize(priority));
    pill.moveCenter(area.center());
    drawPill(painter, pill, priority, font, *icon, side);
}

void PriorityBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    drawPill(p, rect(), value, font(), icon, iconSize());
}
