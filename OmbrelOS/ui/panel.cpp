/*
 * Fills a rounded rectangle behind the child widgets and, while clipping is on, cuts the widget to
 * the same shape with a mask.
 */
#include "ui/panel.h"

#include <QPainter>
#include <QPainterPath>

namespace Kit {

namespace {
QPainterPath rounded(const QRect &r, int radius)
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(r), radius, radius);
    return shape;
}
} // namespace

Panel::Panel(QWidget *parent, int radius, double lightness)
    : QFrame(parent), m_radius(radius), m_fill(QColor::fromRgbF(1, 1, 1, float(lightness)))
{
}

void Panel::setFill(const QColor &fill)
{
    m_fill = fill;
    QPalette p = palette();
    p.setColor(QPalette::Window, fill);
    setPalette(p);
    update();
}

void Panel::setClipped(bool clipped)
{
    m_clipped = clipped;
    clip();
}

void Panel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(rounded(rect(), m_radius), m_fill);
}

void Panel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    clip();
}

void Panel::clip()
{
    // A mask is a fixed region of whole pixels: it doesn't follow the widget's size, so it has to
    // be rebuilt on each resize, and its edge is not antialiased.
    if (m_clipped)
        setMask(QRegion(rounded(rect(), m_radius).toFillPolygon().toPolygon()));
    else
        clearMask();
}

} // namespace Kit
