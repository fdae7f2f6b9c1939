// Rebuilding the task board after a commit: a space of 2 000 tasks (with
// projects, checklists, dependencies, agents and deadlines) shown as the
// board in a 1180 x 800 scrolling section, scrolled halfway down. Every
// commit publishes a new world; the board must take it in (filter, card
// texts, layout) and repaint what is on screen within one 16 ms frame,
// keeping its scroll position. The baseline is a repaint of the same
// screen with nothing rebuilt.
//
// The same tasks as the grid ("Grelha"): switching it on must show it
// within 50 ms, and a commit while it shows (its rows scrolled halfway)
// must be taken in and repainted within a frame, keeping the rows' scroll
// position; its baseline is a repaint of the grid's screen.
#include "bench_support.h"

#include "dashboard/views/task_area.h"
#include "dashboard/views/task_card.h"
#include "world/store.h"

#include <QApplication>
#include <QBoxLayout>
#include <QImage>
#include <QScrollArea>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

namespace {
constexpr int kTasks = 2000;
constexpr double kFrameMs = 16.0;

struct Board {
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 12, 13, 10)};
    Store store{Store::Options{dir.path() + QStringLiteral("/data"), &clock}};
    QScrollArea scroll;
    TaskArea *area = nullptr;
    QImage frame{1180, 800, QImage::Format_RGB32}; // an opaque window's backing store
    int scrolled = 0;

    Board()
    {
        store.commit([this](World &w) { bench::addTasks(w, clock.now(), kTasks); });
        bench::written(store);
        auto *inner = new QWidget;
        auto *stack = new QVBoxLayout(inner);
        area = new TaskArea(store, clock, inner);
        stack->addWidget(area);
        stack->addStretch();
        scroll.setWidgetResizable(true);
        scroll.setWidget(inner);
        scroll.resize(1180, 800);
        scroll.show();
        settle();
        scroll.verticalScrollBar()->setValue(scroll.verticalScrollBar()->maximum() / 2);
        settle();
        scrolled = scroll.verticalScrollBar()->value();
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // What the screen shows: the scrolled part of the board.
    void paint() { scroll.viewport()->render(&frame); }

    bool scrollKept() const { return scroll.verticalScrollBar()->value() == scrolled; }

    // The grid switch, as the user presses it.
    void setGrid(bool on)
    {
        auto *toggle = area->findChild<QPushButton *>(QStringLiteral("taskGridToggle"));
        if (toggle->isChecked() != on)
            toggle->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    QTableView *grid() const { return area->findChild<QTableView *>(QStringLiteral("taskGridTable")); }
};

Board *board = nullptr;
bool boardScrollKept = false; // as the board's last commit left it

bool changesPublished = true; // every change() so far, when it returned

// One commit's change, alternating so each commit publishes a new world,
// written and published before it returns; what the board does for it is
// left to the caller to time.
void change(int i)
{
    const qsizetype at = kTasks / 2 + i % 10;
    board->store.updateWorkspace([at, i](WorkspaceData &d) {
        d.tasks[at].title = QStringLiteral("Tarefa revista %1").arg(i);
        d.tasks[at].status = WorkStatus(i % 3);
    });
    if (!bench::writtenAlone(board->store) || board->store.world().workspace().tasks.at(at).title !=
                                                  QStringLiteral("Tarefa revista %1").arg(i))
        changesPublished = false;
}

// Commits, each followed by what the queued rebuild does when the commit
// is published, the layout pass and the paint of the screen.
void commitAndRepaint(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        change(++i);
        state.ResumeTiming();
        board->area->rebuild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        board->paint();
    }
}

void rebuildAfterCommit(benchmark::State &state)
{
    commitAndRepaint(state);
    if (!changesPublished)
        state.SkipWithError("a change was not published before the board was timed");
    if (board->area->cards()->shown().size() != kTasks)
        state.SkipWithError("the board does not show every task");
    boardScrollKept = board->scrollKept();
    if (!boardScrollKept)
        state.SkipWithError("the board lost its scroll position");
}

// The rebuild alone: filter, card texts and layout, without painting.
void rebuildOnly(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        change(++i);
        state.ResumeTiming();
        board->area->rebuild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    if (!board->scrollKept())
        state.SkipWithError("the board lost its scroll position");
}

void repaintOnly(benchmark::State &state)
{
    for (auto _ : state)
        board->paint();
}

// Switching the grid on: the grid made for 2 000 tasks, laid out and painted.
void gridShow(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        board->setGrid(false);
        Board::settle(); // the last grid goes
        state.ResumeTiming();
        board->setGrid(true);
        board->paint();
    }
    if (!board->grid() || board->grid()->model()->rowCount() != kTasks)
        state.SkipWithError("the grid does not show every task");
}

void gridRepaint(benchmark::State &state)
{
    for (auto _ : state)
        board->paint();
}

void gridAfterCommit(benchmark::State &state)
{
    QScrollBar *rows = board->grid()->verticalScrollBar();
    rows->setValue(rows->maximum() / 2);
    const int scrolled = rows->value();
    commitAndRepaint(state);
    if (scrolled == 0 || board->grid()->verticalScrollBar()->value() != scrolled)
        state.SkipWithError("the grid lost its scroll position");
}

} // namespace

BENCHMARK(repaintOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);
BENCHMARK(rebuildOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);
BENCHMARK(rebuildAfterCommit)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);
BENCHMARK(gridShow)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);
BENCHMARK(gridRepaint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);
BENCHMARK(gridAfterCommit)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Board shown;
    board = &shown;
    // Also keeps each run's processor time on the benchmark's thread: on a
    // busy machine the wall-clock time includes waiting for a processor.
    struct WithCpu : bench::Reporter {
        std::map<std::string, std::vector<double>> cpu;
        void ReportRuns(const std::vector<Run> &runs) override
        {
            bench::Reporter::ReportRuns(runs);
            for (const Run &r : runs)
                if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !r.error_occurred) {
                    std::string name = r.benchmark_name();
                    name.erase(name.find("/repeats:") == std::string::npos ? name.size() : name.find("/repeats:"));
                    cpu[name].push_back(r.GetAdjustedCPUTime() * 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit));
                }
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%-24s %10s %14s %10s %14s\n", "figure", "wall ms", "of 16 ms frame", "cpu ms", "x its repaint");
    for (const auto &[name, f] : reporter.figures) {
        const double cpu = bench::Reporter::median(reporter.cpu[name]) / 1e6;
        const bool ofGrid = name.rfind("grid", 0) == 0;
        std::printf("%-24s %10.3f %13.1f%% %10.3f %13.1fx\n", name.c_str(), f.nanos / 1e6,
                    100 * f.nanos / 1e6 / kFrameMs, cpu, reporter.ratio(name, ofGrid ? "gridRepaint" : "repaintOnly"));
    }
    const auto wall = [&](const char *name) {
        return reporter.has(name) ? reporter.figures.at(name).nanos / 1e6 : -1.0;
    };
    const double rebuild = wall("rebuildOnly"), whole = wall("rebuildAfterCommit");
    std::printf("board of %d tasks after a commit: rebuilt in %.2f ms (%s one 16 ms frame); rebuilt and repainted in "
                "%.2f ms wall-clock (%s one frame), %.2f ms of processor; scroll position %s\n",
                kTasks, rebuild, rebuild >= 0 && rebuild < kFrameMs ? "within" : "over", whole,
                whole >= 0 && whole < kFrameMs ? "within" : "over",
                bench::Reporter::median(reporter.cpu["rebuildAfterCommit"]) / 1e6, boardScrollKept ? "kept" : "lost");
    const double show = wall("gridShow"), gridCommit = wall("gridAfterCommit");
    std::printf("grid of %d tasks: shown in %.2f ms (%s 50 ms); a commit while it shows taken in and repainted in %.2f ms "
                "(%s one 16 ms frame)\n",
                kTasks, show, show >= 0 && show <= 50 ? "within" : "over", gridCommit,
                gridCommit >= 0 && gridCommit <= kFrameMs ? "within" : "over");
    std::printf("\n");
    bench::Goals goals;
    const auto atMost = [&](const char *figure, double ms, double bound) {
        if (ms >= 0)
            goals.atMost(figure, ms, bound, "ms");
        else
            goals.notMeasured(figure);
    };
    atMost("board rebuilt after a commit", rebuild, kFrameMs);
    atMost("board rebuilt and repainted after a commit", whole, kFrameMs);
    goals.holds("board keeps its scroll position", boardScrollKept);
    atMost("grid shown", show, 50);
    atMost("grid taken in and repainted after a commit", gridCommit, kFrameMs);
    board = nullptr;
    return reporter.exitCode() | goals.exitCode();
}
