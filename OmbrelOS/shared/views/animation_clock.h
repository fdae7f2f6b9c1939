#pragma once
// The one clock that moves the office's figures and plants. It ticks only
// while some drawing on it animates, and never with reduced motion: then
// every drawing is still, drawn for time 0. A clock allows motion until told
// otherwise; the screen that shows the drawings passes on the desktop's wish
// (Preferences::reducesMotion) with followDesktop().
#include <QObject>
#include <QSet>
#include <QTimer>
#include <functional>

class Preferences;

class AnimationClock : public QObject {
    Q_OBJECT
public:
    explicit AnimationClock(QObject *parent = nullptr);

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

    // Every clock under `root` (those the drawings made for themselves
    // included) reduces motion as `preferences` says the desktop wishes;
    // nothing changes without preferences. Clocks made later do not follow.
    static void followDesktop(QObject *root, const Preferences *preferences);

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
