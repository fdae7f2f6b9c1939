#pragma once
// The one clock that moves the office's figures and plants. It ticks only
// while some drawing on it animates, and never when the desktop asks for
// reduced motion: then every drawing is still, drawn for time 0.
//
// Reduced motion on Linux: there is no flag Qt reads for it, so the clock
// follows, in this order,
//   1. the environment variable OMBREL_REDUCE_MOTION ("1", "true", "yes" or
//      "on" reduce; "0", "false", "no" or "off" do not), for the session;
//   2. the GTK setting gtk-enable-animations in
//      $XDG_CONFIG_HOME/gtk-3.0/settings.ini (section [Settings]), which the
//      desktops' appearance settings write when animations are turned off;
//   3. otherwise motion is allowed.
#include <QObject>
#include <QSet>
#include <QTimer>
#include <functional>

class AnimationClock : public QObject {
    Q_OBJECT
public:
    explicit AnimationClock(QObject *parent = nullptr);

    // The desktop's wish as described above, read afresh.
    static bool desktopReducesMotion();

    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool on);

    // Seconds since 1 January 2001 00:00 UTC; 0 with reduced motion.
    double now() const;
    // For tests: where the seconds come from.
    void setTimeSource(std::function<double()> source);

    // A drawing says whether it moves now; the clock runs while any does.
    // A destroyed drawing stops counting.
    void setAnimating(QObject *drawing, bool animating);
    bool running() const { return m_timer.isActive(); }
    // A paused clock does not tick whatever animates, as while the scene
    // that shows its drawings is hidden; resuming picks up where it is now.
    void setPaused(bool paused);
    bool paused() const { return m_paused; }

    // A drawing leaves `current` for `next`: it stops counting on `current`,
    // hears no more of its ticks, and a clock it made for itself goes.
    static void leave(QObject *drawing, AnimationClock *current, AnimationClock *next);

    // Ticks about 15 times a second while running.
    static constexpr int intervalMs = 66;

Q_SIGNALS:
    void tick();

private:
    void update();

    QTimer m_timer;
    QSet<QObject *> m_animating;
    bool m_reduceMotion = false;
    bool m_paused = false;
    std::function<double()> m_source;
};
