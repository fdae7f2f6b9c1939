// A whole commit (copy, change, encode, save) on worlds of about 1, 10 and
// 50 MB (the last mostly attachments), against a plain SQLite write of the
// same bytes measured in the same run. Both are timed on the wall clock: the
// user waits for the disk as much as for the processor.
//
// The plain write alternates between the stored document and the same
// document with one more task, as consecutive commits do. Writing a payload
// of unchanged length would let SQLite compare the old and new bytes and
// rewrite only the pages that differ, which no commit that adds or removes
// text ever gets.
#include "bench_support.h"

#include "world/campus.h"
#include "world/database.h"
#include "world/store.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {
QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

struct Sample {
    std::unique_ptr<Store> store;
    std::unique_ptr<Database> raw;
    QByteArray json;
    QByteArray grown; // the same world with one more task
};

Sample &sample(qsizetype bytes)
{
    static std::map<qsizetype, Sample> cache;
    auto it = cache.find(bytes);
    if (it != cache.end())
        return it->second;
    Sample &s = cache[bytes];
    const QString dir = folder().path() + QStringLiteral("/%1").arg(bytes);
    const World world = bench::makeWorld(bytes);
    s.store = std::make_unique<Store>(Store::Options{dir});
    s.store->commit([&](World &w) { w = world; });
    s.json = WorldCodec::encode(s.store->world());
    World grown = s.store->world();
    WorkspaceData d = grown.workspace();
    d.tasks.append(WorkTask(QStringLiteral("Nova")));
    grown.work = d;
    s.grown = WorldCodec::encode(grown);
    s.raw = std::make_unique<Database>(dir + QStringLiteral("-raw.sqlite"));
    s.raw->saveBytes(s.json);
    return s;
}

void rawWrite(benchmark::State &state)
{
    Sample &s = sample(state.range(0));
    bool grown = false;
    for (auto _ : state) {
        grown = !grown;
        s.raw->saveBytes(grown ? s.grown : s.json);
    }
    state.SetBytesProcessed(state.iterations() * s.json.size());
}

void commitWorld(benchmark::State &state)
{
    Sample &s = sample(state.range(0));
    int i = 0;
    for (auto _ : state)
        s.store->updateWorkspace([&](WorkspaceData &d) { d.tasks.append(WorkTask(QStringLiteral("Nova %1").arg(++i))); });
    state.SetBytesProcessed(state.iterations() * s.json.size());
}

// Encoding alone, as a commit encodes: successive versions each one task
// longer, unchanged lists copied from the text written for the last one.
void encodeCommit(benchmark::State &state)
{
    Sample &s = sample(state.range(0));
    WorldCodec::Encoder encoder;
    World world = s.store->world();
    encoder.encode(world);
    int i = 0;
    for (auto _ : state) {
        WorkspaceData d = world.workspace();
        d.tasks.append(WorkTask(QStringLiteral("Nova %1").arg(++i)));
        world.work = d;
        Campus::capture(world);
        benchmark::DoNotOptimize(encoder.encode(world).constData());
    }
    state.SetBytesProcessed(state.iterations() * s.json.size());
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(1 << 20)->Arg(10 << 20)->Arg(50 << 20)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
}
} // namespace

BENCHMARK(rawWrite)->Apply(sizes);
BENCHMARK(commitWorld)->Apply(sizes);
BENCHMARK(encodeCommit)->Apply(sizes);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRates("rawWrite");
    return 0;
}
