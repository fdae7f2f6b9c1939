/*
 * Paints the figure for the current clock time and lets the activity decide whether the clock
 * needs to run for it. setClock() moves the widget between clocks, and follow() registers it again
 * after a change of clock or activity.
 */
#include "shared/views/avatar_view.h"
#include "office/figure_shape.h"
#include "shared/views/animation_clock.h"
#include "shared/views/sketch_painter.h"

#include <QPainter>

AvatarView::AvatarView(const Appearance &appearance, const QString &activity, bool facingAway, QWidget *parent)
    : QWidget(parent), m_appearance(appearance), m_activity(activity), m_facingAway(facingAway)
{
    setFixedSize(44, 80);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QString());
    // Made a child of this widget, which is how AnimationClock::leave() knows to delete it once
    // another clock replaces it.
    setClock(new AnimationClock(this));
}

void AvatarView::setAppearance(const Appearance &appearance)
{
    m_appearance = appearance;
    update();
}

void AvatarView::setActivity(const QString &activity)
{
    m_activity = activity;
    follow();
    update();
}

void AvatarView::setFacingAway(bool facingAway)
{
    m_facingAway = facingAway;
    update();
}

void AvatarView::setClock(AnimationClock *clock)
{
    // Must come before the connect: setting the same clock again would otherwise double its
    // updates.
    AnimationClock::leave(this, m_clock, clock);
    m_clock = clock;
    if (m_clock)
        connect(m_clock, &AnimationClock::tick, this, qOverload<>(&QWidget::update));
    follow();
}

void AvatarView::follow()
{
    if (m_clock)
        m_clock->setAnimating(this, Figure::animates(m_activity));
}

void AvatarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The QPointer turns null if a shared clock is destroyed; the figure is then drawn for time 0.
    const double t = m_clock ? m_clock->now() : 0;
    paintSketch(painter, Figure::sketch(m_appearance, m_activity, m_facingAway, t));
}
