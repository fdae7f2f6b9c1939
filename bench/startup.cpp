// Start-up: a fresh process loads worlds of about 1, 10 and 50 MB (the last
// mostly attachments) and a campus of 20 spaces of 2 000 tasks each from
// their database, against a fresh process that reads the same row and parses
// it with RapidJSON into its DOM, alternating, in the same run. RapidJSON is
// no part of the program: it stays here only as that baseline, the cost of
// a plain read and parse of the same bytes. The row is read for the
// baseline in two ways: by a query ("raw"), and straight into one buffer as
// the store itself reads it ("blob"), which leaves only the cost of making
// records from the parsed document in the second ratio. Prints the medians, their
// ratio, and the resident memory after loading against the same program
// loading an empty world (SQLite and the store's own fixed costs are no
// part of any document).
#include "bench_support.h"

#include "world/database.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <rapidjson/document.h>
#include <sqlite3.h>

namespace {
// 20 spaces of 2 000 tasks each, every one with its own records.
World makeCampus()
{
    World w;
    w.scopeVersion = 1;
    w.productVersion = 1;
    QList<CampusSpace> spaces;
    for (int s = 0; s < 20; ++s) {
        CampusSpace space(QStringLiteral("Espaço %1").arg(s), QStringLiteral("Atividade"), QStringLiteral("building.2"),
                          Studio::initial(QStringLiteral("Carvalho")));
        WorkspaceData d;
        for (int i = 0; i < 2000; ++i) {
            WorkTask t(QStringLiteral("Tarefa %1 do espaço %2").arg(i).arg(s));
            t.detail = QStringLiteral("Rever e enviar ao responsável.");
            t.due = Instant{800000000.0 + i * 3600.5};
            d.tasks.append(t);
        }
        space.work = d;
        space.bots = QList<Bot>{};
        spaces.append(space);
    }
    w.spaces = spaces;
    w.activeSpaceID = spaces.first().id;
    w.work = spaces.first().work;
    return w;
}

using bench::residentKilobytes;

using Clock = std::chrono::steady_clock;

// In the child: one load, printed as "nanoseconds resident-KB".
int child(const QString &mode, const QString &path)
{
    World world;
    const auto start = Clock::now();
    if (mode == QLatin1String("load") || mode == QLatin1String("empty")) {
        Database db(path);
        world = db.load();
    } else if (mode == QLatin1String("raw")) {
        // The row as a query returns it, then parsed.
        sqlite3 *db = nullptr;
        sqlite3_stmt *st = nullptr;
        rapidjson::Document doc;
        if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK
            || sqlite3_prepare_v2(db, "SELECT data FROM world WHERE id=1", -1, &st, nullptr) != SQLITE_OK
            || sqlite3_step(st) != SQLITE_ROW)
            return 1;
        doc.Parse(static_cast<const char *>(sqlite3_column_blob(st, 0)), size_t(sqlite3_column_bytes(st, 0)));
        if (doc.HasParseError())
            return 1;
        sqlite3_finalize(st);
        sqlite3_close(db);
    } else if (mode == QLatin1String("blob")) {
        // The row read straight into one buffer, as the store reads it (a
        // query copies it through SQLite's page cache), then parsed.
        sqlite3 *db = nullptr;
        sqlite3_blob *blob = nullptr;
        rapidjson::Document doc;
        if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK
            || sqlite3_blob_open(db, "main", "world", "data", 1, 0, &blob) != SQLITE_OK)
            return 1;
        QByteArray text(sqlite3_blob_bytes(blob), Qt::Uninitialized);
        if (sqlite3_blob_read(blob, text.data(), int(text.size()), 0) != SQLITE_OK)
            return 1;
        sqlite3_blob_close(blob);
        sqlite3_close(db);
        doc.Parse(text.constData(), size_t(text.size()));
        if (doc.HasParseError())
            return 1;
    }
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    std::printf("%lld %ld\n", (long long)nanos, residentKilobytes());
    benchmark::DoNotOptimize(&world);
    return 0;
}

struct Sample {
    double nanos = 0;
    double kilobytes = 0;
};

Sample runChild(const QString &mode, const QString &path)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode, path});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return {};
    const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() != 2)
        return {};
    return {parts[0].toDouble(), parts[1].toDouble()};
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--child")
        return child(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    // --keep FOLDER: leaves the databases there, for a profiler.
    const bool keep = argc == 3 && QByteArray(argv[1]) == "--keep";
    const int rounds = keep ? 1 : argc > 1 ? QByteArray(argv[1]).toInt() : 9;

    QTemporaryDir dir;
    dir.setAutoRemove(!keep);
    const QString folder = keep ? QString::fromLocal8Bit(argv[2]) : dir.path();
    struct Case {
        const char *name;
        World world;
    };
    std::vector<Case> cases;
    cases.push_back({"1 MB", bench::makeWorld(1 << 20)});
    cases.push_back({"10 MB", bench::makeWorld(10 << 20)});
    cases.push_back({"50 MB", bench::makeWorld(50 << 20)});
    cases.push_back({"20 x 2000 tasks", makeCampus()});

    const QString emptyPath = folder + QStringLiteral("/empty.sqlite");
    {
        Database db(emptyPath);
        db.saveBytes(WorldCodec::encode(World()));
    }
    std::printf("%-16s %6s %9s %9s %9s %7s %8s %12s %12s %10s\n", "world", "MB", "load ms", "raw ms", "blob ms", "/raw",
                "/blob", "load RSS MB", "empty RSS MB", "x document");
    bool failed = false;
    bench::Goals goals;
    struct Measured {
        std::string name;
        double loadOverRaw, memoryOverDocument;
    };
    std::vector<Measured> measured;
    int at = 0;
    for (const Case &c : cases) {
        const QString path = folder + QStringLiteral("/world-%1.sqlite").arg(at++);
        const QByteArray json = WorldCodec::encode(c.world);
        {
            Database db(path);
            db.saveBytes(json);
        }
        if (keep)
            continue;
        std::vector<double> load, raw, blob, loadRss, emptyRss;
        for (int r = 0; r < rounds; ++r) {
            const Sample l = runChild(QStringLiteral("load"), path);
            const Sample w = runChild(QStringLiteral("raw"), path);
            const Sample b = runChild(QStringLiteral("blob"), path);
            const Sample e = runChild(QStringLiteral("empty"), emptyPath);
            if (l.nanos <= 0 || w.nanos <= 0 || b.nanos <= 0 || e.kilobytes <= 0) {
                failed = true;
                break;
            }
            load.push_back(l.nanos);
            raw.push_back(w.nanos);
            blob.push_back(b.nanos);
            loadRss.push_back(l.kilobytes);
            emptyRss.push_back(e.kilobytes);
        }
        if (failed) {
            std::fprintf(stderr, "a child process failed on %s\n", c.name);
            break;
        }
        const double mb = double(json.size()) / (1 << 20);
        const double l = bench::Reporter::median(load), w = bench::Reporter::median(raw), b = bench::Reporter::median(blob);
        const double lr = bench::Reporter::median(loadRss) / 1024, er = bench::Reporter::median(emptyRss) / 1024;
        std::printf("%-16s %6.1f %9.1f %9.1f %9.1f %6.2fx %7.2fx %12.1f %12.1f %9.2fx\n", c.name, mb, l / 1e6, w / 1e6, b / 1e6,
                    l / w, l / b, lr, er, (lr - er) / mb);
        measured.push_back({c.name, l / w, (lr - er) / mb});
    }
    std::printf("\nmedians of %d fresh processes each; goal: load <= 1.2x raw (stretch 1.0x), RSS <= empty + 2x document\n",
                rounds);
    if (keep)
        return 0;
    std::printf("\n");
    for (const Case &c : cases) {
        const auto found = std::find_if(measured.begin(), measured.end(), [&](const Measured &m) { return m.name == c.name; });
        const std::string name = c.name;
        if (found == measured.end()) {
            goals.notMeasured("load / raw, " + name);
            continue;
        }
        goals.atMost("load / raw, " + name, found->loadOverRaw, 1.2, "x");
        goals.atMost("resident memory beyond empty / document, " + name, found->memoryOverDocument, 2, "x");
    }
    return goals.exitCode();
}
