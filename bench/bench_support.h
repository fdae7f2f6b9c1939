#pragma once
// Worlds of a chosen size for the benchmarks, the reporter that keeps
// every run's figures for the ratios against a baseline measured in the
// same run, and the check of every goal a benchmark prints.
#include "platform/desktop_preferences.h"
#include "finance/finance.h"
#include "world/store.h"
#include "world/world.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// A kB figure of /proc/self/status ("VmRSS:", "VmHWM:"), 0 when unknown.
inline qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    return 0;
}

// A change the store takes is written on its writer and published on a
// later turn of the event loop, and only then does store.world() hold it:
// turns the loop until every change taken is published, or dropped with a
// write that failed (false then, or after a minute).
inline bool written(Store &store)
{
    QElapsedTimer waited;
    waited.start();
    while (store.saving() && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return !store.saving() && !store.error();
}

// The same, delivering the store's own calls alone: the change is published
// and the screens are told, but nothing they schedule for it runs yet, so
// that a benchmark can time it.
inline bool writtenAlone(Store &store)
{
    QElapsedTimer waited;
    waited.start();
    while (store.saving() && waited.elapsed() < 60000) {
        QCoreApplication::sendPostedEvents(&store, QEvent::MetaCall);
        if (store.saving())
            QThread::usleep(200);
    }
    return !store.saving() && !store.error();
}

// Processor time of the calling thread, in milliseconds: what the main
// thread spent, whatever else the machine was doing.
inline double threadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The memory the process holds, in kB.
inline long residentKilobytes() { return long(statusKb("VmRSS:")); }

// Settings and data in folders of their own, never the user's: made before
// the application object, kept while it lives.
struct PrivateFolders {
    QTemporaryDir dir;
    PrivateFolders()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + QStringLiteral("/config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + QStringLiteral("/data")));
    }
};

// The names settings are kept under; after the application object is made.
inline void nameApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Teravin"));
    QCoreApplication::setApplicationName(QStringLiteral("Teravin Beta bench"));
}

// The settings as the program keeps them (in the private folders, after
// nameApplication), with the user's leave to read the calendar folders.
inline Preferences &calendarsGranted()
{
    static DesktopPreferences settings;
    [[maybe_unused]] static const bool granted = (settings.set(Setting::calendarAccess, Consent::granted), true);
    return settings;
}

// About `bytes` of encoded world: tasks, clients, notes and finance in a
// few spaces; from 50 MB on, most of the size is attachment bytes.
inline World makeWorld(qsizetype bytes)
{
    const bool attachments = bytes >= (50 << 20);
    World w;
    w.scopeVersion = 1;
    w.productVersion = 1;
    QList<CampusSpace> spaces;
    const int spaceCount = 4;
    const qsizetype perSpace = bytes / spaceCount;
    for (int s = 0; s < spaceCount; ++s) {
        CampusSpace space(QStringLiteral("Espaço %1").arg(s), QStringLiteral("Atividade"), QStringLiteral("building.2"),
                          Studio::initial(QStringLiteral("Carvalho")));
        WorkspaceData d;
        qsizetype budget = perSpace;
        if (attachments) {
            QList<WorkAttachment> files;
            const qsizetype fileBytes = 1 << 20;
            while (budget > perSpace / 10) {
                QByteArray raw(fileBytes * 3 / 4, Qt::Uninitialized);
                for (qsizetype i = 0; i < raw.size(); ++i)
                    raw[i] = char((i * 131 + s * 7) & 0xff);
                files.append(WorkAttachment(QStringLiteral("documento %1.pdf").arg(files.size()), Bytes(raw), std::nullopt, std::nullopt, Instant{1000}));
                budget -= fileBytes;
            }
            d.attachments = files;
        }
        FinanceData book;
        int i = 0;
        while (budget > 0) {
            WorkTask t(QStringLiteral("Preparar proposta comercial n.º %1 para o cliente").arg(i));
            t.detail = QStringLiteral("Rever orçamento, confirmar prazos de entrega e enviar ao responsável. Notas: ação prioritária.");
            t.due = Instant{800000000.0 + i * 3600.5};
            t.checks = QList<WorkCheck>{WorkCheck(QStringLiteral("Rever")), WorkCheck(QStringLiteral("Enviar"), true)};
            d.tasks.append(t);
            FinanceEntry e(QStringLiteral("Fatura %1").arg(i), 12345 + i, FinanceKind::income, Instant{800000000.0 + i});
            book.entries.append(e);
            if (i % 4 == 0)
                d.notes.append(WorkNote(QStringLiteral("Nota %1").arg(i), QStringLiteral("Texto da nota com acentuação: é, ç, ã.")));
            budget -= 900;
            ++i;
        }
        d.finance = book;
        space.work = d;
        space.bots = QList<Bot>{};
        spaces.append(space);
    }
    w.spaces = spaces;
    w.activeSpaceID = spaces.first().id;
    w.work = spaces.first().work;
    w.spaceName = spaces.first().name;
    return w;
}

// A busy task list in the active space of `w`: `count` tasks spread over
// the four statuses and priorities, with projects, checklists,
// dependencies, deadlines around `now` and one agent for a third of them.
inline void addTasks(World &w, Instant now, int count)
{
    const Bot agent(QStringLiteral("Ana"), QStringLiteral("Design"), QStringLiteral("Criativo"), QStringLiteral("Azul"),
                    QString());
    w.bots = {agent};
    WorkspaceData d = w.workspace();
    for (int p = 0; p < 20; ++p)
        d.projects.append(WorkProject(QStringLiteral("Projeto %1").arg(p)));
    for (int i = 0; i < count; ++i) {
        WorkTask t(QStringLiteral("Preparar proposta comercial n.º %1 para o cliente do catálogo").arg(i));
        t.status = WorkStatus(i % 4);
        t.priority = WorkPriority(i % 3);
        t.projectID = d.projects.at(i % 20).id;
        if (i % 3 == 0)
            t.agentID = agent.id;
        if (i % 2 == 0)
            t.due = Days::addDays(now, i % 30 - 10);
        if (i % 5 == 0)
            t.checks = QList<WorkCheck>{WorkCheck(QStringLiteral("Rever")), WorkCheck(QStringLiteral("Enviar"), true)};
        if (i > 0 && i % 7 == 0)
            t.dependencyIDs = QList<QUuid>{d.tasks.at(i - 1).id};
        d.tasks.append(t);
    }
    w.work = d;
}

// Prints the usual table and keeps each run's time per iteration and, when
// it counts bytes, its bytes per second, for the figures every program
// prints after the table. A benchmark run with repetitions keeps the median
// of its repetitions. A figure asked for but never measured (a baseline
// that failed or was filtered out) is remembered, and exitCode() is then 1.
class Reporter : public benchmark::ConsoleReporter {
public:
    struct Figure {
        double nanos = 0; // wall-clock time per iteration, median of the repetitions
        std::optional<double> bytesPerSecond;
        std::vector<double> samples;
        std::vector<double> rates;
    };
    std::map<std::string, Figure> figures;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations == 0 || r.error_occurred)
                continue;
            std::string name = r.benchmark_name();
            const auto repeats = name.find("/repeats:");
            if (repeats != std::string::npos)
                name.erase(repeats);
            Figure &f = figures[name];
            f.samples.push_back(r.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit));
            f.nanos = median(f.samples);
            const auto rate = r.counters.find("bytes_per_second");
            if (rate != r.counters.end()) {
                f.rates.push_back(rate->second.value);
                f.bytesPerSecond = median(f.rates);
            }
        }
    }

    static double median(std::vector<double> v)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    bool has(const std::string &name) const { return figures.count(name) > 0; }

    // The time per iteration of run `a` as a multiple of run `b`'s; 0, and
    // a failing exit code, when either is missing.
    double ratio(const std::string &a, const std::string &b) const
    {
        const auto x = figures.find(a), y = figures.find(b);
        if (x == figures.end() || y == figures.end() || y->second.nanos <= 0) {
            missing(x == figures.end() ? a : b);
            return 0;
        }
        return x->second.nanos / y->second.nanos;
    }

    // "name  MB/s  times slower than the baseline" for every run that counts
    // bytes, where a row's baseline is the run named like it with the first
    // segment replaced by `baseline` (encodeWorld/1048576 against
    // copyBytes/1048576).
    void printRates(const std::string &baseline) const
    {
        std::printf("\n%-32s %12s %12s\n", "figure", "MB/s", "vs baseline");
        for (const auto &[name, f] : figures) {
            if (!f.bytesPerSecond)
                continue;
            const double rate = *f.bytesPerSecond;
            const auto slash = name.find('/');
            const std::string baseName = baseline + (slash == std::string::npos ? std::string() : name.substr(slash));
            const auto b = figures.find(baseName);
            if (b == figures.end() || !b->second.bytesPerSecond || rate <= 0) {
                missing(baseName);
                std::printf("%-32s %12.1f %12s\n", name.c_str(), rate / 1e6, "no baseline");
                continue;
            }
            std::printf("%-32s %12.1f %11.2fx\n", name.c_str(), rate / 1e6, *b->second.bytesPerSecond / rate);
        }
    }

    // Also fails when nothing at all was measured.
    int exitCode() const
    {
        if (figures.empty())
            std::fprintf(stderr, "no benchmark ran\n");
        return m_missing || figures.empty() ? 1 : 0;
    }

private:
    void missing(const std::string &name) const
    {
        std::fprintf(stderr, "missing figure: %s\n", name.c_str());
        m_missing = true;
    }
    mutable bool m_missing = false;
};

// The goals a benchmark prints, each a bound on one figure (a time, a
// share, a ratio against a baseline or a growth per tenfold data), checked
// as it is printed: the line gives the figure, its bound and its margin,
// the share of the bound it stays within (+) or goes past (-). A figure
// that was not measured misses its goal. After the last, the figures that
// missed are named on lines of their own ("goal missed: ..."), which
// scripts/run-benchmarks gathers, and exitCode() is then 1.
class Goals {
public:
    // `value` is at most `bound`.
    bool atMost(const std::string &figure, double value, double bound, const std::string &unit = {})
    {
        return check(figure, value, bound, unit, "at most", value <= bound, bound - value);
    }
    // `value` is at least `bound`.
    bool atLeast(const std::string &figure, double value, double bound, const std::string &unit = {})
    {
        return check(figure, value, bound, unit, "at least", value >= bound, value - bound);
    }
    // `value` is exactly `bound` (a count).
    bool exactly(const std::string &figure, double value, double bound, const std::string &unit = {})
    {
        return check(figure, value, bound, unit, "exactly", value == bound, -std::fabs(value - bound));
    }
    // A goal that holds or not (a scroll position kept, say).
    bool holds(const std::string &figure, bool met)
    {
        std::printf("goal  %s %s\n", padded(figure).c_str(), met ? "met" : "MISSED");
        if (!met)
            m_missed.push_back(figure);
        return met;
    }
    // A figure that was not measured: its goal is missed.
    void notMeasured(const std::string &figure)
    {
        std::printf("goal  %s MISSED: not measured\n", padded(figure).c_str());
        m_missed.push_back(figure + " (not measured)");
    }

    bool missedAny() const { return !m_missed.empty(); }

    // Names each goal missed; 1 when any was.
    int exitCode() const
    {
        for (const std::string &figure : m_missed)
            std::printf("goal missed: %s\n", figure.c_str());
        std::fflush(stdout);
        return m_missed.empty() ? 0 : 1;
    }

private:
    // Padded by characters, not bytes: figures may have accents.
    static std::string padded(const std::string &figure)
    {
        return QString::fromStdString(figure).leftJustified(52).toStdString();
    }
    bool check(const std::string &figure, double value, double bound, const std::string &unit, const char *how,
               bool met, double room)
    {
        if (!std::isfinite(value)) {
            notMeasured(figure);
            return false;
        }
        const std::string u = unit.empty() ? std::string() : " " + unit;
        const double margin = bound != 0 ? 100.0 * room / std::fabs(bound) : room;
        std::printf("goal  %s %10.2f%s, %s %.2f%s: %s, margin %+.0f%s\n", padded(figure).c_str(), value, u.c_str(), how,
                    bound, u.c_str(), met ? "met" : "MISSED", margin, bound != 0 ? "%" : u.c_str());
        if (!met)
            m_missed.push_back(figure);
        return met;
    }

    std::vector<std::string> m_missed;
};

} // namespace bench
