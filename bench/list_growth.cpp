// The sections whose lists grow with the user's data, opened on a world of
// 1x and of 10x their size: 200 knowledge pages of about 1 KB, 1 000
// finance entries of the year, 50 clients and a table of 500 rows at 1x,
// ten times each at 10x. Each section is opened as the command centre opens
// it (made from the screen table inside a scrolling area of the window's
// size, shown, laid out and painted), and then takes in one commit that
// changes one of its records (the queued redraw, the layout and the paint).
// A letter is typed into the search fields of the pages and of the entries,
// and the table's rows are opened in the table editor.
//
// The figures are the main thread's time; the goals are 50 ms at 1x and
// 100 ms at 10x for an opening, at most 12 times as long for ten times the
// data, and as many widgets as the screen shows rather than one per record;
// each is checked after the table, and a goal missed fails the run.
// The widgets each section holds once open are counted after the table, with
// the longest turn of the event loop after the first frame ("then": the
// rows around the view being made).
#include "bench_support.h"

#include "agents/services/runner.h"
#include "app/views/screen_table.h"
#include "calendar/services/bridge.h"
#include "dashboard/sections.h"
#include "finance/book.h"
#include "shared/views/table_editor.h"
#include "ui/kit.h"
#include "ui/screens.h"
#include "ui/services.h"
#include "world/store.h"

#include <QApplication>
#include <QBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace {

constexpr int kWidth = 1050, kHeight = 720; // the window as it opens
// A section made of the rows on screen holds about as many widgets at 10x
// as at 1x; one widget per record would be ten times as many.
constexpr double kWidgetGrowth = 1.5;

// About 1 KB of a page's text, with the inline Markdown pages hold.
QString pageText(int i)
{
    QString text = QStringLiteral("Procedimento n.º %1: **confirmar** o pedido com o cliente, ").arg(i);
    while (text.size() < 1000)
        text += QStringLiteral("registar a _entrega_ prevista, rever o orçamento e enviar a fatura ao responsável. ");
    return text;
}

void plant(World &w, Instant now, int scale)
{
    WorkspaceData d = w.workspace();
    QList<WorkClient> clients;
    for (int i = 0; i < 50 * scale; ++i) {
        WorkClient c(QStringLiteral("Cliente %1 Lda.").arg(i));
        c.brief = QStringLiteral("Agência de comunicação com contas em três mercados; prefere propostas curtas e "
                                 "prazos claros. Contacto preferido por correio eletrónico.");
        clients.append(c);
    }
    d.clients = clients;
    QList<Knowledge> pages;
    for (int i = 0; i < 200 * scale; ++i) {
        Knowledge page(QStringLiteral("Página de procedimento %1").arg(i), pageText(i), now);
        if (i % 3 == 0)
            page.clientID = clients.at(i % clients.size()).id;
        page.confirmed = i % 4 != 0;
        pages.append(page);
    }
    d.knowledge = pages;
    WorkTable table(QStringLiteral("Inventário"));
    table.columns = {WorkColumn(QStringLiteral("Artigo")), WorkColumn(QStringLiteral("Quantidade"), ColumnKind::number),
                     WorkColumn(QStringLiteral("Preço"), ColumnKind::money), WorkColumn(QStringLiteral("Data"), ColumnKind::date),
                     WorkColumn(QStringLiteral("Estado"), ColumnKind::status), WorkColumn(QStringLiteral("Cliente"), ColumnKind::client),
                     WorkColumn(QStringLiteral("Feito"), ColumnKind::flag), WorkColumn(QStringLiteral("Notas"))};
    for (int r = 0; r < 500 * scale; ++r) {
        WorkRow row = WorkRow::newRow();
        row.setCell(table.columns[0].id, QStringLiteral("Artigo %1").arg(r));
        row.setCell(table.columns[1].id, QString::number(r % 40));
        row.setCell(table.columns[2].id, QStringLiteral("%1,50").arg(r % 900));
        row.setCell(table.columns[7].id, QStringLiteral("Sem observações"));
        table.rows.append(row);
    }
    d.tables = QList<WorkTable>{table};
    FinanceBook::editFinance(d, [&](FinanceData &book) {
        for (int i = 0; i < 1000 * scale; ++i) {
            FinanceEntry e(QStringLiteral("Fatura FT 2026/%1").arg(i), 12345 + i,
                           i % 3 ? FinanceKind::income : FinanceKind::expense, Days::addDays(now, -(i % 300)));
            e.entity = clients.at(i % clients.size()).name;
            e.state = PaymentState(i % 3);
            book.entries.append(e);
        }
    });
    w.work = d;
}

struct Office {
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 12, 13, 10)};
    Store store{Store::Options{dir.path() + QStringLiteral("/data"), &clock}};
    AgentRunner runner;
    CalendarBridge calendar;
    Services services{store, store.clock(), runner, calendar};
    explicit Office(int scale)
    {
        store.commit([&](World &w) {
            w.onboardingComplete = true;
            plant(w, clock.now(), scale);
        });
        bench::written(store);
    }
};

std::unique_ptr<Office> offices[2];
ScreenRegistry *screens = nullptr;
QImage frame{kWidth, kHeight, QImage::Format_RGB32};

Office &office(int scale) { return *offices[scale == 1 ? 0 : 1]; }

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A section in the command centre's scrolling content, as the shell makes it.
struct Opened {
    QScrollArea area;
    QWidget *screen = nullptr;

    Opened(Office &o, SectionId section, const std::function<void(QWidget *)> &before = {})
    {
        area.setWidgetResizable(true);
        area.setFrameShape(QFrame::NoFrame);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.resize(kWidth, kHeight);
        auto *inner = new QWidget;
        auto *stack = new QVBoxLayout(inner);
        screen = screens->section(section)->make(o.services, inner);
        if (before)
            before(screen);
        stack->addWidget(screen);
        stack->addStretch();
        area.setWidget(inner);
        area.show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, 0);
        area.viewport()->render(&frame);
    }
    int widgets() const { return int(area.findChildren<QWidget *>().size()); }
};

// The time of `work` in seconds, on the wall clock or, with `cpu`, on the
// thread's processor clock (the machine may be busy with other work).
template <class Work>
double secondsOf(bool cpu, Work &&work)
{
    const auto now = [cpu] {
        return cpu ? bench::threadMs() / 1e3 : std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    const double start = now();
    work();
    return now() - start;
}

template <class Work>
void timeManually(benchmark::State &state, bool cpu, Work &&work)
{
    state.SetIterationTime(secondsOf(cpu, std::forward<Work>(work)));
}

struct Case {
    SectionId section;
    std::function<void(QWidget *)> before; // what the user chose before (the grid)
    std::function<void(WorkspaceData &, int)> change;
};

const Case &caseOf(int which)
{
    static const Case cases[] = {
        {SectionId::library, {},
         [](WorkspaceData &d, int i) { (*d.knowledge)[1].title = QStringLiteral("Página revista %1").arg(i); }},
        {SectionId::finance, {},
         [](WorkspaceData &d, int i) {
             FinanceBook::editFinance(d, [i](FinanceData &b) { b.entries[1].title = QStringLiteral("Revista %1").arg(i); });
         }},
        {SectionId::finance,
         [](QWidget *screen) {
             if (auto *grid = screen->findChild<QPushButton *>(QStringLiteral("financeGridToggle")))
                 grid->click();
         },
         [](WorkspaceData &d, int i) {
             FinanceBook::editFinance(d, [i](FinanceData &b) { b.entries[1].title = QStringLiteral("Revista %1").arg(i); });
         }},
        {SectionId::clients, {}, [](WorkspaceData &d, int i) { (*d.clients)[1].name = QStringLiteral("Cliente revisto %1").arg(i); }},
        {SectionId::tables, {}, [](WorkspaceData &d, int i) { (*d.tables)[0].title = QStringLiteral("Inventário %1").arg(i); }},
    };
    return cases[which];
}

std::map<std::pair<int, int>, int> widgetCounts; // by case and scale
std::map<std::pair<int, int>, double> thenMs;

void openSection(benchmark::State &state)
{
    const Case &c = caseOf(int(state.range(0)));
    const int scale = int(state.range(1));
    int widgets = 0;
    double then = 0; // the longest of what follows the first frame
    for (auto _ : state) {
        std::unique_ptr<Opened> shown;
        timeManually(state, state.range(2), [&] {
            shown = std::make_unique<Opened>(office(scale), c.section, c.before);
        });
        // The turns of the event loop that follow, each on its own: the rows
        // around the view are made, the screen drawn again.
        for (int turn = 0; turn < 8; ++turn)
            then = std::max(then, secondsOf(state.range(2), [&] {
                QCoreApplication::processEvents();
                shown->area.viewport()->render(&frame);
            }));
        widgets = shown->widgets();
        shown.reset();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["widgets"] = widgets;
    state.counters["then_ms"] = then * 1000;
    widgetCounts[{int(state.range(0)), scale}] = widgets;
    thenMs[{int(state.range(0)), scale}] = then * 1000;
}

void redrawAfterCommit(benchmark::State &state)
{
    const Case &c = caseOf(int(state.range(0)));
    const int scale = int(state.range(1));
    Opened shown(office(scale), c.section, c.before);
    settle();
    // Halfway down the list, where a user reads.
    QScrollBar *bar = shown.area.verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    settle();
    int i = 0;
    for (auto _ : state) {
        office(scale).store.updateWorkspace([&](WorkspaceData &d) { c.change(d, ++i); });
        // Published, the screen told and nothing it schedules run yet.
        bench::writtenAlone(office(scale).store);
        timeManually(state, state.range(2), [&] {
            QCoreApplication::sendPostedEvents(nullptr, 0); // the queued redraw
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
            // What the event loop does after it: the rows that went are deleted.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            shown.area.viewport()->render(&frame);
        });
    }
    // OMBREL_BENCH_SHOTS names a folder for a picture of each screen as it
    // was last drawn, halfway down its list.
    if (const QString folder = qEnvironmentVariable("OMBREL_BENCH_SHOTS"); !folder.isEmpty())
        frame.save(QStringLiteral("%1/case%2-%3x.png").arg(folder).arg(state.range(0)).arg(scale));
}

// A letter typed into the search field of a list (Biblioteca, Financeiro),
// the list filtered, laid out and painted.
void searchKeystroke(benchmark::State &state)
{
    const bool finance = state.range(0) == 1;
    const int scale = int(state.range(1));
    Opened shown(office(scale), finance ? SectionId::finance : SectionId::library);
    settle();
    auto *field = shown.screen->findChild<QLineEdit *>(finance ? QStringLiteral("financeSearch")
                                                               : QStringLiteral("knowledgeSearch"));
    int i = 0;
    for (auto _ : state) {
        // Narrower, then wider again: every other letter takes one back.
        const QString text = ++i % 2 ? QStringLiteral("fatura 1") : QStringLiteral("fatura");
        const QString pages = i % 2 ? QStringLiteral("procedimento 1") : QStringLiteral("procedimento");
        timeManually(state, state.range(2), [&] {
            field->setText(finance ? text : pages);
            QCoreApplication::sendPostedEvents(nullptr, 0);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            shown.area.viewport()->render(&frame);
        });
    }
}

// The table editor opened on the table, laid out and painted.
void openTable(benchmark::State &state)
{
    const int scale = int(state.range(0));
    const WorkTable table = office(scale).store.world().workspace().tables->first();
    QWidget host;
    host.resize(kWidth, kHeight);
    host.show();
    for (auto _ : state) {
        TableEditor *editor = nullptr;
        timeManually(state, state.range(1), [&] {
            editor = new TableEditor(office(scale).store, table, office(scale).store.world().activeSpaceID, &host);
            editor->show();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::sendPostedEvents(nullptr, 0);
            QImage sheet(editor->size(), QImage::Format_RGB32);
            editor->render(&sheet);
        });
        delete editor;
        settle();
    }
}

void cases(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"case", "scale", "cpu"});
    for (int c = 0; c < 5; ++c)
        for (int scale : {1, 10})
            for (int cpu : {0, 1})
                b->Args({c, scale, cpu});
}

} // namespace


int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::PrivateFolders folders;
    QApplication app(argc, argv);
    bench::nameApplication();
    Kit::applyTheme(app);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // OMBREL_BENCH_ITERATIONS and OMBREL_BENCH_REPEATS make a quick look
    // (one of each) at a screen that takes seconds.
    const int iterations = qEnvironmentVariableIntValue("OMBREL_BENCH_ITERATIONS") > 0
                               ? qEnvironmentVariableIntValue("OMBREL_BENCH_ITERATIONS") : 5;
    const int repeats = qEnvironmentVariableIntValue("OMBREL_BENCH_REPEATS") > 0
                            ? qEnvironmentVariableIntValue("OMBREL_BENCH_REPEATS") : 3;
    benchmark::RegisterBenchmark("openSection", openSection)->Apply(cases)->UseManualTime()
        ->Unit(benchmark::kMillisecond)->Iterations(iterations)->Repetitions(repeats);
    benchmark::RegisterBenchmark("redrawAfterCommit", redrawAfterCommit)->Apply(cases)->UseManualTime()
        ->Unit(benchmark::kMillisecond)->Iterations(iterations)->Repetitions(repeats);
    benchmark::RegisterBenchmark("searchKeystroke", searchKeystroke)
        ->ArgNames({"list", "scale", "cpu"})
        ->ArgsProduct({{0, 1}, {1, 10}, {0, 1}})
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(iterations)->Repetitions(repeats);
    benchmark::RegisterBenchmark("openTable", openTable)
        ->ArgNames({"scale", "cpu"})->Args({1, 0})->Args({1, 1})->Args({10, 0})->Args({10, 1})
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(iterations)->Repetitions(repeats);
    ScreenRegistry registry;
    ScreenTable::registerAll(registry);
    screens = &registry;
    offices[0] = std::make_unique<Office>(1);
    offices[1] = std::make_unique<Office>(10);

    bench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Ten times the data against once, on the processor clock.
    struct Row {
        std::string kind, label;
        std::function<std::string(int)> name; // the run at a scale
        bool opening;
        int which; // the case whose widgets are counted, or -1
    };
    const auto run = [iterations](const std::string &head) {
        return [head, iterations](int scale) {
            return head + "scale:" + std::to_string(scale) + "/cpu:1/iterations:" + std::to_string(iterations);
        };
    };
    const char *names[] = {"Biblioteca", "Financeiro", "Financeiro (grelha)", "Clientes", "Tabelas"};
    std::vector<Row> rows;
    for (const char *kind : {"openSection", "redrawAfterCommit"})
        for (int c = 0; c < 5; ++c)
            rows.push_back({kind, names[c], run(std::string(kind) + "/case:" + std::to_string(c) + "/"),
                            std::string(kind) == "openSection", std::string(kind) == "openSection" ? c : -1});
    for (int list = 0; list < 2; ++list)
        rows.push_back({"searchKeystroke", list ? "Financeiro" : "Biblioteca",
                        run("searchKeystroke/list:" + std::to_string(list) + "/"), false, -1});
    rows.push_back({"openTable", "Tabela (editor)", run("openTable/"), true, -1});

    std::printf("\n%-36s %10s %10s %8s %9s %9s %9s %9s\n", "section (processor time)", "1x ms", "10x ms", "10x/1x",
                "widgets1x", "widgets10x", "then1x", "then10x");
    for (const Row &r : rows) {
        if (!reporter.has(r.name(1)) || !reporter.has(r.name(10)))
            continue;
        std::printf("%-18s %-17s %10.1f %10.1f %8.1f", r.kind.c_str(), r.label.c_str(),
                    reporter.figures.at(r.name(1)).nanos / 1e6, reporter.figures.at(r.name(10)).nanos / 1e6,
                    reporter.figures.at(r.name(10)).nanos / reporter.figures.at(r.name(1)).nanos);
        if (r.which >= 0)
            std::printf(" %9d %9d %9.1f %9.1f", widgetCounts[{r.which, 1}], widgetCounts[{r.which, 10}],
                        thenMs[{r.which, 1}], thenMs[{r.which, 10}]);
        std::printf("\n");
    }

    // The goals: an opening within 50 ms at 1x and 100 ms at 10x; ten times
    // the data at most 12 times as long (linear, and a little); and as many
    // widgets as the screen shows, so about as many at 10x as at 1x.
    std::printf("\n");
    bench::Goals goals;
    for (const Row &r : rows) {
        const std::string what = r.kind + " " + r.label;
        if (!reporter.has(r.name(1)) || !reporter.has(r.name(10))) {
            goals.notMeasured(what);
            continue;
        }
        const double one = reporter.figures.at(r.name(1)).nanos / 1e6, ten = reporter.figures.at(r.name(10)).nanos / 1e6;
        if (r.opening) {
            goals.atMost(what + " at 1x", one, 50, "ms");
            goals.atMost(what + " at 10x", ten, 100, "ms");
        }
        goals.atMost(what + " 10x / 1x", ten / one, 12, "x");
        if (r.which >= 0)
            goals.atMost(what + " widgets 10x / 1x", double(widgetCounts[{r.which, 10}]) /
                                                         std::max(1, widgetCounts[{r.which, 1}]), kWidgetGrowth, "x");
    }
    return reporter.exitCode() | goals.exitCode();
}
