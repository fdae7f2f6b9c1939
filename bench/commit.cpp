// A whole commit (copy, change, encode, save, publish) on worlds of about 1, 10 and
// 50 MB (the last mostly attachments), each followed by a plain SQLite write
// of that commit's own bytes into another database, alternating, so both
// see the same machine at the same moment. Both are timed on the wall
// clock: the user waits for the disk as much as for the processor. Prints
// the medians and their ratio; the goal is a commit within 1.2 times the
// plain write. The encoder alone (as a commit encodes) is measured after.
#include "bench_support.h"

#include "world/campus.h"
#include "world/database.h"
#include "world/store.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>

namespace {
using Clock = std::chrono::steady_clock;

double since(Clock::time_point start)
{
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
}

struct Figures {
    double commit = 0, raw = 0, encode = 0;
    qsizetype bytes = 0;
};

Figures measure(const QString &dir, qsizetype size, int rounds)
{
    Figures out;
    const World world = bench::makeWorld(size);
    Store store(Store::Options{dir});
    if (store.error() || !store.commit([&](World &w) { w = world; }) || !bench::written(store))
        return out;
    Database raw(dir + QStringLiteral("-raw.sqlite"));
    raw.saveBytes(WorldCodec::encode(store.world()));
    std::vector<double> commits, writes;
    for (int i = 0; i < rounds; ++i) {
        auto start = Clock::now();
        // Taken, written on the store's writer and published: only then
        // does the world hold the change.
        if (!store.updateWorkspace([&](WorkspaceData &d) { d.tasks.append(WorkTask(QStringLiteral("Nova %1").arg(i))); }) ||
            !bench::written(store) || store.world().workspace().tasks.constLast().title != QStringLiteral("Nova %1").arg(i))
            return {};
        commits.push_back(since(start));
        const QByteArray bytes = WorldCodec::encode(store.world());
        start = Clock::now();
        raw.saveBytes(bytes);
        writes.push_back(since(start));
        out.bytes = bytes.size();
    }

    // Encoding alone: successive versions each one task longer.
    WorldCodec::Encoder encoder;
    World next = store.world();
    encoder.encode(next);
    std::vector<double> encodes;
    for (int i = 0; i < rounds; ++i) {
        WorkspaceData d = next.workspace();
        d.tasks.append(WorkTask(QStringLiteral("Outra %1").arg(i)));
        next.work = d;
        Campus::capture(next);
        const auto start = Clock::now();
        benchmark::DoNotOptimize(encoder.encode(next).constData());
        encodes.push_back(since(start));
    }
    out.commit = bench::Reporter::median(commits);
    out.raw = bench::Reporter::median(writes);
    out.encode = bench::Reporter::median(encodes);
    return out;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : 15;
    QTemporaryDir dir;
    std::printf("%-8s %10s %12s %12s %8s %12s\n", "world", "MB", "commit ms", "write ms", "ratio", "encode ms");
    std::map<std::string, Figures> measured;
    for (const qsizetype size : {qsizetype(1) << 20, qsizetype(10) << 20, qsizetype(50) << 20}) {
        const std::string name = std::to_string(size >> 20) + " MB";
        const Figures f = measure(dir.path() + QStringLiteral("/%1").arg(size), size, rounds);
        if (f.commit <= 0 || f.raw <= 0) {
            std::fprintf(stderr, "the %lld-byte world could not be measured\n", (long long)size);
            measured[name] = f;
            continue;
        }
        measured[name] = f;
        std::printf("%-8s %10.1f %12.2f %12.2f %7.2fx %12.2f\n", name.c_str(), double(f.bytes) / (1 << 20),
                    f.commit / 1e6, f.raw / 1e6, f.commit / f.raw, f.encode / 1e6);
    }
    std::printf("\nmedians of %d commits, each followed by a plain write of its bytes; goal: commit <= 1.2x write\n", rounds);
    bench::Goals goals;
    for (const auto &[name, f] : measured) {
        const std::string figure = "commit / plain write, " + name + " world";
        if (f.commit > 0 && f.raw > 0)
            goals.atMost(figure, f.commit / f.raw, 1.2, "x");
        else
            goals.notMeasured(figure);
    }
    return goals.exitCode();
}
