// A business ten years in: the same program on a world of the size one
// year of work leaves (1x: five spaces of 500 tasks; in the working space
// 200 knowledge pages of 1 KB, 1 000 finance entries, a table of 500 rows
// and 50 clients; about 2 MB) and on ten and thirty times that (10x, 30x),
// each in fresh processes, timed until the window answers again:
//   - start to window shown, against a plain load of the same file;
//   - each section of the command centre opened from the sidebar, the first
//     time and again, in main-thread processor time; apart from it, the
//     measuring of long lists' rows out of sight that follows on later turns
//     while the window answers (a list opened again, unchanged, takes its
//     rows' heights back), and the longest of those turns;
//   - the long lists beside the anchor, Qt's own list of the same rows
//     (list_anchor.h), in the same run: opening and measuring every row, and
//     wheel turns while the rows are measured, each until it is painted;
//   - a keystroke in "Pesquisa", until its results show;
//   - status changes from the board: until the change is published (its
//     row written on the store's writer, against a plain SQLite write of
//     the same change), the first after start on its own, the screens' own
//     work after each, the whole time from the click until the window has
//     drawn the change, and the longest time the window did not answer
//     meanwhile;
//   - resident memory after every section has been visited once, beyond an
//     almost empty world's, against the document; the highest it reached
//     up to the window shown, the same way; and the database file the first
//     start leaves, against the document;
//   - a restore of a campus copy of a world of the same size that differs
//     from the stored one throughout (its records made anew, so every id
//     differs), as a copy kept from another time does: until it is shown,
//     and the longest time the window did not answer meanwhile. (Restoring
//     the very bytes the row holds rewrites almost nothing.)
// Prints one row per figure with its growth per 10x of data and its goal,
// then checks every goal: `make bench` fails, naming the figures, when one
// is missed.
// `bench_growth 1 10 100` chooses the scales (1, 10 and 30 unless given);
// `--rounds N` the processes per scale (3 unless given); `--plant N FOLDER`
// leaves a world's data folder for a profiler, and `--child start FOLDER`
// starts the program's window on it and ends (OMBREL_GROWTH_SECTION=name:
// then opens that section five times; OMBREL_GROWTH_HOLD: without measuring
// the rows out of sight; OMBREL_GROWTH_SEARCH=N: the keystroke N times).
#include "bench_support.h"
#include "list_anchor.h"

#include "agents/services/runner.h"
#include "app/views/content_view.h"
#include "app/views/main_window.h"
#include "calendar/services/bridge.h"
#include "core/text.h"
#include "dashboard/sections.h"
#include "dashboard/views/task_card.h"
#include "dashboard/work_area.h"
#include "library/views/search_view.h"
#include "finance/book.h"
#include "finance/money.h"
#include "finance/screen.h"
#include "library/knowledge_pages.h"
#include "records/clients.h"
#include "platform/memory_preferences.h"
#include "ui/buttons.h"
#include "ui/kit.h"
#include "ui/lazy_rows.h"
#include "world/campus.h"
#include "world/database.h"
#include "world/store.h"

#include <QAbstractEventDispatcher>
#include <QAbstractScrollArea>
#include <QEventLoop>
#include <QWheelEvent>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <malloc.h>
#include <map>

namespace {
using Steady = std::chrono::steady_clock;

double msSince(Steady::time_point start)
{
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

using bench::residentKilobytes;
using bench::threadMs;

// ---- The worlds -------------------------------------------------------------

QString kilobyteText(int n)
{
    QString text = QStringLiteral("Procedimento %1. ").arg(n);
    while (text.size() < 1000)
        text += QStringLiteral("Confirmar o pedido, registar o pagamento e arquivar o comprovativo na pasta do cliente. ");
    text.truncate(1000);
    return text;
}

// The records of one space: `tasks` tasks over the four statuses (a
// quarter awaiting approval), with projects, deadlines and checklists.
WorkspaceData spaceRecords(int space, int tasks, Instant now)
{
    WorkspaceData d;
    const int projects = std::max(1, tasks / 50);
    for (int p = 0; p < projects; ++p)
        d.projects.append(WorkProject(QStringLiteral("Projeto %1 do espaço %2").arg(p).arg(space)));
    for (int i = 0; i < tasks; ++i) {
        WorkTask t(QStringLiteral("Preparar proposta comercial n.º %1 para o cliente do catálogo").arg(i));
        t.detail = QStringLiteral("Rever orçamento, confirmar prazos de entrega e enviar ao responsável.");
        t.status = WorkStatus(i % 4);
        t.priority = WorkPriority(i % 3);
        t.projectID = d.projects.at(i % projects).id;
        if (i % 2 == 0)
            t.due = Days::addDays(now, i % 60 - 20);
        if (i % 3 == 0)
            t.checks = QList<WorkCheck>{WorkCheck(QStringLiteral("Rever")), WorkCheck(QStringLiteral("Enviar"), true)};
        d.tasks.append(t);
    }
    return d;
}

// The working space's other records, `scale` times the 1x counts.
void addBusiness(WorkspaceData &d, int scale, Instant now)
{
    QList<Knowledge> pages;
    for (int i = 0; i < 200 * scale; ++i)
        pages.append(Knowledge(QStringLiteral("Procedimento %1").arg(i), kilobyteText(i), Instant{now.seconds - i * 3600.0}));
    d.knowledge = pages;

    FinanceData book;
    for (int i = 0; i < 1000 * scale; ++i) {
        FinanceEntry e(QStringLiteral("Fatura FT 2025/%1").arg(i), 12345 + i * 7, i % 3 ? FinanceKind::income : FinanceKind::expense,
                       Instant{now.seconds - i * 7200.0});
        e.entity = QStringLiteral("Cliente %1, Lda.").arg(i % 50);
        e.state = i % 2 ? PaymentState::settled : PaymentState::pending;
        book.entries.append(e);
    }
    d.finance = book;

    WorkTable table(QStringLiteral("Inventário"));
    table.rows.clear();
    for (int i = 0; i < 500 * scale; ++i) {
        WorkRow row = WorkRow::newRow();
        row.setCell(table.columns.at(0).id, QStringLiteral("Artigo %1").arg(i));
        row.setCell(table.columns.at(1).id, WorkStatuses::label(WorkStatus(i % 4)));
        row.setCell(table.columns.at(2).id, QString::number(10 + i % 90));
        table.rows.append(row);
    }
    d.tables = QList<WorkTable>{table};

    QList<WorkClient> clients;
    for (int i = 0; i < 50 * scale; ++i) {
        WorkClient c(QStringLiteral("Cliente %1, Lda.").arg(i));
        c.contact = QStringLiteral("Maria Silva");
        c.email = QStringLiteral("geral%1@exemplo.pt").arg(i);
        c.brief = QStringLiteral("Loja de café com duas lojas em Lisboa; tom próximo e direto.");
        c.goals = QStringLiteral("Mais visitas ao fim de semana.");
        clients.append(c);
    }
    d.clients = clients;
}

// The personal office of the first start and four spaces of the business,
// the first of them open; scale 0 is the same campus with no records.
World growthWorld(int scale, Instant now)
{
    World w = ProductSeed::world();
    w.onboardingComplete = true;
    for (int s = 1; s < 5; ++s)
        Campus::addSpace(w, Campus::newSpace(QStringLiteral("Empresa %1").arg(s), QStringLiteral("Atividade"),
                                             QStringLiteral("briefcase")));
    for (int s = 0; s < 5; ++s) {
        WorkspaceData d = spaceRecords(s, 500 * scale, now);
        if (s == 1 && scale > 0)
            addBusiness(d, scale, now);
        (*w.spaces)[s].work = d;
    }
    // The personal office is open in the seed: its records are the live ones
    // until the business's first space opens.
    w.work = w.spaces->at(0).work;
    Campus::activate(w.spaces->at(1).id, w);
    return w;
}

// ---- The program in a child process -------------------------------------

// Runs everything posted, queued and due now until nothing is left and no
// list shown has rows left to measure (each measures a share of a frame a
// turn), then paints the window: the moment it answers again, its lists
// idle.
void settle(QWidget &window)
{
    QAbstractEventDispatcher *events = QAbstractEventDispatcher::instance();
    const auto started = Steady::now();
    // However long the lists take; a list that never ends would be a fault
    // of its own, stopped after ten minutes.
    while (msSince(started) < 600000) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!events->processEvents(QEventLoop::AllEvents) && !Kit::LazyRows::measuring())
            break;
    }
    window.repaint();
}

// The longest time the event loop did not turn while it ran.
class Stalls : public QObject {
public:
    Stalls()
    {
        m_timer.setInterval(2);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }
    void start()
    {
        m_longest = 0;
        m_last = Steady::now();
        m_timer.start();
    }
    double stop()
    {
        tick();
        m_timer.stop();
        // For a profiler (perf record -k CLOCK_MONOTONIC): where the longest
        // block ended.
        if (qEnvironmentVariableIsSet("OMBREL_GROWTH_TRACE"))
            std::fprintf(stderr, "longest block %.1f ms, ended at %.6f s\n", m_longest,
                         std::chrono::duration<double>(m_longestEnd.time_since_epoch()).count());
        return m_longest;
    }

private:
    void tick()
    {
        const auto now = Steady::now();
        if (const double gap = msSince(m_last); gap > m_longest) {
            m_longest = gap;
            m_longestEnd = now;
        }
        m_last = now;
    }
    QTimer m_timer;
    Steady::time_point m_last, m_longestEnd;
    double m_longest = 0;
};

void say(const char *key, double value) { std::printf("%s %.3f\n", key, value); }
void say(const QString &key, double value) { say(key.toUtf8().constData(), value); }

int loadChild(const QString &folder)
{
    const auto start = Steady::now();
    Database db(folder + QStringLiteral("/world.sqlite"));
    World world = db.load();
    say("load", msSince(start));
    say("memory after load", residentKilobytes() / 1024.0);
    benchmark::DoNotOptimize(&world);
    return 0;
}

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// How far a session goes: `start` ends once the window is shown, `memory`
// after every section's first visit; `wheel` turns the wheel over long lists
// while they measure their rows, and nothing else.
enum class Reach { start, memory, wheel, all };

// Wheel turns sent to `target` (an area's viewport), one every 25 ms, while
// the event loop goes on with whatever else it has (a list measuring its
// rows): each timed from its sending until the window has painted what it
// scrolled to. The figures: the median turn and the longest.
std::pair<double, double> wheelTurns(QWidget &target, QWidget &window, int count = 20)
{
    std::vector<double> turns;
    QTimer tick;
    tick.setInterval(25);
    QObject::connect(&tick, &QTimer::timeout, &target, [&] {
        const auto sent = Steady::now();
        const QPointF at = QRectF(target.rect()).center();
        QCoreApplication::postEvent(&target, new QWheelEvent(at, target.mapToGlobal(at), QPoint(), QPoint(0, -120),
                                                             Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false));
        // Right behind the turn: the paint that shows it.
        QMetaObject::invokeMethod(
            &window,
            [&window, &turns, sent] {
                window.repaint();
                turns.push_back(msSince(sent));
            },
            Qt::QueuedConnection);
    });
    tick.start();
    QEventLoop loop;
    while (int(turns.size()) < count)
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    tick.stop();
    return {bench::Reporter::median(turns), *std::max_element(turns.begin(), turns.end())};
}

// The long lists whose rows are turned by the wheel and laid beside the
// anchor's, by section.
const QStringList &wheeledSections()
{
    static const QStringList sections{QStringLiteral("Financeiro"), QStringLiteral("Biblioteca")};
    return sections;
}
// The sections whose lists measure enough rows to compare a second opening
// with the first.
const QStringList &remeasuredSections()
{
    static const QStringList sections{QStringLiteral("Financeiro"), QStringLiteral("Biblioteca"), QStringLiteral("Clientes"),
                                      QStringLiteral("Aprovações"), QStringLiteral("Projetos")};
    return sections;
}
const QStringList &anchoredSections()
{
    static const QStringList sections{QStringLiteral("Financeiro"), QStringLiteral("Biblioteca"), QStringLiteral("Clientes"),
                                      QStringLiteral("Aprovações")};
    return sections;
}

// Opens a section from its row in the sidebar. What opening costs is the
// main thread's time until the window answers again with the section shown,
// the rows in view made and those around them; after that the long lists
// measure their rows out of sight on later turns, a share of a frame at a
// time, while the window answers: that is counted apart, with the longest
// turn it took (`turn`, the largest seen so far).
std::pair<double, double> openSection(QWidget &window, Kit::RowButton &row, Stalls &stalls, double &turn)
{
    const bool held = qEnvironmentVariableIsSet("OMBREL_GROWTH_HOLD");
    Kit::LazyRows::holdMeasuring(true);
    double cpu = threadMs();
    row.click();
    settle(window);
    const double open = threadMs() - cpu;
    Kit::LazyRows::holdMeasuring(held);
    stalls.start();
    cpu = threadMs();
    settle(window);
    const double measure = threadMs() - cpu;
    turn = std::max(turn, stalls.stop());
    say("measuring turn", turn);
    // Each figure above counted the lists' work to its end: a settle that
    // left rows unmeasured would have stopped it short.
    static int unfinished = 0;
    unfinished += Kit::LazyRows::measuring() ? 1 : 0;
    say("lists left measuring", unfinished);
    return {open, measure};
}

int sessionChild(const QString &folder, Reach reach, int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quiet);
    QApplication app(argc, argv);
    bench::nameApplication();
    Kit::applyTheme(app);
    Text::installDefaultLocale();

    // Start: the store loads, the window is made and shown and settles.
    const auto started = Steady::now();
    Store store(Store::Options{folder});
    if (store.error())
        return 2;
    AgentRunner runner;
    CalendarBridge calendar;
    MemoryPreferences preferences;
    MainWindow window(Services{store, store.clock(), runner, calendar, nullptr, nullptr, nullptr, nullptr, nullptr,
                               &preferences});
    window.resize(1280, 860);
    window.show();
    settle(window);
    say("start", msSince(started));
    say("memory at start", residentKilobytes() / 1024.0);
    say("memory peak at start", double(bench::statusKb("VmHWM:")) / 1024.0);
    say("database after start", double(QFileInfo(folder + QStringLiteral("/world.sqlite")).size()) / (1 << 20));
    if (reach == Reach::start) {
        if (qEnvironmentVariableIsSet("OMBREL_GROWTH_TRACE")) {
            const auto trimming = Steady::now();
            Database::returnFreedMemory();
            std::fprintf(stderr, "trim %.1f ms, %.1f MB\n", msSince(trimming), residentKilobytes() / 1024.0);
        }
        return 0;
    }

    // The longest turn of the event loop while lists measured their rows out
    // of sight, over every section opened.
    Stalls stalls;
    double measuringTurn = 0;

    // The wheel over each long list as it opens, while its rows are measured.
    if (reach == Reach::wheel) {
        for (const QString &name : wheeledSections()) {
            auto *row = window.findChild<Kit::RowButton *>(QStringLiteral("section:") + name);
            if (!row)
                return 3;
            Kit::LazyRows::holdMeasuring(true);
            row->click();
            settle(window);
            auto *area = window.findChild<QAbstractScrollArea *>(QStringLiteral("sectionContent"));
            if (!area)
                return 3;
            Kit::LazyRows::holdMeasuring(false);
            const auto [median, longest] = wheelTurns(*area->viewport(), window);
            say("wheel turn " + name, median);
            say("longest wheel turn " + name, longest);
            settle(window);
        }
        return 0;
    }

    // For a profiler: OMBREL_GROWTH_SECTION names one section, opened five
    // times (from OMBREL_GROWTH_FROM, "Caixa de entrada" unless set) and
    // nothing else; OMBREL_GROWTH_HOLD keeps the lists from measuring their
    // rows out of sight, for a look at the openings alone.
    if (qEnvironmentVariableIsSet("OMBREL_GROWTH_HOLD"))
        Kit::LazyRows::holdMeasuring(true);
    if (const QString only = qEnvironmentVariable("OMBREL_GROWTH_SECTION"); !only.isEmpty()) {
        const int times = qEnvironmentVariableIntValue("OMBREL_GROWTH_TIMES");
        for (int i = 0; i < (times > 0 ? times : 5); ++i)
            for (const QString &name : {qEnvironmentVariable("OMBREL_GROWTH_FROM", QStringLiteral("Caixa de entrada")), only})
                if (auto *row = window.findChild<Kit::RowButton *>(QStringLiteral("section:") + name)) {
                    const auto [open, measure] = openSection(window, *row, stalls, measuringTurn);
                    say("open " + name, open);
                    say("measure " + name, measure);
                }
        return 0;
    }

    // Every section from the sidebar, twice over; "Hoje" shows first.
    const QList<SectionId> &sections = Sections::all();
    for (int pass = 0; pass < 2; ++pass) {
        for (qsizetype i = 1; i <= sections.size(); ++i) {
            const QString name = Sections::title(sections.at(i % sections.size()));
            // For a look at the others alone: OMBREL_GROWTH_SKIP names
            // sections (comma-separated) left out.
            if (qEnvironmentVariable("OMBREL_GROWTH_SKIP").split(QLatin1Char(',')).contains(name))
                continue;
            auto *row = window.findChild<Kit::RowButton *>(QStringLiteral("section:") + name);
            if (!row)
                return 3;
            const auto [open, measure] = openSection(window, *row, stalls, measuringTurn);
            say((pass ? QStringLiteral("again ") : QStringLiteral("open ")) + name, open);
            say((pass ? QStringLiteral("measure again ") : QStringLiteral("measure ")) + name, measure);
        }
        if (pass == 0) {
            say("memory", residentKilobytes() / 1024.0);
            // What the heap holds in blocks in use, against what it keeps.
            const struct mallinfo2 heap = mallinfo2();
            say("memory in use", double(heap.uordblks + heap.hblkhd) / (1 << 20));
        }
        if (reach == Reach::memory)
            return 0;
    }

    // A keystroke in "Pesquisa" that finds many records.
    if (auto *row = window.findChild<Kit::RowButton *>(QStringLiteral("section:Pesquisa")))
        row->click();
    settle(window);
    auto *field = window.findChild<QLineEdit *>(QStringLiteral("searchField"));
    auto *search = window.findChild<SearchView *>();
    if (!field || !search)
        return 4;
    // A search over many records runs on a worker: the keystroke is the
    // main thread's work until the results show, the wait apart.
    const auto type = [&](const QString &text) {
        field->setText(text);
        settle(window);
        QEventLoop loop;
        while (search->searching())
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        settle(window);
    };
    type(QStringLiteral("Proposta"));
    {
        // Until the window answers with the results in view; the rows out of
        // sight are measured after it, while it answers.
        Kit::LazyRows::holdMeasuring(true);
        double cpu = threadMs();
        type(QStringLiteral("Proposta c"));
        say("search keystroke", threadMs() - cpu);
        Kit::LazyRows::holdMeasuring(false);
        stalls.start();
        cpu = threadMs();
        settle(window);
        say("search measure", threadMs() - cpu);
        say("search measuring turn", stalls.stop());
    }
    // For a profiler: OMBREL_GROWTH_SEARCH=N types the keystroke N times
    // more, and nothing else follows.
    if (const int times = qEnvironmentVariableIntValue("OMBREL_GROWTH_SEARCH"); times > 0) {
        for (int i = 0; i < times; ++i)
            for (const QString &text : {QStringLiteral("Proposta"), QStringLiteral("Proposta c")}) {
                const double cpu = threadMs();
                type(text);
                say("search keystroke", threadMs() - cpu);
            }
        return 0;
    }

    // Status changes from the board, each from "Por fazer" to "Em curso".
    if (auto *row = window.findChild<Kit::RowButton *>(QStringLiteral("section:Tarefas")))
        row->click();
    settle(window);
    auto *board = window.findChild<TaskCards *>(QStringLiteral("taskBoard"));
    if (!board)
        return 5;
    // The first change after start also makes the memory the next text is
    // written into while the last is still read, which the program does not
    // hold while idle; it is shown on its own, and the commit is the median
    // of the changes after it.
    constexpr int changes = 7;
    std::vector<double> commits, screens, writes, freezes, stalled;
    // Each change starts from a window at rest: what it does on idle turns
    // (cards and rows laid out or measured out of sight) is done first,
    // until the main thread spends next to nothing of a while.
    const auto rest = [&window] {
        const auto started = Steady::now();
        for (;;) {
            const double cpu = threadMs();
            const auto span = Steady::now();
            while (msSince(span) < 250) {
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                QThread::msleep(5);
            }
            if (threadMs() - cpu < 3 || msSince(started) > 120000)
                break;
        }
        window.repaint();
    };
    double firstCommit = 0;
    // Plain SQLite writes of the same changes, each replacing the row as a
    // commit does, in a database of their own: after each commit, its
    // world's bytes, so that both meet the same machine. (A first write
    // into an empty file only appends pages, and the same bytes again are
    // barely written at all.)
    Database plain(folder + QStringLiteral("/plain.sqlite"));
    plain.saveBytes(WorldCodec::encode(store.world()));
    for (int round = 0; round < changes; ++round) {
        int index = -1;
        for (int i = 0; i < board->cardCount() && index < 0; ++i)
            if (board->cardTask(i)->status == WorkStatus::todo)
                index = i;
        if (index < 0)
            return 6;
        board->activate(index, TaskCards::Part::status);
        QMenu *menu = board->statusMenu();
        QAction *progress = menu ? menu->findChild<QAction *>(QStringLiteral("taskStatus:") +
                                                              WorkStatuses::label(WorkStatus::progress))
                                 : nullptr;
        if (!progress)
            return 7;
        Steady::time_point published;
        double cpu = 0;
        const QMetaObject::Connection seen = QObject::connect(&store, &Store::worldChanged, [&published, &cpu] {
            published = Steady::now();
            cpu = threadMs();
        });
        rest();
        stalls.start();
        const auto pressed = Steady::now();
        progress->trigger();
        // The row is written on the store's writer while the window answers:
        // the change shows once it is published.
        while (store.saving())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        settle(window);
        screens.push_back(threadMs() - cpu);
        const double freeze = msSince(pressed);
        const double stall = stalls.stop();
        const double commit = std::chrono::duration<double, std::milli>(published - pressed).count();
        if (round == 0) {
            firstCommit = commit;
        } else {
            commits.push_back(commit);
            freezes.push_back(freeze);
            stalled.push_back(stall);
        }
        QObject::disconnect(seen);
        const QByteArray text = WorldCodec::encode(store.world());
        // From the same rest as the change: a write that starts on a
        // processor which has just been idle takes longer than one right
        // after other work (about a fifth longer at 1x here), and the
        // change always starts from rest.
        rest();
        const auto writing = Steady::now();
        plain.saveBytes(text);
        if (round > 0)
            writes.push_back(msSince(writing));
    }
    say("first status commit", firstCommit);
    say("status commit", bench::Reporter::median(commits));
    say("status plain write", bench::Reporter::median(writes));
    say("status screens", bench::Reporter::median(screens));
    // What the user waits for: the commit and the screens' work together.
    say("status change", bench::Reporter::median(freezes));
    // The longest the window did not answer in any of them.
    say("status change stall", *std::max_element(stalled.begin(), stalled.end()));

    // A restore, from the campus sheet's call, of the copy planted beside
    // the row: a world of the same size, every record of it different.
    const QString copy = folder + QStringLiteral("/copy.json");
    if (!QFile::exists(copy))
        return 8;
    bool done = false;
    QObject::connect(&store, &Store::worldChanged, [&done] { done = true; });
    QObject::connect(&store, &Store::errorChanged, [&done] { done = true; });
    stalls.start();
    const auto restoring = Steady::now();
    if (qEnvironmentVariableIsSet("OMBREL_GROWTH_TRACE"))
        QObject::connect(&store, &Store::progressChanged, [&] {
            std::fprintf(stderr, "%8.1f ms %s\n", msSince(restoring), qPrintable(store.progress().value_or(QStringLiteral("-"))));
        });
    store.restoreWorld(copy);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (qEnvironmentVariableIsSet("OMBREL_GROWTH_TRACE"))
        std::fprintf(stderr, "%8.1f ms published\n", msSince(restoring));
    settle(window);
    if (qEnvironmentVariableIsSet("OMBREL_GROWTH_TRACE"))
        std::fprintf(stderr, "%8.1f ms settled\n", msSince(restoring));
    say("restore", msSince(restoring));
    say("restore stall", stalls.stop());
    return store.error() ? 9 : 0;
}

// ---- The anchor ----------------------------------------------------------------

// The rows a long list of the section shows, each as the texts its row
// shows, one a line, listed as the section lists them.
QStringList anchorRows(const QString &section, const World &world, Instant now)
{
    const WorkspaceData d = world.workspace();
    const QString dot = QStringLiteral(" · ");
    QStringList rows;
    if (section == QStringLiteral("Financeiro")) {
        for (const FinanceEntry &e : FinanceScreen::visible(FinanceBook::financial(d).entries, false,
                                                            FinanceScreen::yearOf(now), QString())) {
            QString row = e.title + u'\n' + FinanceScreen::caption(e);
            if (FinanceScreen::overdue(e, now))
                row += u'\n' + FinanceScreen::overdueText(e);
            rows << row + u'\n' + Money::format(e.cents) + dot + PaymentStates::label(e.state);
        }
    } else if (section == QStringLiteral("Biblioteca")) {
        for (const Knowledge &k : KnowledgePages::listed(d, false, QString()))
            rows << k.title + dot + (k.confirmed ? QStringLiteral("Confirmado") : QStringLiteral("Por validar")) + u'\n' +
                        k.text + u'\n' + KnowledgePages::clientLine(d, k) + u'\n' + KnowledgePages::sourceLine(k);
    } else if (section == QStringLiteral("Clientes")) {
        for (const WorkClient &c : Clients::customerList(d))
            if (!c.archived)
                rows << c.name + u'\n' + c.brief;
    } else if (section == QStringLiteral("Aprovações")) {
        const WorkArea::CardContext cards(world, now);
        for (const WorkTask &t : WorkArea::pendingApprovals(d, QString())) {
            const WorkArea::CardLines l = cards.lines(t);
            rows << l.title + u'\n' + l.owner + dot + l.status + (l.due ? dot + *l.due : QString()) + u'\n' + t.detail;
        }
    }
    return rows;
}

// The anchor (bench/list_anchor.h) over the rows of each long list of the
// world in the folder, in a list of the size the section gives its own:
// opened (made, shown, its first rows laid out and painted), then laid out
// whole; then a fresh one turned by the wheel while it lays its rows out.
int anchorChild(const QString &folder, int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quiet);
    QApplication app(argc, argv);
    Kit::applyTheme(app);
    Text::installDefaultLocale();
    // The world as the program has it once started.
    Store store(Store::Options{folder});
    const World world = store.world();
    const Instant now = store.now();
    // The section's area in the window of 1280 × 860.
    const QSize size(1000, 640);
    for (const QString &name : anchoredSections()) {
        const QStringList rows = anchorRows(name, world, now);
        if (qEnvironmentVariableIsSet("OMBREL_GROWTH_TRACE"))
            std::fprintf(stderr, "anchor %s: %lld rows\n", qPrintable(name), (long long)rows.size());
        double cpu = threadMs();
        auto view = bench::anchorList(rows, size);
        view->show();
        view->doItemsLayout();
        view->repaint();
        const double open = threadMs() - cpu;
        cpu = threadMs();
        settle(*view);
        say("anchor open " + name, open);
        say("anchor open + measure " + name, open + threadMs() - cpu);
        view.reset();
        if (wheeledSections().contains(name)) {
            auto turned = bench::anchorList(rows, size);
            turned->show();
            turned->doItemsLayout();
            const auto [median, longest] = wheelTurns(*turned->viewport(), *turned);
            say("anchor wheel turn " + name, median);
            say("anchor longest wheel turn " + name, longest);
        }
    }
    return 0;
}

// ---- The parent ---------------------------------------------------------------

using Figures = std::map<std::string, std::vector<double>>;

bool runChild(const QString &mode, const QString &folder, Figures &into)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode, folder});
    if (!p.waitForFinished(1800000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s child failed (exit %d)\n", qPrintable(mode), p.exitCode());
        return false;
    }
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const qsizetype space = line.lastIndexOf(' ');
        if (space > 0)
            into[line.left(space).toStdString()].push_back(line.mid(space + 1).toDouble());
    }
    return true;
}

// A fresh data folder holding `row` as its world, as a program that has
// run before leaves it, and beside it `copy`, the campus copy the session
// restores.
QString plant(const QString &where, const QByteArray &row, const QByteArray &copy = {})
{
    QDir().mkpath(where);
    QFile::remove(where + QStringLiteral("/world.sqlite"));
    Database(where + QStringLiteral("/world.sqlite")).saveBytes(row);
    QFile copyFile(where + QStringLiteral("/copy.json"));
    if (!copy.isEmpty() && copyFile.open(QIODevice::WriteOnly))
        copyFile.write(copy);
    QFile checkpoint(where + QStringLiteral("/teravin-rename-checkpoint"));
    if (checkpoint.open(QIODevice::WriteOnly))
        checkpoint.write("Teravin 0.4: original data archived before first save.");
    return where;
}

struct Scale {
    int times;
    qsizetype bytes = 0;
    std::map<std::string, double> median;
    double get(const std::string &key) const
    {
        const auto at = median.find(key);
        return at == median.end() ? 0 : at->second;
    }
};
} // namespace

int main(int argc, char **argv)
{
    bench::PrivateFolders folders;
    // --plant N FOLDER: leaves the N-times world's data folder there, for a
    // profiler (`bench_growth --child start FOLDER` then starts on it).
    if (argc == 4 && QByteArray(argv[1]) == "--plant") {
        QCoreApplication app(argc, argv);
        const int scale = QByteArray(argv[2]).toInt();
        const Instant now = Clock::system().now();
        plant(QString::fromLocal8Bit(argv[3]), WorldCodec::encode(growthWorld(scale, now)),
              WorldCodec::encode(growthWorld(scale, now), true));
        return 0;
    }
    if (argc == 4 && QByteArray(argv[1]) == "--child") {
        const QString mode = QString::fromLocal8Bit(argv[2]);
        const QString folder = QString::fromLocal8Bit(argv[3]);
        if (mode == QLatin1String("load")) {
            QCoreApplication app(argc, argv);
            return loadChild(folder);
        }
        if (mode == QLatin1String("anchor"))
            return anchorChild(folder, argc, argv);
        return sessionChild(folder,
                            mode == QLatin1String("memory")  ? Reach::memory
                            : mode == QLatin1String("start") ? Reach::start
                            : mode == QLatin1String("wheel") ? Reach::wheel
                                                             : Reach::all,
                            argc, argv);
    }
    QCoreApplication app(argc, argv);
    QList<int> times;
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--rounds" && i + 1 < argc)
            rounds = std::max(1, QByteArray(argv[++i]).toInt());
        else if (const int t = QByteArray(argv[i]).toInt(); t > 0)
            times.append(t);
    }
    if (times.isEmpty())
        times = {1, 10, 30};

    QTemporaryDir dir;
    const Instant now = Clock::system().now();
    bool failed = false;

    // An almost empty world: what the program holds whatever the data.
    Figures empty;
    const QString emptyRow = dir.path() + QStringLiteral("/empty");
    const QByteArray emptyBytes = WorldCodec::encode(growthWorld(0, now));
    for (int r = 0; r < rounds && !failed; ++r)
        failed = !runChild(QStringLiteral("memory"), plant(emptyRow + QString::number(r), emptyBytes), empty);
    const double emptyMemory = empty.count("memory") ? bench::Reporter::median(empty["memory"]) : 0;
    const double emptyPeak = empty.count("memory peak at start") ? bench::Reporter::median(empty["memory peak at start"]) : 0;

    std::vector<Scale> scales;
    for (int t : times) {
        Scale scale{t, 0, {}};
        const QByteArray row = WorldCodec::encode(growthWorld(t, now));
        // The same world made again: every id differs. Indented, as the
        // program exports.
        const QByteArray copy = WorldCodec::encode(growthWorld(t, now), true);
        scale.bytes = row.size();
        Figures figures;
        for (int r = 0; r < rounds && !failed; ++r) {
            const QString folder = plant(dir.path() + QStringLiteral("/x%1-%2").arg(t).arg(r), row, copy);
            failed = !runChild(QStringLiteral("load"), folder, figures) || !runChild(QStringLiteral("session"), folder, figures) ||
                     !runChild(QStringLiteral("wheel"), folder, figures) || !runChild(QStringLiteral("anchor"), folder, figures);
            QDir(folder).removeRecursively();
        }
        for (const auto &[key, values] : figures)
            scale.median[key] = bench::Reporter::median(values);
        scale.median["memory beyond empty / document"] =
            (scale.get("memory") - emptyMemory) * 1024.0 * 1024.0 / double(std::max<qsizetype>(scale.bytes, 1));
        scale.median["start peak beyond empty / document"] =
            (scale.get("memory peak at start") - emptyPeak) * 1024.0 * 1024.0 / double(std::max<qsizetype>(scale.bytes, 1));
        scale.median["database after start / document"] =
            scale.get("database after start") * 1024.0 * 1024.0 / double(std::max<qsizetype>(scale.bytes, 1));
        scale.median["start / load"] = scale.get("start") / std::max(scale.get("load"), 1e-9);
        scale.median["status commit / plain write"] = scale.get("status commit") / std::max(scale.get("status plain write"), 1e-9);
        for (const QString &name : anchoredSections()) {
            const std::string n = name.toStdString();
            scale.median["open + measure " + n + " / anchor"] =
                (scale.get("open " + n) + scale.get("measure " + n)) / std::max(scale.get("anchor open + measure " + n), 1e-9);
        }
        for (const QString &name : remeasuredSections()) {
            const std::string n = name.toStdString();
            if (scale.get("measure " + n) > 0)
                scale.median["measure again / first " + n] = scale.get("measure again " + n) / scale.get("measure " + n);
        }
        scale.median["first status commit / plain write"] =
            scale.get("first status commit") / std::max(scale.get("status plain write"), 1e-9);
        scales.push_back(scale);
    }
    if (failed)
        return 1;

    // A row's goal: a bound on the figure at each scale (`small` below 10x,
    // `large` from 10x on, `beyond` past 10x when given), and a bound on its
    // growth per tenfold data.
    struct Goal {
        Goal(std::optional<double> small = {}, std::optional<double> large = {}, std::optional<double> perTenfold = {},
             std::optional<double> beyond = {})
            : small(small), large(large), perTenfold(perTenfold), beyond(beyond)
        {
        }
        std::optional<double> small, large, perTenfold, beyond;
        std::optional<double> at(int times) const
        {
            return times > 10 && beyond ? beyond : times >= 10 ? large : small;
        }
        std::string text() const
        {
            std::string out;
            const auto number = [](double v) { return QString::number(v).toStdString(); };
            if (small && large && *small != *large)
                out = number(*large) + " at 10x, " + number(*small) + " at 1x";
            else if (small)
                out = "at most " + number(*small);
            if (beyond)
                out += (out.empty() ? "" : ", ") + number(*beyond) + " past 10x";
            if (perTenfold)
                out += (out.empty() ? "" : "; ") + number(*perTenfold) + "x per 10x";
            return out;
        }
    };
    const Goal frame{16, 16, {}}, screens{50, 50, {}}, freeze{50, 50, {}};
    // The window waits for no write: while a change is written, or a copy
    // restored, it answers within a frame up to 10x, and soon past it.
    const Goal answers{16, 16, {}, 50};
    // A section opens within a frame and its list (or nothing of it) takes
    // no more than a tenfold share of ten times the data; its rows out of
    // sight, measured while the window answers, take it too.
    const Goal opening{16, 16, 12}, growing{{}, {}, 12};
    struct Row {
        std::string key;
        const char *unit;
        Goal goal;
    };
    std::vector<Row> rows{{"start", "ms", {}}, {"load", "ms", {}}, {"start / load", "x", {}}};
    for (SectionId s : Sections::all())
        rows.push_back({"open " + Sections::title(s).toStdString(), "ms cpu", opening});
    for (SectionId s : Sections::all())
        rows.push_back({"again " + Sections::title(s).toStdString(), "ms cpu", opening});
    // The rows out of sight, measured after the section opened while the
    // window answers between turns: their cost follows the rows, and no turn
    // keeps the window from answering longer than a main-thread block may.
    for (SectionId s : Sections::all())
        rows.push_back({"measure " + Sections::title(s).toStdString(), "ms cpu", growing});
    for (SectionId s : Sections::all())
        rows.push_back({"measure again " + Sections::title(s).toStdString(), "ms cpu", growing});
    rows.push_back({"measuring turn", "ms", freeze});
    rows.push_back({"lists left measuring", "count", {0, 0, {}}});
    // A list opened again, unchanged, takes its rows' heights back: a tenth
    // of measuring them at most, once there are many.
    for (const QString &name : remeasuredSections())
        rows.push_back({"measure again / first " + name.toStdString(), "x", {{}, 0.1, {}}});
    // Beside Qt's own list of the same rows (bench/list_anchor.h): opening
    // and measuring every row at most three times its cost, and the wheel
    // turned while the rows are measured painted within a frame.
    for (const QString &name : anchoredSections()) {
        const std::string n = name.toStdString();
        rows.insert(rows.end(), {{"anchor open " + n, "ms cpu", {}},
                                 {"anchor open + measure " + n, "ms cpu", {}},
                                 {"open + measure " + n + " / anchor", "x", {{}, 3, {}}}});
    }
    for (const QString &name : wheeledSections()) {
        const std::string n = name.toStdString();
        rows.insert(rows.end(), {{"wheel turn " + n, "ms", frame},
                                 {"longest wheel turn " + n, "ms", freeze},
                                 {"anchor wheel turn " + n, "ms", {}},
                                 {"anchor longest wheel turn " + n, "ms", {}}});
    }
    rows.insert(rows.end(), {{"search keystroke", "ms cpu", {16, 16, 12}},
                             {"search measure", "ms cpu", growing},
                             {"search measuring turn", "ms", freeze},
                             {"first status commit", "ms", {}},
                             {"first status commit / plain write", "x", {}},
                             {"status commit", "ms", {}},
                             {"status plain write", "ms", {}},
                             {"status commit / plain write", "x", {1.2, 1.2, {}}},
                             {"status screens", "ms cpu", screens},
                             {"status change", "ms", {}},
                             {"status change stall", "ms", answers},
                             // Linear in the copy, at most: it is read, checked and
                             // written once each.
                             {"restore", "ms", {{}, {}, 12}},
                             {"restore stall", "ms", answers},
                             {"memory after load", "MB", {}},
                             {"memory at start", "MB", {}},
                             {"memory peak at start", "MB", {}},
                             {"memory", "MB", {}},
                             {"memory in use", "MB", {}},
                             {"memory beyond empty / document", "x", {2, 2, {}}},
                             {"start peak beyond empty / document", "x", {4, 4, {}}},
                             {"database after start", "MB", {}},
                             // One world in the file, not the one replaced beside it.
                             {"database after start / document", "x", {1.2, 1.2, {}}}});

    std::printf("\nworld:");
    for (const Scale &s : scales)
        std::printf("  %dx = %.1f MB", s.times, double(s.bytes) / (1 << 20));
    std::printf("  (almost empty world: %.0f MB resident)\n", emptyMemory);
    // Padded by characters, not bytes: section names have accents.
    const auto cell = [](const std::string &text, int width) {
        return QString::fromStdString(text).leftJustified(width).toStdString();
    };
    std::printf("%s %-7s", cell("figure", 34).c_str(), "unit");
    for (const Scale &s : scales)
        std::printf(" %9dx", s.times);
    std::printf(" %10s  %s\n", "per 10x", "goal");
    // Growth per tenfold data, from the first scale to the last; none with
    // one scale, or a figure missing at either end.
    const double decades = std::log10(double(scales.back().bytes) / double(scales.front().bytes));
    const auto growth = [&](const std::string &key) -> std::optional<double> {
        const double a = scales.front().get(key), b = scales.back().get(key);
        if (scales.size() < 2 || a <= 0 || b <= 0 || decades <= 0)
            return std::nullopt;
        return std::pow(b / a, 1.0 / decades);
    };
    for (const Row &r : rows) {
        std::printf("%s %-7s", cell(r.key, 34).c_str(), r.unit);
        for (const Scale &s : scales)
            std::printf(" %10.1f", s.get(r.key));
        if (const std::optional<double> g = growth(r.key))
            std::printf(" %9.1fx", *g);
        else
            std::printf(" %10s", "-");
        std::printf("  %s\n", r.goal.text().c_str());
    }

    std::printf("\n");
    bench::Goals goals;
    for (const Row &r : rows) {
        for (const Scale &s : scales) {
            const std::optional<double> bound = r.goal.at(s.times);
            if (!bound)
                continue;
            const std::string figure = r.key + " at " + std::to_string(s.times) + "x";
            if (s.median.count(r.key))
                goals.atMost(figure, s.get(r.key), *bound, r.unit);
            else
                goals.notMeasured(figure);
        }
        // A growth needs two scales; with one there is none to check. Times
        // under a millisecond are the clock's noise more than a cost: the
        // growth of a time is taken from the smallest scale where it reaches
        // one (none when only the largest does).
        const bool time = r.unit == std::string("ms cpu") || r.unit == std::string("ms");
        const auto from = std::find_if(scales.begin(), scales.end(), [&](const Scale &s) { return !time || s.get(r.key) >= 1; });
        if (r.goal.perTenfold && scales.size() > 1 && from < scales.end() - 1) {
            const double a = from->get(r.key), b = scales.back().get(r.key);
            const double span = std::log10(double(scales.back().bytes) / double(from->bytes));
            if (a > 0 && b > 0 && span > 0)
                goals.atMost(r.key + " per 10x", std::pow(b / a, 1.0 / span), *r.goal.perTenfold, "x");
            else
                goals.notMeasured(r.key + " per 10x");
        }
    }
    return goals.exitCode();
}
