/*
 * Fills the whole widget with translucent white in a rounded, antialiased shape; a higher
 * m_lightness is more opaque.
 */
#include "connections/views/round_panel.h"

#include <QPainter>
#include <QPainterPath>

void RoundPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    p.fillPath(path, QColor::fromRgbF(1, 1, 1, m_lightness));
}
