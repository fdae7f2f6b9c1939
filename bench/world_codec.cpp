// Encoding and decoding whole worlds of about 1, 10 and 50 MB (the last
// mostly attachments), against copying the same bytes. The goals bound each
// as a multiple of that copy. Measured on a busy machine (other builds
// running), the medians of twelve runs: decoding 54, 34 and 10 times the
// copy at 1, 10 and 50 MB (at most 74, 47 and 12), encoding 32, 17 and 1.9
// times (at most 40, 22 and 2.3). The bounds are 1.8 to 1.9 times the
// medians: a codec that reads or writes the document twice over misses them.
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
    b->Arg(1 << 20)->Arg(10 << 20)->Arg(50 << 20)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3);
}
} // namespace

BENCHMARK(copyBytes)->Apply(sizes);
BENCHMARK(encodeWorld)->Apply(sizes);
BENCHMARK(decodeWorld)->Apply(sizes);

// The figure of `run` at `bytes` ("encodeWorld/1048576/min_time:0.500"),
// whatever options its name carries; the bare name when there is none.
std::string figureOf(const bench::Reporter &reporter, const std::string &run, qsizetype bytes)
{
    const std::string name = run + "/" + std::to_string(bytes);
    for (const auto &[figure, _] : reporter.figures)
        if (figure == name || figure.rfind(name + "/", 0) == 0)
            return figure;
    return name;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRates("copyBytes");

    // Each direction's time at each size as a multiple of copying the same
    // bytes (the "vs baseline" column).
    const struct {
        const char *run, *what;
        qsizetype bytes;
        double bound;
    } goalsOf[] = {
        {"decodeWorld", "decode", 1 << 20, 100}, {"decodeWorld", "decode", 10 << 20, 60},
        {"decodeWorld", "decode", 50 << 20, 18}, {"encodeWorld", "encode", 1 << 20, 60},
        {"encodeWorld", "encode", 10 << 20, 32}, {"encodeWorld", "encode", 50 << 20, 3.5},
    };
    std::printf("\n");
    bench::Goals goals;
    for (const auto &g : goalsOf) {
        const std::string figure = std::string(g.what) + " / copying the bytes, " + std::to_string(g.bytes >> 20) + " MB";
        const double ratio = reporter.ratio(figureOf(reporter, g.run, g.bytes), figureOf(reporter, "copyBytes", g.bytes));
        if (ratio > 0)
            goals.atMost(figure, ratio, g.bound, "x");
        else
            goals.notMeasured(figure);
    }
    return reporter.exitCode() | goals.exitCode();
}
