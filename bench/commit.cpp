// A whole commit (copy, change, encode, save) on worlds of about 1, 10 and
// 50 MB (the last mostly attachments), against a plain SQLite write of the
// same bytes measured in the same run.
#include "bench_support.h"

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
};

Sample &sample(qsizetype bytes)
{
    static std::map<qsizetype, Sample> cache;
    auto it = cache.find(bytes);
    if (it != cache.end())
        return it->second;
    Sample &s = cache[bytes];
    const QString dir = folder().path() + QStringLiteral("/%1").arg(bytes);
    const World world = bench::makeWorld(bytes, bytes >= (50 << 20));
    s.store = std::make_unique<Store>(Store::Options{dir});
    s.store->commit([&](World &w) { w = world; });
    s.json = WorldCodec::encode(s.store->world());
    s.raw = std::make_unique<Database>(dir + QStringLiteral("-raw.sqlite"));
    return s;
}

void rawWrite(benchmark::State &state)
{
    Sample &s = sample(state.range(0));
    QByteArray bytes = s.json;
    qsizetype at = bytes.size() / 2;
    for (auto _ : state) {
        bytes[at] = char('a' + at % 26); // new bytes each time, as a commit writes
        at = (at * 7 + 13) % bytes.size();
        s.raw->saveBytes(bytes);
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

void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(1 << 20)->Arg(10 << 20)->Arg(50 << 20)->Unit(benchmark::kMillisecond)->MinTime(0.5);
}
} // namespace

BENCHMARK(rawWrite)->Apply(sizes);
BENCHMARK(commitWorld)->Apply(sizes);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter("rawWrite");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
