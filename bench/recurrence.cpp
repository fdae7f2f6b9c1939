// Agenda expansion and the local functions over large spaces.
// Ratios printed at the end:
//  - an appointment repeating weekly since 1700 against one that began last
//    week, over the same one-week window: near 1 when only the periods
//    around the window are visited;
//  - the deadline watch over 10 000 tasks against 1 000: near 10 when it
//    stays linear.
#include "bench_support.h"
#include "agents/local_execution.h"

#include "calendar/recurrence.h"
#include "world/workspace.h"

namespace {
const Instant kFrom = Days::local(2026, 3, 23);
const Instant kTo = Days::local(2026, 3, 30);

void expand(benchmark::State &state, Instant first)
{
    WorkEvent e(QStringLiteral("Reunião"), first);
    e.recurrence = QStringLiteral("Semanal");
    for (auto _ : state)
        benchmark::DoNotOptimize(CalendarLogic::occurrences(e, kFrom, kTo));
}

void BM_WeeklySinceLastWeek(benchmark::State &state) { expand(state, Days::local(2026, 3, 16, 9)); }
void BM_WeeklySince1700(benchmark::State &state) { expand(state, Days::local(1700, 3, 15, 9)); }

void BM_Deadlines(benchmark::State &state)
{
    WorkspaceData space;
    const qint64 n = state.range(0);
    for (qint64 i = 0; i < n; ++i) {
        WorkTask t(QStringLiteral("Tarefa %1").arg(i));
        if (i % 3 == 0)
            t.due = Days::addDays(kFrom, int(i % 20) - 10);
        if (i > 0)
            t.dependencyIDs = QList<QUuid>{space.tasks.last().id};
        space.tasks.append(t);
    }
    Bot agent(QStringLiteral("Ana"), {}, {}, {}, {});
    agent.localFunction = LocalFunction::deadlines;
    for (auto _ : state) {
        WorkspaceData copy = space;
        LocalWork::executeLocal(copy, agent, kFrom, true);
        benchmark::DoNotOptimize(copy.localReports);
    }
}

BENCHMARK(BM_WeeklySinceLastWeek);
BENCHMARK(BM_WeeklySince1700);
BENCHMARK(BM_Deadlines)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    bench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("weekly since 1700 / since last week: %.2f (near 1 expected)\n",
                reporter.ratio("BM_WeeklySince1700", "BM_WeeklySinceLastWeek"));
    std::printf("deadlines 10000 / 1000 tasks: %.2f (near 10 expected)\n",
                reporter.ratio("BM_Deadlines/10000", "BM_Deadlines/1000"));
    benchmark::Shutdown();
    return reporter.exitCode();
}
