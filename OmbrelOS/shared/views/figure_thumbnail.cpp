/*
 * Paints a still figure at half scale into a fixed-size widget that lets mouse events through to
 * whatever lies beneath.
 */
#include "shared/views/figure_thumbnail.h"

#include "office/figure_shape.h"
#include "shared/views/sketch_painter.h"

#include <QPainter>

namespace {
// The full-size figure's box (see AvatarView).
constexpr int kFigureWidth = 44;
constexpr int kFigureHeight = 80;
} // namespace

FigureThumbnail::FigureThumbnail(const Appearance &look, QSize frame, QWidget *parent) : QWidget(parent), m_look(look)
{
    setFixedSize(frame);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void FigureThumbnail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centres the halved 22 by 40 figure: a 30 by 40 frame gives an offset of 4 and 0. It precedes
    // the scaling so the offset stays in widget pixels.
    painter.translate((width() - kFigureWidth / 2.0) / 2.0, (height() - kFigureHeight / 2.0) / 2.0);
    painter.scale(0.5, 0.5);
    paintSketch(painter, Figure::sketch(m_look, QString(), false, 0));
}
