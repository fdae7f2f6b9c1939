// Route finding across a 24 x 24 plan whose 100 closed wall pieces make a
// serpentine, against deriving that plan's wall list once. A route derives
// the list once per call, so it should cost a small multiple of the
// baseline, not one derivation per step.
#include "office/grid.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {
constexpr qint64 kSize = 24;

// Five walls across the plan, each 20 pieces long with a gap of four rows,
// alternately at the bottom and at the top; a few desks on the way.
Studio serpentine()
{
    Studio s(kSize, kSize);
    QList<Partition> walls;
    for (int i = 0; i < 5; ++i) {
        const qint64 x = 4 * i + 3;
        const qint64 first = i % 2 == 0 ? 0 : 4;
        for (qint64 y = first; y < first + 20; ++y)
            walls.append(Partition(x, y, Partition::vertical(), false));
    }
    s.partitions = walls;
    for (qint64 y = 2; y < kSize; y += 6)
        s.objects.append(RoomObject(Furnishing::desk, 1, y));
    return s;
}

void deriveWalls(benchmark::State &state)
{
    const Studio s = serpentine();
    for (auto _ : state) {
        QList<Partition> walls = s.wallSegments();
        benchmark::DoNotOptimize(walls.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void routeOpenPlan(benchmark::State &state)
{
    const Studio s(kSize, kSize);
    for (auto _ : state) {
        QList<GridCell> walk = s.route({0, 0}, {kSize - 1, kSize - 1});
        benchmark::DoNotOptimize(walk.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void routeSerpentine(benchmark::State &state)
{
    const Studio s = serpentine();
    const QList<GridCell> check = s.route({0, 0}, {kSize - 1, kSize - 1});
    if (check.isEmpty())
        state.SkipWithError("the serpentine has no way through");
    state.counters["steps"] = double(check.size());
    for (auto _ : state) {
        QList<GridCell> walk = s.route({0, 0}, {kSize - 1, kSize - 1});
        benchmark::DoNotOptimize(walk.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// Prints every figure's time per call as a multiple of the baseline's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs)
            if (r.iterations > 0)
                m_nanos[r.benchmark_name()] = r.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto base = m_nanos.find("deriveWalls");
        std::printf("\n%-24s %12s %14s\n", "figure", "us/call", "x deriveWalls");
        for (const auto &[name, nanos] : m_nanos)
            std::printf("%-24s %12.2f %13.1fx\n", name.c_str(), nanos / 1e3,
                        base != m_nanos.end() && base->second > 0 ? nanos / base->second : 0.0);
    }

private:
    std::map<std::string, double> m_nanos;
};
} // namespace

BENCHMARK(deriveWalls)->Unit(benchmark::kMicrosecond);
BENCHMARK(routeOpenPlan)->Unit(benchmark::kMicrosecond);
BENCHMARK(routeSerpentine)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
