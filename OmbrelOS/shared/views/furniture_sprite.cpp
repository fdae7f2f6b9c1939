/*
 * Paints one piece of furniture in a frame sized from the unit, and repaints on clock ticks.
 * setClock moves the sprite from one clock to the next, and follow tells the current clock whether
 * the piece needs animating, so it runs again whenever the object or the clock changes.
 */
#include "shared/views/furniture_sprite.h"
#include "office/furniture_shape.h"
#include "shared/views/animation_clock.h"
#include "shared/views/sketch_painter.h"

#include <QPainter>
#include <cmath>

FurnitureSprite::FurnitureSprite(const RoomObject &object, double unit, QWidget *parent)
    : QWidget(parent), m_object(object), m_unit(unit)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
    setClock(new AnimationClock(this));
}

QSize FurnitureSprite::sizeHint() const
{
    const QSizeF frame = FurnitureRenderer::frameSize(m_unit);
    return QSize(int(std::ceil(frame.width())), int(std::ceil(frame.height())));
}

void FurnitureSprite::setObject(const RoomObject &object)
{
    m_object = object;
    follow();
    update();
}

void FurnitureSprite::setUnit(double unit)
{
    m_unit = unit;
    setFixedSize(sizeHint());
    update();
}

void FurnitureSprite::setClock(AnimationClock *clock)
{
    // Must run while m_clock still names the old clock.
    AnimationClock::leave(this, m_clock, clock);
    m_clock = clock;
    if (m_clock)
        connect(m_clock, &AnimationClock::tick, this, qOverload<>(&QWidget::update));
    follow();
}

void FurnitureSprite::follow()
{
    if (m_clock)
        m_clock->setAnimating(this, m_object.kind == Furnishing::plant);
}

void FurnitureSprite::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // At unit 29 the cell middle sits 18.85 pixels above the bottom; with no clock the time stays
    // 0.
    FurnitureRenderer r{m_object, m_unit, QPointF(width() / 2.0, height() - m_unit * 0.65),
                        m_clock ? m_clock->now() : 0.0};
    paintSketch(painter, r.sketch());
}
