// Encoding and decoding whole worlds of about 1, 10 and 50 MB (the last
// mostly attachments), against copying the same bytes.
#include "bench_support.h"
#include "world/world_codec.h"

#include <QCoreApplication>
#include <cstring>

namespace {
struct Sample {
    World world;
    QByteArray json;
};

const Sample &sample(qsizetype bytes)
{
    static QMap<qsizetype, Sample> cache;
    if (!cache.contains(bytes)) {
        Sample s;
        s.world = bench::makeWorld(bytes);
        s.json = WorldCodec::encode(s.world);
        cache.insert(bytes, s);
    }
    return cache[bytes];
}

void copyBytes(benchmark::State &state)
{
    const Sample &s = sample(state.range(0));
    QByteArray target(s.json.size(), Qt::Uninitialized);
    for (auto _ : state) {
        std::memcpy(target.data(), s.json.constData(), size_t(s.json.size()));
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(state.iterations() * s.json.size());
}

void encodeWorld(benchmark::State &state)
{
    const Sample &s = sample(state.range(0));
    for (auto _ : state) {
        QByteArray out = WorldCodec::encode(s.world);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * s.json.size());
}

void decodeWorld(benchmark::State &state)
{
    const Sample &s = sample(state.range(0));
    for (auto _ : state) {
        World w = WorldCodec::decode(s.json);
        benchmark::DoNotOptimize(&w);
    }
    state.SetBytesProcessed(state.iterations() * s.json.size());
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(1 << 20)->Arg(10 << 20)->Arg(50 << 20)->Unit(benchmark::kMillisecond)->MinTime(0.5);
}
} // namespace

BENCHMARK(copyBytes)->Apply(sizes);
BENCHMARK(encodeWorld)->Apply(sizes);
BENCHMARK(decodeWorld)->Apply(sizes);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRates("copyBytes");
    return reporter.exitCode();
}
