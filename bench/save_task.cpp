// Saving one task into a space must stay linear in the size of the space:
// every lookup by id inside the save is hashed once per call. Measures a
// save (with project, agent, parent and dependency checks) at 1 000 and
// 10 000 tasks and prints the median time per stored task of the larger
// space against the smaller one; about 1 is linear, about 10 would be quadratic.
#include "bench_support.h"
#include "records/saving.h"

namespace {
struct Space {
    World world;
    QUuid spaceID;
    WorkTask edited;
};

// A space of `size` tasks in chains of subtasks and dependencies, and one
// task from its middle edited to point far back into the list.
Space makeSpace(qsizetype size)
{
    Space s;
    CampusSpace entry(QStringLiteral("Atelier"), QString(), QStringLiteral("building.2"), Studio());
    s.spaceID = entry.id;
    s.world.spaces = QList<CampusSpace>{entry};
    s.world.activeSpaceID = entry.id;
    const Bot agent(QStringLiteral("Ana"), QStringLiteral("Apoio"), QStringLiteral("Direção"), QStringLiteral("Azul"),
                    QStringLiteral("Rever"));
    s.world.bots = {agent};

    WorkspaceData d;
    const WorkProject project(QStringLiteral("Catálogo"));
    d.projects = {project};
    d.tasks.reserve(size);
    for (qsizetype i = 0; i < size; ++i) {
        WorkTask t(QStringLiteral("Tarefa %1").arg(i));
        t.projectID = project.id;
        if (i > 0) {
            t.dependencyIDs = QList<QUuid>{d.tasks.at(i - 1).id};
            if (i % 10 != 0)
                t.parentID = d.tasks.at(i - 1).id;
        }
        d.tasks.append(t);
    }
    s.world.work = d;

    s.edited = d.tasks.at(size / 2);
    s.edited.title = QStringLiteral("Tarefa revista");
    s.edited.agentID = agent.id;
    s.edited.parentID = d.tasks.at(size / 2 - 1).id;
    s.edited.dependencyIDs = QList<QUuid>{d.tasks.at(size / 2 - 1).id, d.tasks.at(size / 4).id};
    return s;
}

void BM_SaveTask(benchmark::State &state)
{
    Space s = makeSpace(state.range(0));
    for (auto _ : state) {
        Saving::saveTask(s.world, s.edited, s.spaceID);
        benchmark::DoNotOptimize(s.world.work->tasks.constData());
    }
    state.SetComplexityN(state.range(0));
}
// One figure is noisy on a shared machine: the ratio is of medians of
// several repetitions.
BENCHMARK(BM_SaveTask)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(false);
// Linear, and a little: a quadratic save would give 10.
constexpr double kLinear = 2;
} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Per stored task: the larger space holds ten times as many.
    const double ratio = reporter.ratio("BM_SaveTask/10000", "BM_SaveTask/1000") / 10;
    std::printf("saveTask time per stored task, 10 000 against 1 000 tasks, medians of %zu: %.2f (1 = linear, 10 = quadratic)\n",
                reporter.has("BM_SaveTask/1000") ? reporter.figures.at("BM_SaveTask/1000").samples.size() : size_t(0), ratio);
    bench::Goals goals;
    goals.atMost("saveTask time per stored task, 10 000 / 1 000 tasks", ratio, kLinear, "x");
    return reporter.exitCode() | goals.exitCode();
}
