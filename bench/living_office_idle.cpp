// The living office left alone: the standard office with eight residents
// at their desks and on their breaks, shown in a 1050 x 720 window with the
// real timers, while nobody touches it. For each figure the simulation
// starts afresh (everyone at their desk, the same breaks at the same
// moments), the program runs the event loop for OMBREL_IDLE_SECONDS
// seconds (30 by default; a shorter run is a quick check) and reports the
// processor time of the whole process over the wall-clock time, as a share
// of one core.
//
// The baseline, measured in the same run, repaints the whole scene on
// every tick of the animation clock, as the scene did before it repainted
// only the figures that moved. Runs offscreen unless QT_QPA_PLATFORM names
// another platform (xcb under Xvfb shows the cost of sending the pictures
// to a display too).
#include "bench_support.h"

#include "office/office_layout.h"
#include "office/office_life.h"
#include "shared/views/animation_clock.h"
#include "office/views/living_office.h"
#include "shared/views/room_view.h"
#include "office/workstations.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <ctime>
#include <random>

namespace {
constexpr double kBudget = 3.0; // per cent of one core

double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double idleSeconds()
{
    bool ok = false;
    const double s = qEnvironmentVariable("OMBREL_IDLE_SECONDS").toDouble(&ok);
    return ok && s > 0 ? s : 30.0;
}

World furnished()
{
    World w;
    OfficeLayout::install(w);
    for (const QString &role : {QStringLiteral("Vendas"), QStringLiteral("Finanças"), QStringLiteral("Apoio"),
                                QStringLiteral("Conteúdos")}) {
        Bot b(role, QStringLiteral("Agente"), QStringLiteral("Equipa"), QStringLiteral("Azul"), QStringLiteral("Rever"));
        w.bots.append(b);
        Workstations::addWorkstation(w, role);
    }
    return w;
}

// The share of one core the process used while the event loop ran alone.
double coreShare(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    QElapsedTimer wall;
    const double cpu0 = processSeconds();
    wall.start();
    loop.exec();
    const double cpu = processSeconds() - cpu0;
    return 100.0 * cpu / (double(wall.nsecsElapsed()) / 1e9);
}

struct Office {
    World world = furnished();
    std::mt19937 random;
    OfficeLife life{Clock::system(), [this](qsizetype count) {
                        return qsizetype(std::uniform_int_distribution<qsizetype>(0, count - 1)(random));
                    }};
    LivingOffice scene{life, [](const QString &) {}};

    Office()
    {
        life.reset(world);
        scene.setWorld(world);
        scene.resize(1050, 720);
        scene.show();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

Office *office = nullptr;
std::map<std::string, double> shares;

void measure(benchmark::State &state, const std::string &name, const std::function<void()> &before,
             const std::function<void()> &after)
{
    before();
    // Every figure sees the same office life: everyone back at their desk,
    // the same breaks at the same moments.
    office->random.seed(7);
    office->life.reset(office->world);
    double share = 0;
    for (auto _ : state) {
        const double seconds = idleSeconds();
        share = coreShare(seconds);
        state.SetIterationTime(seconds);
    }
    after();
    state.counters["core_pct"] = share;
    shares[name] = share;
}

// Baseline: every tick of the animation clock repaints the whole scene.
void wholeRepaint(benchmark::State &state)
{
    QMetaObject::Connection every;
    measure(
        state, "wholeRepaint",
        [&] {
            every = QObject::connect(office->scene.room()->clock(), &AnimationClock::tick, &office->scene,
                                     [] { office->scene.update(); });
        },
        [&] { QObject::disconnect(every); });
}

void idle(benchmark::State &state) { measure(state, "idle", [] {}, [] {}); }

void idleReducedMotion(benchmark::State &state)
{
    measure(
        state, "idleReducedMotion", [] { office->scene.room()->clock()->setReduceMotion(true); },
        [] { office->scene.room()->clock()->setReduceMotion(false); });
}

void hidden(benchmark::State &state)
{
    measure(state, "hidden", [] { office->scene.hide(); }, [] { office->scene.show(); });
}

} // namespace

BENCHMARK(wholeRepaint)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(idle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(idleReducedMotion)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(hidden)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Motion as the desktop would allow it by default.
    qputenv("OMBREL_REDUCE_MOTION", "0");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Office shown;
    office = &shown;
    bench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    office = nullptr;

    std::printf("\n%-20s %14s %16s\n", "figure", "% of one core", "x wholeRepaint");
    const auto base = shares.find("wholeRepaint");
    for (const auto &[name, share] : shares)
        std::printf("%-20s %14.2f %15.2fx\n", name.c_str(), share,
                    base != shares.end() && base->second > 0 ? share / base->second : 0.0);
    if (shares.count("idle"))
        std::printf("living office idle for %.0f s (%s): %.2f %% of one core (%s %.0f %%); whole-scene repaints: %.2f %%\n",
                    idleSeconds(), qPrintable(QGuiApplication::platformName()), shares["idle"],
                    shares["idle"] <= kBudget ? "within" : "over", kBudget,
                    base != shares.end() ? base->second : -1.0);
    bench::Goals goals;
    if (shares.count("idle"))
        goals.atMost("living office idle", shares["idle"], kBudget, "% of one core");
    else
        goals.notMeasured("living office idle");
    return reporter.exitCode() | goals.exitCode();
}
