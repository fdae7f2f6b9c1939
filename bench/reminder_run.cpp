// The reminders run that follows a commit, in a world of 2 000 dated tasks
// over four spaces, with the desktop notification centre keeping its file in
// a temporary folder. A commit is made, the event loop turns until the run
// has ended, and what the run cost the main thread is measured: the longest
// gap between the beats of a 1 ms timer while it ran (against the longest
// gap while the loop idles), and how many times the file was written.
// The goals: one write per run, the main thread blocked 5 ms at most.
#include "bench_support.h"

#include "calendar/services/reminders.h"
#include "platform/desktop_notification_centre.h"
#include "platform/desktop_preferences.h"
#include "world/store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>

namespace {

World datedWorld(int tasks)
{
    World w = bench::makeWorld(64 << 10);
    QList<CampusSpace> spaces = *w.spaces;
    const Instant first = Days::addDays(Days::startOfDay(Clock::system().now()), 2);
    for (int s = 0; s < spaces.size(); ++s) {
        WorkspaceData d = *spaces[s].work;
        d.tasks.clear();
        for (int i = s; i < tasks; i += int(spaces.size())) {
            WorkTask t(QStringLiteral("Tarefa com prazo %1").arg(i));
            t.due = Days::addDays(first, i % 300).addSeconds(3600 * (8 + i % 9));
            d.tasks.append(t);
        }
        spaces[s].work = d;
    }
    w.spaces = spaces;
    w.work = spaces.first().work;
    return w;
}

// The longest gap, in ms, between the beats of a 1 ms timer until `done`
// holds (or `limitMs` passes).
double longestGap(const std::function<bool()> &done, int limitMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    double longest = 0;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    QEventLoop loop;
    QObject::connect(&beat, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, double(now - last) / 1e6);
        last = now;
        if (done() || clock.elapsed() > limitMs)
            loop.quit();
    });
    beat.start(1);
    loop.exec();
    return longest;
}

struct Figures {
    double gap = 0, worstGap = 0, idleGap = 0;
    int writes = 0, runs = 0, scheduled = 0;
};

Figures measure(const QString &folder, int rounds)
{
    FixedClock clock(Clock::system().now());
    DesktopPreferences preferences; // the switch and the leave as the program keeps them, set in main()
    DesktopNotificationCentre centre(preferences, {folder + QStringLiteral("/centre"), &clock, {}});
    TaskReminders reminders(centre, preferences, clock);
    Store store(Store::Options{folder + QStringLiteral("/data"), &clock, &reminders});
    int runs = 0;
    QObject::connect(&reminders, &TaskReminders::finished, [&] { ++runs; });
    // The first run (at start-up) and the world of 2 000 tasks.
    const World world = datedWorld(2000);
    store.commit([&](World &w) { w = world; });
    bench::written(store);
    longestGap([&] { return runs >= 1 && !reminders.busy(); });

    Figures out;
    std::vector<double> gaps, idle;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer quiet;
        quiet.start();
        idle.push_back(longestGap([&] { return quiet.elapsed() >= 150; }));

        const int writesBefore = centre.saves();
        const int runsBefore = runs;
        // A task due tomorrow: among the 50 earliest, so the run has a new set to write.
        store.updateWorkspace([&](WorkspaceData &d) {
            WorkTask t(QStringLiteral("Urgente %1").arg(i));
            t.due = Days::addDays(clock.now(), 1);
            d.tasks.append(t);
        });
        gaps.push_back(longestGap([&] { return runs > runsBefore && !reminders.busy(); }));
        out.writes = std::max(out.writes, centre.saves() - writesBefore);
        out.runs = std::max(out.runs, runs - runsBefore);
    }
    out.gap = bench::Reporter::median(gaps);
    out.worstGap = *std::max_element(gaps.begin(), gaps.end());
    out.idleGap = bench::Reporter::median(idle);
    out.scheduled = int(centre.pending().size());
    return out;
}
} // namespace

int main(int argc, char **argv)
{
    bench::PrivateFolders own;
    QCoreApplication app(argc, argv);
    bench::nameApplication();
    DesktopPreferences settings;
    settings.set(Setting::reminders, true);
    settings.set(Setting::notifications, Consent::granted);

    QTemporaryDir dir;
    const Figures f = measure(dir.path(), 9);
    std::printf("reminders after a commit, 2 000 dated tasks, median of 9 commits:\n");
    std::printf("  requests pending after the run: %d\n", f.scheduled);
    std::printf("  runs per commit: %d\n", f.runs);
    std::printf("  file writes per run: %d (1 expected)\n", f.writes);
    std::printf("  longest gap of a 1 ms timer while idle: %.2f ms\n", f.idleGap);
    std::printf("  longest gap of a 1 ms timer while it ran (main thread blocked): %.2f ms, worst of the 9: %.2f ms (5 ms at most)\n",
                f.gap, f.worstGap);
    std::printf("  gap while running / gap while idle: %.2f\n", f.idleGap > 0 ? f.gap / f.idleGap : 0.0);
    bench::Goals goals;
    goals.exactly("file writes per reminders run", f.writes, 1);
    goals.atMost("main thread blocked by a reminders run (median)", f.gap, 5, "ms");
    return goals.exitCode();
}
