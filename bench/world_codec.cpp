// Encoding and decoding whole worlds of about 1, 10 and 50 MB (the last
// mostly attachments), each against a parser or writer doing the same
// kind of work on the same bytes in the same run, so that the goals hold
// on any machine: decoding against simdjson's own DOM parse (the parser the
// codec reads with, building its tree of the document without a single
// QString or record) and against QJsonDocument::fromJson (a tree of Qt's
// own values, strings converted as the codec converts them); encoding
// against QJsonDocument::toJson of the same document.
//
// The table gives each run's rate. The goals are judged on pairs: the
// codec and its baseline run one after the other, round after round, and
// the ratio is that of their fastest rounds, so that a load which comes and
// goes on a shared machine (other builds running) weighs on both alike
// instead of on whichever happened to run during it. Measured so in five
// runs on a machine running two other builds, at 1, 10 and 50 MB: decoding
// 3.4-3.9, 2.5-3.0 and 2.0-3.1 times simdjson's DOM parse, 0.33,
// 0.34-0.41 and 1.2-1.7 times Qt's reading (most of the largest is
// attachments, which the codec keeps as their checked base64 text and Qt
// keeps as text); encoding 0.15-0.16, 0.16-0.17 and 0.13-0.14 times Qt's
// writing. On a virtual machine of another make, four runs: decoding
// 4.4-4.8, 4.0-4.3 and 1.5-1.6 times the DOM parse, once the check of the
// attachments' alphabet tested many characters at once (it was 4.1-4.2 at
// 50 MB before). The bounds sit above the highest of those (the old check's
// at 50 MB aside) and below twice the lowest: a codec that reads or writes
// the document twice over misses them, and so does the old check.
#include "bench_support.h"
#include "world/world_codec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonParseError>
#include <climits>
#include <simdjson.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

// simdjson's DOM parse of the bytes: the parser's own work, without what
// the codec does beyond it (strings, numbers and records of the program).
void parseDom(benchmark::State &state)
{
    const Sample &s = sample(state.range(0));
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        const auto error = parser.parse(s.json.constData(), size_t(s.json.size())).get(root);
        if (error) {
            state.SkipWithError(simdjson::error_message(error));
            break;
        }
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(state.iterations() * s.json.size());
}

// Qt's own reading of the same text into a tree of its values.
void qtParse(benchmark::State &state)
{
    const Sample &s = sample(state.range(0));
    for (auto _ : state) {
        QJsonParseError error;
        QJsonDocument document = QJsonDocument::fromJson(s.json, &error);
        if (error.error != QJsonParseError::NoError) {
            state.SkipWithError(error.errorString().toStdString().c_str());
            break;
        }
        benchmark::DoNotOptimize(&document);
    }
    state.SetBytesProcessed(state.iterations() * s.json.size());
}

// Qt's own writing of that tree, compact.
void qtWrite(benchmark::State &state)
{
    const Sample &s = sample(state.range(0));
    const QJsonDocument document = QJsonDocument::fromJson(s.json);
    for (auto _ : state) {
        QByteArray out = document.toJson(QJsonDocument::Compact);
        benchmark::DoNotOptimize(out.data());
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

BENCHMARK(parseDom)->Apply(sizes);
BENCHMARK(qtParse)->Apply(sizes);
BENCHMARK(qtWrite)->Apply(sizes);
BENCHMARK(encodeWorld)->Apply(sizes);
BENCHMARK(decodeWorld)->Apply(sizes);

// The fastest round of `work` as a multiple of the fastest of `baseline`,
// the two run in turn: at least five rounds and about a second of both.
template <class Work, class Baseline>
double pairedRatio(Work work, Baseline baseline)
{
    double fastestWork = 0, fastestBaseline = 0;
    QElapsedTimer all;
    all.start();
    for (int round = 0; round < 5 || (round < 400 && all.elapsed() < 1000); ++round) {
        QElapsedTimer t;
        t.start();
        baseline();
        const double b = double(t.nsecsElapsed());
        t.restart();
        work();
        const double w = double(t.nsecsElapsed());
        fastestBaseline = round == 0 ? b : std::min(fastestBaseline, b);
        fastestWork = round == 0 ? w : std::min(fastestWork, w);
    }
    return fastestBaseline > 0 ? fastestWork / fastestBaseline : 0;
}

int main(int argc, char **argv)
{
#if defined(__GLIBC__)
    // Every round takes its memory from what earlier rounds freed. Left to
    // itself, glibc maps any block past 32 MB (a 10 MB document's parser
    // index) afresh and gives freed memory back, so a round would pay the
    // system for fresh pages, which the parser kept by the baseline never
    // does; on a machine whose page faults are dear (a virtual one) that
    // would be what is compared, not the reading.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
#endif
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRates("parseDom");

    // Each direction's time at each size as a multiple of its baseline's
    // on the same bytes.
    const struct {
        const char *baseline, *what;
        qsizetype bytes;
        double bound;
    } goalsOf[] = {
        {"parseDom", "decode / simdjson's DOM parse", 1 << 20, 5.8},
        {"parseDom", "decode / simdjson's DOM parse", 10 << 20, 4.8},
        {"parseDom", "decode / simdjson's DOM parse", 50 << 20, 2.8},
        {"qtParse", "decode / QJsonDocument::fromJson", 1 << 20, 0.55},
        {"qtParse", "decode / QJsonDocument::fromJson", 10 << 20, 0.65},
        {"qtParse", "decode / QJsonDocument::fromJson", 50 << 20, 2.6},
        {"qtWrite", "encode / QJsonDocument::toJson", 1 << 20, 0.25},
        {"qtWrite", "encode / QJsonDocument::toJson", 10 << 20, 0.27},
        {"qtWrite", "encode / QJsonDocument::toJson", 50 << 20, 0.23},
    };
    std::printf("\n");
    bench::Goals goals;
    simdjson::dom::parser parser;
    for (const auto &g : goalsOf) {
        const std::string figure = std::string(g.what) + ", " + std::to_string(g.bytes >> 20) + " MB";
        const Sample &s = sample(g.bytes);
        const auto decode = [&] { World w = WorldCodec::decode(s.json); benchmark::DoNotOptimize(&w); };
        const auto encode = [&] { QByteArray out = WorldCodec::encode(s.world); benchmark::DoNotOptimize(out.data()); };
        double ratio = 0;
        if (std::string(g.baseline) == "parseDom") {
            ratio = pairedRatio(decode, [&] {
                simdjson::dom::element root;
                if (parser.parse(s.json.constData(), size_t(s.json.size())).get(root) == simdjson::SUCCESS)
                    benchmark::DoNotOptimize(root);
            });
        } else if (std::string(g.baseline) == "qtParse") {
            ratio = pairedRatio(decode, [&] { QJsonDocument d = QJsonDocument::fromJson(s.json); benchmark::DoNotOptimize(&d); });
        } else {
            const QJsonDocument document = QJsonDocument::fromJson(s.json);
            ratio = pairedRatio(encode, [&] {
                QByteArray out = document.toJson(QJsonDocument::Compact);
                benchmark::DoNotOptimize(out.data());
            });
        }
        if (ratio > 0)
            goals.atMost(figure, ratio, g.bound, "x");
        else
            goals.notMeasured(figure);
    }
    return reporter.exitCode() | goals.exitCode();
}
