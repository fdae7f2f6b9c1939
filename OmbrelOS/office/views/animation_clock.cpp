/*
 * Decides when the office's drawings get a tick and which time they are drawn for. Drawings
 * register through setAnimating(), and the timer runs exactly while one is registered, the clock
 * is not paused and motion is not reduced. Whatever changes one of these three conditions ends in
 * update(), which alone starts and stops the timer.
 */
#include "office/views/animation_clock.h"

#include <QDateTime>
#include <QSettings>
#include <QStandardPaths>
#include <optional>

namespace {
// 2001-01-01 00:00:00 UTC in Unix seconds.
constexpr double kEpoch2001 = 978307200.0;

// An unknown word gives no answer rather than false, so the caller goes on to its next source:
// OMBREL_REDUCE_MOTION=maybe counts as not set.
std::optional<bool> flag(QString text)
{
    text = text.trimmed().toLower();
    if (text == u"1" || text == u"true" || text == u"yes" || text == u"on")
        return true;
    if (text == u"0" || text == u"false" || text == u"no" || text == u"off")
        return false;
    return std::nullopt;
}
} // namespace

AnimationClock::AnimationClock(QObject *parent) : QObject(parent), m_reduceMotion(desktopReducesMotion())
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &AnimationClock::tick);
}

bool AnimationClock::desktopReducesMotion()
{
    if (qEnvironmentVariableIsSet("OMBREL_REDUCE_MOTION"))
        if (const auto on = flag(qEnvironmentVariable("OMBREL_REDUCE_MOTION")))
            return *on;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return false;
    const QSettings gtk(config + QStringLiteral("/gtk-3.0/settings.ini"), QSettings::IniFormat);
    const QVariant animations = gtk.value(QStringLiteral("Settings/gtk-enable-animations"));
    // GTK states the opposite, whether animations are on, so the answer is turned round: "0" means
    // reduced motion.
    if (animations.isValid())
        if (const auto on = flag(animations.toString()))
            return !*on;
    return false;
}

void AnimationClock::setReduceMotion(bool on)
{
    if (m_reduceMotion == on)
        return;
    m_reduceMotion = on;
    // Turning motion off stops the timer here, so the tick that shows the still picture has to be
    // sent by hand.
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
    // Tested before the time source, so reduced motion gives 0 even when a test supplies the time.
    if (m_reduceMotion)
        return 0;
    if (m_source)
        return m_source();
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - kEpoch2001;
}

void AnimationClock::setTimeSource(std::function<double()> source) { m_source = std::move(source); }

void AnimationClock::leave(QObject *drawing, AnimationClock *current, AnimationClock *next)
{
    if (!current)
        return;
    current->setAnimating(drawing, false);
    // Cuts every connection from this clock to the drawing, not only tick.
    QObject::disconnect(current, nullptr, drawing, nullptr);
    // The clock belongs to the drawing only if the drawing is its parent; a shared one stays.
    // Deletion waits for the event loop, so the clock outlives the current call.
    if (current->parent() == drawing && next != current)
        current->deleteLater();
}

void AnimationClock::setAnimating(QObject *drawing, bool animating)
{
    if (!drawing)
        return;
    // Connecting only on the first registration keeps repeated calls from piling up connections.
    // The destroyed pointer serves just as a key and is not followed.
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
    // Starting a running QTimer begins its interval again, so frequent setAnimating() calls would
    // keep putting off the next tick.
    if (run && !m_timer.isActive())
        m_timer.start();
    else if (!run)
        m_timer.stop();
}
