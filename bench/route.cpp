// Route finding across 24 x 24 plans with 100 wall pieces (a serpentine of
// explicit walls, and rooms whose borders are derived), against deriving
// the same plan's wall list once. A route derives
// the list once per call, so it should cost a small multiple of the
// baseline, not one derivation per step.
#include "bench_support.h"

#include "office/grid.h"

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

// Four rooms of 6 x 6 away from the edges (24 border pieces each, one of
// them a door) and four free-standing walls: 100 pieces, 96 of them
// derived anew on every read.
Studio rooms()
{
    Studio s(kSize, kSize);
    for (const auto &[x, y] : {std::pair{1, 1}, {9, 1}, {17, 1}, {1, 9}})
        s.addRoom(RoomZone(QStringLiteral("Sala"), {}, x, y, 6, 6));
    for (qint64 y = 12; y < 16; ++y)
        s.partitions->append(Partition(12, y, Partition::vertical(), false));
    return s;
}

const Studio &plan(int which)
{
    static const Studio plans[] = {serpentine(), rooms(), Studio(kSize, kSize)};
    return plans[which];
}

// The walk each plan is measured on: corner to corner through the
// serpentine and the open plan, from the far corner into the third room.
constexpr GridCell kFrom{0, 0};
const GridCell kTo[] = {{kSize - 1, kSize - 1}, {19, 3}, {kSize - 1, kSize - 1}};
constexpr qsizetype kWalls[] = {100, 100, 0};

void deriveWalls(benchmark::State &state)
{
    const Studio &s = plan(int(state.range(0)));
    for (auto _ : state) {
        QList<Partition> walls = s.wallSegments();
        benchmark::DoNotOptimize(walls.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void routeWalled(benchmark::State &state)
{
    const Studio &s = plan(int(state.range(0)));
    const GridCell to = kTo[state.range(0)];
    const QList<GridCell> check = s.route(kFrom, to);
    if (check.isEmpty() || s.wallSegments().size() != kWalls[state.range(0)])
        state.SkipWithError("the plan is not the one meant");
    state.counters["steps"] = double(check.size());
    for (auto _ : state) {
        QList<GridCell> walk = s.route(kFrom, to);
        benchmark::DoNotOptimize(walk.data());
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

// Argument 0: the serpentine of explicit walls; 1: rooms with doors; 2: the
// open plan (a route only). Each walled route is measured against its own
// plan's derivation.
BENCHMARK(deriveWalls)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(routeWalled)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    bench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Each walled route's time per call as a multiple of deriving the walls
    // of the same plan: routeWalled/1 against deriveWalls/1. The open plan
    // has no walls to derive: its walk is shown for scale only.
    std::printf("\n%-24s %12s %14s\n", "figure", "us/call", "x deriveWalls");
    std::map<int, double> ratios;
    for (int which = 0; which < 3; ++which) {
        const std::string name = "routeWalled/" + std::to_string(which);
        const double us = reporter.has(name) ? reporter.figures.at(name).nanos / 1e3 : 0.0;
        if (which == 2) {
            reporter.ratio(name, name); // fails the run when it is missing
            std::printf("%-24s %12.2f %14s\n", (name + " (open)").c_str(), us, "-");
            continue;
        }
        ratios[which] = reporter.ratio(name, "deriveWalls/" + std::to_string(which));
        std::printf("%-24s %12.2f %13.1fx\n", name.c_str(), us, ratios[which]);
    }
    // A derivation per step of a walk of about 46 steps would cost some 46
    // times the baseline; once per call, a few times (5 on a busy machine).
    bench::Goals goals;
    const char *const plans[] = {"serpentine of walls", "rooms with doors"};
    for (int which = 0; which < 2; ++which) {
        const std::string figure = std::string("route / deriving the walls, ") + plans[which];
        if (ratios[which] > 0)
            goals.atMost(figure, ratios[which], 10, "x");
        else
            goals.notMeasured(figure);
    }
    return reporter.exitCode() | goals.exitCode();
}
