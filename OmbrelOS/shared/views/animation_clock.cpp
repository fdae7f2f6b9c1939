/*
 * Runs one timer for a set of drawings and turns its timeouts into tick(). Each change of the set,
 * the pause or the reduced motion goes through update(), which alone starts and stops the timer.
 */
#include "shared/views/animation_clock.h"

#include "platform/preferences.h"

#include <QDateTime>

namespace {
// 2001-01-01 00:00:00 UTC in Unix seconds.
constexpr double kEpoch2001 = 978307200.0;
} // namespace

AnimationClock::AnimationClock(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &AnimationClock::tick);
}

void AnimationClock::followDesktop(QObject *root, const Preferences *preferences)
{
    if (!root || !preferences)
        return;
    const bool reduce = preferences->reducesMotion();
    // Reaches only clocks that are descendants of `root`, not `root` itself.
    for (AnimationClock *clock : root->findChildren<AnimationClock *>())
        clock->setReduceMotion(reduce);
}

void AnimationClock::setReduceMotion(bool on)
{
    if (m_reduceMotion == on)
        return;
    m_reduceMotion = on;
    // update() stops the timer when motion is reduced, so the tick below is the last one until
    // motion returns.
    update();
    Q_EMIT tick(); // every drawing shows its still or moving picture at once
}

void AnimationClock::setPaused(bool paused)
{
    if (m_paused == paused)
        return;
    m_paused = paused;
    update();
}

double AnimationClock::now() const
{
    if (m_reduceMotion)
        return 0;
    if (m_source)
        return m_source();
    // For example, 1000000000000 ms gives 1000000000 - 978307200 = 21692800 seconds.
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - kEpoch2001;
}

void AnimationClock::setTimeSource(std::function<double()> source) { m_source = std::move(source); }

void AnimationClock::leave(QObject *drawing, AnimationClock *current, AnimationClock *next)
{
    if (!current)
        return;
    current->setAnimating(drawing, false);
    QObject::disconnect(current, nullptr, drawing, nullptr);
    // Parentage tells a drawing's own clock from a shared one, which must survive.
    if (current->parent() == drawing && next != current)
        current->deleteLater();
}

void AnimationClock::setAnimating(QObject *drawing, bool animating)
{
    if (!drawing)
        return;
    // Connects only on first entry, so repeated calls leave a single destroyed handler.
    if (animating && !m_animating.contains(drawing)) {
        m_animating.insert(drawing);
        connect(drawing, &QObject::destroyed, this, [this](QObject *gone) {
            m_animating.remove(gone);
            update();
        });
    } else if (!animating && m_animating.remove(drawing)) {
        disconnect(drawing, &QObject::destroyed, this, nullptr);
    }
    update();
}

void AnimationClock::update()
{
    const bool run = !m_reduceMotion && !m_paused && !m_animating.isEmpty();
    // Starting an active QTimer would restart its interval, and frequent calls could keep putting
    // off the tick.
    if (run && !m_timer.isActive())
        m_timer.start();
    else if (!run)
        m_timer.stop();
}
