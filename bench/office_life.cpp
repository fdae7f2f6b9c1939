// One beat of the living office with 20 residents on a 24 x 24 plan: four
// rooms of desks, a break room behind doors, everyone cycling between desk
// and break. A route is searched when a walk starts, never per step, so a
// beat should cost a small fraction of a millisecond, and far less than 20
// route searches (one per resident) would.
#include "bench_support.h"

#include "office/office_life.h"

#include <random>

namespace {
constexpr qint64 kSize = 24;
constexpr int kResidents = 20;

// Desks along four rows, their chairs below them; the break room "Lazer"
// fills the bottom rows behind a wall with two doors; a few cabinets.
World office()
{
    World w;
    Studio plan(kSize, kSize);
    plan.addRoom(RoomZone(QStringLiteral("Lazer"), QStringLiteral("Pausas"), 2, 17, 20, 6));
    for (qint64 x = 4; x < 20; x += 5)
        plan.objects.append(RoomObject(Furnishing::sofa, x, 19));
    QMap<QString, QUuid> stations;
    QList<QString> names{QStringLiteral("Tu"), QStringLiteral("Arquiteto"), QStringLiteral("Recursos Humanos")};
    for (int i = 0; i < kResidents - 3; ++i) {
        Bot b(QStringLiteral("Agente %1").arg(i), QStringLiteral("Apoio"), QStringLiteral("Equipa"), QStringLiteral("Azul"),
              QStringLiteral("Rever"));
        w.bots.append(b);
        names.append(b.name);
    }
    for (int i = 0; i < kResidents; ++i) {
        const qint64 x = 1 + (i % 5) * 4, y = 1 + (i / 5) * 4;
        const RoomObject desk(Furnishing::desk, x, y);
        plan.objects.append(desk);
        plan.objects.append(RoomObject(Furnishing::chair, x, y + 1));
        plan.objects.append(RoomObject(Furnishing::cabinet, x + 2, y));
        stations.insert(names[i], desk.id);
    }
    w.studio = plan;
    w.workstations = stations;
    return w;
}

struct Office {
    World world = office();
    FixedClock clock{Instant{0}};
    std::mt19937 random{7};
    OfficeLife life{clock, [this](qsizetype count) {
                        return qsizetype(std::uniform_int_distribution<qsizetype>(0, count - 1)(random));
                    }};
    Office()
    {
        life.reset(world);
        // Into the steady state: everyone has had a first break.
        for (int beat = 0; beat < 1000; ++beat)
            step();
    }
    void step()
    {
        clock.advance(0.32);
        life.tick(world);
    }
};

void beat(benchmark::State &state)
{
    Office o;
    if (o.life.residents().size() != kResidents)
        state.SkipWithError("not the office meant");
    qint64 walks = 0, beats = 0;
    for (auto _ : state) {
        const qsizetype walking = std::count_if(o.life.residents().cbegin(), o.life.residents().cend(),
                                                [](const Resident &r) { return !r.route.isEmpty(); });
        o.step();
        walks += walking;
        ++beats;
    }
    state.counters["walkers"] = double(walks) / double(std::max<qint64>(1, beats));
    state.SetItemsProcessed(state.iterations());
}

// One route across the plan into the break room, for scale.
void route(benchmark::State &state)
{
    const World w = office();
    const Studio plan = w.environment();
    const GridCell from(1, 2), to(20, 21);
    if (plan.route(from, to).isEmpty())
        state.SkipWithError("no route");
    for (auto _ : state) {
        QList<GridCell> walk = plan.route(from, to);
        benchmark::DoNotOptimize(walk.data());
    }
}

} // namespace

BENCHMARK(beat)->Unit(benchmark::kMicrosecond);
BENCHMARK(route)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    bench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double us = reporter.has("beat") ? reporter.figures.at("beat").nanos / 1e3 : 0.0;
    std::printf("\n%-36s %12s %14s\n", "figure", "us/beat", "x one route");
    const double ratio = reporter.ratio("beat", "route");
    std::printf("%-36s %12.2f %13.2fx\n", "beat (20 residents, 24 x 24)", us, ratio);
    // A route per resident per beat would cost some 20 routes; a walk
    // searched once when it starts, a fraction of one (0.3 measured).
    bench::Goals goals;
    if (ratio > 0)
        goals.atMost("beat / one route search", ratio, 2, "x");
    else
        goals.notMeasured("beat / one route search");
    return reporter.exitCode() | goals.exitCode();
}
