#include "ui/priority_badge.h"
#include "ui/kit.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int padX = 8;
constexpr int padY = 5;
constexpr int iconGap = 4;

QFont badgeFont()
{
    QFont f = Kit::font(Kit::TextStyle::caption);
    f.setPixelSize(11);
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

int PriorityBadge::iconSize() const { return QFontMetrics(font()).height() - 2; }

void PriorityBadge::refreshIcon() { icon = Kit::symbolIcon(WorkPriorities::symbol(value), iconSize(), color()); }

void PriorityBadge::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        refreshIcon();
    QWidget::changeEvent(event);
}

QSize PriorityBadge::sizeHint() const
{
    const QFontMetrics fm(font());
    return {padX + iconSize() + iconGap + fm.horizontalAdvance(text()) + padX, padY + fm.height() + padY};
}

void PriorityBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    p.fillPath(capsule, tint());

    const int side = iconSize();
    const QRect iconRect(padX, (height() - side) / 2, side, side);
    icon.paint(&p, iconRect);

    p.setPen(color());
    const QRect textRect(iconRect.right() + 1 + iconGap, 0, width(), height());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text());
}
