// Repainting the isometric room: a 24 x 24 plan with 60 pieces of
// furniture (six of them swaying plants), four rooms with doors and ten
// characters, four of them moving, in a 1280 x 800 view. The still room
// is kept between repaints, so a tick of the animation clock should cost
// a small part of a 16 ms frame; a change of the plan (a piece moved, as
// the Architect does) renders the still room again once, within a frame,
// and so does a new floor colour, which also repaints the room shell.
#include "bench_support.h"

#include "shared/views/animation_clock.h"
#include "shared/views/room_view.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

namespace {
constexpr qint64 kSize = 24;
constexpr double kFrameMs = 16.0;
constexpr double kTickMs = kFrameMs / 4; // a small part of a frame

Studio plan()
{
    Studio s(kSize, kSize);
    for (const auto &[x, y] : {std::pair{1, 1}, {9, 1}, {17, 1}, {1, 9}})
        s.addRoom(RoomZone(QStringLiteral("Sala"), {}, x, y, 6, 6));
    const QList<Furnishing> kinds = Furnishings::all();
    int placed = 0;
    for (qint64 y = 0; y < kSize && placed < 60; y += 2)
        for (qint64 x = (y / 2) % 2; x < kSize && placed < 60; x += 5) {
            const Furnishing kind = placed % 10 == 3 ? Furnishing::plant : kinds[placed % kinds.size()];
            s.objects.append(RoomObject(kind, x, y, placed % 4, Palette::finishes()[placed % 7]));
            ++placed;
        }
    return s;
}

QList<RoomFigure> figures()
{
    QList<RoomFigure> out;
    const QString activities[] = {QStringLiteral("A caminhar"), QStringLiteral("À secretária"), QString(),
                                  QStringLiteral("Em pausa"), QString()};
    for (int i = 0; i < 10; ++i)
        out.append({QStringLiteral("Pessoa %1").arg(i), Appearance(), 2.5 + 2 * i, 12.5 + (i % 3), activities[i % 5],
                    i % 2 == 1, std::nullopt});
    return out;
}

struct Scene {
    RoomView view;
    AnimationClock clock;
    QImage target{1280, 800, QImage::Format_ARGB32_Premultiplied};

    explicit Scene(bool reduceMotion)
    {
        clock.setReduceMotion(reduceMotion);
        view.setClock(&clock);
        view.resize(1280, 800);
        view.setPlan(plan());
        view.setFigures(figures());
        paint(); // warm the kept picture
    }

    void paint()
    {
        target.fill(Qt::transparent);
        view.render(&target);
    }
};

void repaintMoving(benchmark::State &state)
{
    Scene scene(false);
    if (scene.view.plan().objects.size() != 60)
        state.SkipWithError("the plan is not the one meant");
    for (auto _ : state)
        scene.paint();
}

void repaintStill(benchmark::State &state)
{
    Scene scene(true);
    for (auto _ : state)
        scene.paint();
}

// Each change moves one piece a cell to the side and back.
void repaintAfterPlanChange(benchmark::State &state)
{
    Scene scene(false);
    Studio s = plan();
    int i = 0;
    for (auto _ : state) {
        s.objects[(i / 2) % s.objects.size()].x += i % 2 ? -1 : 1;
        ++i;
        scene.view.setPlan(s);
        scene.paint();
    }
}

// Each change gives the floor another colour.
void repaintAfterRestyle(benchmark::State &state)
{
    Scene scene(false);
    Studio s = plan();
    int i = 0;
    for (auto _ : state) {
        s.floor = Palette::finishes()[i++ % 7];
        scene.view.setPlan(s);
        scene.paint();
    }
}

// The floor of any repaint: copying one full-size picture.
void copyPicture(benchmark::State &state)
{
    QImage picture(1280, 800, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::darkGreen);
    QImage target(1280, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&target);
        p.drawImage(0, 0, picture);
    }
}

} // namespace

BENCHMARK(copyPicture)->Unit(benchmark::kMillisecond);
BENCHMARK(repaintMoving)->Unit(benchmark::kMillisecond);
BENCHMARK(repaintStill)->Unit(benchmark::kMillisecond);
BENCHMARK(repaintAfterPlanChange)->Unit(benchmark::kMillisecond);
BENCHMARK(repaintAfterRestyle)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-24s %10s %14s %14s\n", "figure", "ms/paint", "of 16 ms frame", "x copyPicture");
    for (const auto &[name, f] : reporter.figures)
        std::printf("%-24s %10.3f %13.1f%% %13.1fx\n", name.c_str(), f.nanos / 1e6, 100 * f.nanos / 1e6 / kFrameMs,
                    reporter.ratio(name, "copyPicture"));
    // A tick of the animation clock, still room or moving figures, takes a
    // small part of a frame; a new plan or floor colour renders the still
    // room again within one.
    std::printf("\n");
    bench::Goals goals;
    for (const auto &[name, bound] : {std::pair{"repaintMoving", kTickMs}, std::pair{"repaintStill", kTickMs},
                                      std::pair{"repaintAfterPlanChange", kFrameMs},
                                      std::pair{"repaintAfterRestyle", kFrameMs}}) {
        if (reporter.has(name))
            goals.atMost(name, reporter.figures.at(name).nanos / 1e6, bound, "ms");
        else
            goals.notMeasured(name);
    }
    return reporter.exitCode() | goals.exitCode();
}
