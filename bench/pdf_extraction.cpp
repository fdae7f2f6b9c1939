// Reading a PDF's text in the helper process instead of in the program: what
// the user waits for once per "Extrair para conhecimento". The baseline is
// the same 30 pages read by Poppler in this process; the helper adds its
// start (mapping Qt and Poppler), the pipes and the checks of its answer.
// That cost should stay a small part of a second.
#include "bench_support.h"
#include "../tests/library/pdf_maker.h"

#include "platform/pdf_helper.h"

#include <QCoreApplication>

namespace {
QByteArray thirtyPages()
{
    QStringList pages;
    for (int i = 1; i <= 30; ++i)
        pages << QStringLiteral("Pagina %1: ").arg(i) + QStringLiteral("texto corrido de uma pagina inteira ").repeated(40);
    return makePdf(pages);
}

void inThisProcess(benchmark::State &state)
{
    const QByteArray pdf = thirtyPages();
    for (auto _ : state)
        benchmark::DoNotOptimize(PdfText::read(pdf, 30));
}

void inTheHelper(benchmark::State &state)
{
    const QByteArray pdf = thirtyPages();
    for (auto _ : state) {
        const PdfText::Reading reading = PdfText::readApart(pdf, 30);
        if (reading.failed || reading.pages.size() != 30) {
            state.SkipWithError("the helper gave no reading");
            return;
        }
    }
}
} // namespace

BENCHMARK(inThisProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(inTheHelper)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // the helper is found beside this program
    benchmark::Initialize(&argc, argv);
    bench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Wall-clock figures: the helper's work is another process's processor time.
    const std::string helper = "inTheHelper/real_time", here = "inThisProcess/real_time";
    const double ratio = reporter.ratio(helper, here);
    if (reporter.has(helper) && reporter.has(here))
        std::printf("\nthe helper: %.1f ms per 30-page PDF, %.1f ms more than in this process (%.2fx)\n",
                    reporter.figures.at(helper).nanos / 1e6,
                    (reporter.figures.at(helper).nanos - reporter.figures.at(here).nanos) / 1e6, ratio);
    return reporter.exitCode();
}
