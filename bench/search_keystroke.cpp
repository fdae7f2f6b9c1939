// A keystroke in the search panel: 10 000 records (tasks, projects, notes,
// clients and knowledge pages) across the personal office and the four
// spaces it authorises, all filtered in full on every keystroke with no
// index. The query that changes with each keystroke, matching few records
// and then many (every kind capped at 30 rows per space), should cost a
// small part of a 16 ms frame, widgets included.
#include "bench_support.h"

#include "agents/services/runner.h"
#include "calendar/services/bridge.h"
#include "library/search.h"
#include "library/views/search_view.h"
#include "ui/lazy_rows.h"
#include "world/store.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QTemporaryDir>

namespace {
constexpr double kFrameMs = 16.0;
constexpr double kKeystrokeMs = kFrameMs / 2; // a small part of a frame
constexpr int kSpaces = 5;
constexpr int kRecords = 10'000;

World campus()
{
    World w;
    w.scopeVersion = 1;
    QList<CampusSpace> spaces;
    for (int s = 0; s < kSpaces; ++s) {
        CampusSpace space(s == 0 ? QStringLiteral("Gabinete pessoal") : QStringLiteral("Espaço %1").arg(s),
                          QStringLiteral("Atividade"), QStringLiteral("building.2"), Studio::initial(QStringLiteral("Carvalho")));
        if (s == 0)
            space.personal = true;
        WorkspaceData d;
        QList<WorkClient> clients;
        QList<Knowledge> pages;
        for (int i = 0; i < kRecords / kSpaces; ++i) {
            const QString n = QString::number(s * 10'000 + i);
            switch (i % 5) {
            case 0: {
                WorkTask t(QStringLiteral("Preparar proposta comercial n.º ") + n);
                t.detail = QStringLiteral("Rever orçamento, confirmar prazos de entrega e enviar ao responsável.");
                d.tasks.append(t);
                break;
            }
            case 1:
                d.projects.append(WorkProject(QStringLiteral("Campanha de verão ") + n,
                                              QStringLiteral("Fotografias, textos e calendário de publicação.")));
                break;
            case 2:
                d.notes.append(WorkNote(QStringLiteral("Nota de reunião ") + n,
                                        QStringLiteral("Decisões: ação prioritária, acompanhar na próxima semana.")));
                break;
            case 3: {
                WorkClient c(QStringLiteral("Cliente ") + n);
                c.brief = QStringLiteral("Loja de café com duas lojas em Lisboa; tom próximo e direto.");
                clients.append(c);
                break;
            }
            default:
                pages.append(Knowledge(QStringLiteral("Procedimento ") + n,
                                       QStringLiteral("Passos para **faturar** um serviço e arquivar o comprovativo."),
                                       Instant{800000000}));
            }
        }
        d.clients = clients;
        d.knowledge = pages;
        space.work = d;
        spaces.append(space);
    }
    WorkspaceData own = *spaces.first().work;
    for (int s = 1; s < kSpaces; ++s)
        own.briefingSpaces.append(spaces.at(s).id);
    spaces.first().work = own;
    w.spaces = spaces;
    w.activeSpaceID = spaces.first().id;
    w.spaceName = spaces.first().name;
    w.work = own;
    return w;
}

const World &world()
{
    static const World w = campus();
    return w;
}

// Few matches (one record), then many (every kind, capped), as typing goes.
const QString kQueries[] = {QStringLiteral("n.º 40015"), QStringLiteral("n.º 4001"), QStringLiteral("ão"), QStringLiteral("çã")};

void searchOnly(benchmark::State &state)
{
    const World &w = world();
    qsizetype rows = 0, i = 0;
    for (auto _ : state) {
        const QList<Search::Group> groups = Search::results(w, kQueries[i++ % 4]);
        for (const Search::Group &g : groups)
            rows += g.hits.size();
        benchmark::DoNotOptimize(rows);
    }
}

// The whole keystroke as the user sees it: the field's text changes, the
// results are recomputed and the rows rebuilt, the old rows deleted.
void keystroke(benchmark::State &state)
{
    QTemporaryDir dir;
    Store store(Store::Options{dir.path()});
    // Searched once written: until then the store shows the world before.
    if (!store.commit([](World &w) { w = world(); }) || !bench::written(store) ||
        store.world().briefingSources().size() != kSpaces) {
        state.SkipWithError("the world could not be stored");
        return;
    }
    // In a scrolling area, as the command centre shows a section.
    QScrollArea area;
    area.setWidgetResizable(true);
    auto *view = new SearchView(store);
    area.setWidget(view);
    area.resize(900, 700);
    area.show();
    auto *field = view->findChild<QLineEdit *>(QStringLiteral("searchField"));
    auto *rows = view->findChild<Kit::LazyRows *>(QStringLiteral("searchResults"));
    if (!field || !rows) {
        state.SkipWithError("the search panel has no field or no results list");
        return;
    }
    // So many records are searched on a worker: what the keystroke costs
    // the window is the main thread's time, from the key to the results
    // shown, laid out, and the rows they replace deleted.
    // The rows out of sight are measured on later turns, a share of a frame
    // each, while the window answers: not part of the keystroke.
    Kit::LazyRows::holdMeasuring(true);
    qsizetype i = 0;
    for (auto _ : state) {
        const double cpu = bench::threadMs();
        field->setText(kQueries[i++ % 4]);
        while (view->searching())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.SetIterationTime((bench::threadMs() - cpu) / 1e3);
    }
    Kit::LazyRows::holdMeasuring(false);
    if (rows->count() == 0)
        state.SkipWithError("the last query found nothing");
}

// The floor: reading every searched record once without matching.
void touchRecords(benchmark::State &state)
{
    const World &w = world();
    for (auto _ : state) {
        qsizetype n = 0;
        for (const BriefingSource &s : w.briefingSources())
            n += s.data.tasks.size() + s.data.projects.size() + s.data.notes.size() +
                 s.data.clients->size() + s.data.knowledge->size();
        benchmark::DoNotOptimize(n);
    }
}

} // namespace

BENCHMARK(touchRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(searchOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(keystroke)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-16s %14s %16s\n", "figure", "ms/keystroke", "of 16 ms frame");
    for (const auto &[name, f] : reporter.figures)
        std::printf("%-16s %14.3f %15.1f%%\n", name.c_str(), f.nanos / 1e6, 100 * f.nanos / 1e6 / kFrameMs);
    std::printf("\n");
    bench::Goals goals;
    if (const char *k = "keystroke/manual_time"; reporter.has(k))
        goals.atMost("keystroke, widgets included", reporter.figures.at(k).nanos / 1e6, kKeystrokeMs, "ms");
    else
        goals.notMeasured("keystroke, widgets included");
    return reporter.exitCode() | goals.exitCode();
}
