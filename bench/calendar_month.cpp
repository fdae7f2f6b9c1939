// One month grid as the agenda screen builds it on every change: the agenda
// of its 42 days computed once, then every cell and the selected day's
// details filtering that list. 300 events, a third of them repeating, half
// from the desktop calendars. Printed against a 16 ms frame.
#include "bench_support.h"

#include "calendar/services/bridge.h"
#include "calendar/calendar_screen.h"
#include "platform/memory_calendar_store.h"
#include "world/workspace.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace {
// Serves as the fixed clock's time, the refresh date, the screen's starting date and the "now" of
// each cell, so runs don't depend on the real date.
const Instant kAround = Days::local(2026, 3, 14, 10);

// Members are constructed in declaration order: `calendars` and `clock` must stay above `bridge`,
// which is built from them.
struct Month {
    MemoryCalendarStore calendars;
    FixedClock clock{kAround};
    CalendarBridge bridge{calendars, clock};
    WorkspaceData data;

    Month()
    {
        calendars.setAuthorized(true);
        calendars.setCalendars({CalendarInfo{QStringLiteral("casa"), QStringLiteral("Casa"), true}});
        QList<CalendarEvent> fetched;
        // Spreads the fetched events over all 31 days, one hour each: i = 40 gives 10 March at
        // 8:00.
        for (int i = 0; i < 150; ++i) {
            CalendarEvent e;
            e.calendarID = QStringLiteral("casa");
            e.calendarTitle = QStringLiteral("Casa");
            e.itemID = QStringLiteral("e%1").arg(i);
            e.title = e.itemID;
            e.start = Days::local(2026, 3, 1 + i % 31, 8 + i % 10);
            e.end = e.start.addSeconds(3600);
            fetched.append(e);
        }
        calendars.setEvents(fetched);
        data.calendarIDs = QList<QString>{QStringLiteral("casa")};
        // The local half, 90 minutes each, stays within days 1 to 28: i = 40 gives 13 March at
        // 9:00. Each pass also adds a task due at 18:00, so the agenda gets 150 tasks besides the
        // events.
        for (int i = 0; i < 150; ++i) {
            WorkEvent e(QStringLiteral("Local %1").arg(i), Days::local(2026, 3, 1 + i % 28, 9 + i % 8));
            e.endDate = e.date.addSeconds(5400);
            if (i % 3 == 0)
                e.recurrence = QStringLiteral("Semanal");
            data.events.append(e);
            WorkTask t(QStringLiteral("Tarefa %1").arg(i));
            t.due = Days::local(2026, 3, 1 + i % 31, 18);
            data.tasks.append(t);
        }
        bridge.refresh(*data.calendarIDs, kAround);
        // The fetch runs on the bridge's worker and arrives by the event loop.
        while (bridge.loading())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

void BM_MonthGrid(benchmark::State &state)
{
    // Built before the timed loop, so neither filling the fixture nor the fetch counts in the
    // figure.
    Month m;
    CalendarScreen::State screen(kAround);
    for (auto _ : state) {
        const QList<Instant> days = screen.days();
        const QList<CalendarItem> items = CalendarScreen::agenda(m.data, m.bridge.items(), days);
        int shown = 0;
        for (const Instant &d : days)
            shown += CalendarScreen::dayCell(screen, items, m.data, d, kAround).shown.size();
        const auto rows = CalendarScreen::detailRows(CalendarScreen::eventsOn(items, screen.selectedDate), m.data);
        // Consuming both results keeps the compiler from dropping the work that made them.
        benchmark::DoNotOptimize(shown);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_MonthGrid)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    // Must exist before the benchmark runs, since the fixture processes events while it waits for
    // the fetch.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A command-line filter can leave the benchmark out; without this check `at()` below would
    // throw.
    if (!reporter.has("BM_MonthGrid"))
        return 1;
    // Nanoseconds to milliseconds: 4,000,000 becomes 4 ms, printed as 25% of a frame.
    const double ms = reporter.figures.at("BM_MonthGrid").nanos / 1e6;
    std::printf("month grid, 300 events: %.3f ms per build, %.1f%% of a 16 ms frame\n", ms, ms / 16.0 * 100.0);
    bench::Goals goals;
    goals.atMost("month grid, 300 events, one build", ms, 16, "ms");
    benchmark::Shutdown();
    // Nonzero if either the run or the goal failed.
    return reporter.exitCode() | goals.exitCode();
}
