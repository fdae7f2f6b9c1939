// Reading a PDF's text in the helper process instead of in the program: what
// the user waits for once per "Extrair para conhecimento". The baseline is
// the same 30 pages read by Poppler in this process; the helper adds its
// start (mapping Qt and Poppler), the pipes and the checks of its answer.
// That cost should stay a small part of a second.
//
// It also prints, for a few pages of several columns (tests/library/files/
// layouts), how many characters the helper reads per page and how many of
// them are spaces, beside pdftotext's reading order when pdftotext is there:
// a reading padded to lay the page out fills the knowledge page's 20 000
// characters with spaces long before its text ends.
#include "bench_support.h"
#include "../tests/library/pdf_maker.h"

#include "platform/pdf_helper.h"

#include <QCoreApplication>
#include <QProcess>

namespace {
QByteArray thirtyPages()
{
    QStringList pages;
    for (int i = 1; i <= 30; ++i)
        pages << QStringLiteral("Pagina %1: ").arg(i) + QStringLiteral("texto corrido de uma pagina inteira ").repeated(40);
    return makePdf(pages);
}

const char *const columnSamples[] = {"groff-two-columns.pdf", "groff-three-columns.pdf", "cairo-two-columns.pdf",
                                     "cairo-table.pdf", "reportlab-two-columns.pdf", "enscript-landscape.pdf"};

QByteArray layoutSample(const char *name) { return samplePdf(QStringLiteral("layouts/") + QLatin1String(name)); }

struct Share {
    double charsPerPage = 0;
    double spaces = 0; // share of the characters, in per cent
};

Share share(const QStringList &pages)
{
    qsizetype chars = 0, spaces = 0;
    for (const QString &p : pages) {
        chars += p.size();
        spaces += p.count(u' ');
    }
    return {pages.isEmpty() ? 0.0 : double(chars) / pages.size(), chars ? 100.0 * spaces / chars : 0.0};
}

// pdftotext's pages in its default reading order; none when it is not there.
std::optional<QStringList> pdftotext(const QByteArray &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-q"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                          QStringLiteral("-l"), QStringLiteral("30"), QStringLiteral("-"), QStringLiteral("-")});
    if (!p.waitForStarted())
        return std::nullopt;
    p.write(pdf);
    p.closeWriteChannel();
    if (!p.waitForFinished() || p.exitCode() != 0)
        return std::nullopt;
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    pages.removeLast(); // each page ends with a form feed
    return pages;
}

void printColumnFigures()
{
    std::printf("\n%-28s %26s %26s\n", "pages of several columns", "helper: chars/page spaces", "pdftotext: chars/page spaces");
    for (const char *name : columnSamples) {
        const QByteArray pdf = layoutSample(name);
        const PdfText::Reading reading = PdfText::readApart(pdf, 30);
        QStringList pages;
        for (const std::optional<QString> &page : reading.pages)
            pages << page.value_or(QString());
        const Share mine = share(pages);
        std::printf("%-28s %18.0f %6.1f%%", name, mine.charsPerPage, mine.spaces);
        if (const std::optional<QStringList> theirs = pdftotext(pdf)) {
            const Share ref = share(*theirs);
            std::printf(" %19.0f %6.1f%%", ref.charsPerPage, ref.spaces);
        }
        std::printf("\n");
    }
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
// A real page of two columns, as a text program sets it.
void twoColumnsInTheHelper(benchmark::State &state)
{
    const QByteArray pdf = layoutSample("groff-two-columns.pdf");
    for (auto _ : state)
        benchmark::DoNotOptimize(PdfText::readApart(pdf, 30));
}
} // namespace

BENCHMARK(inThisProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(inTheHelper)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(twoColumnsInTheHelper)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    printColumnFigures();
    // The helper's start, pipes and checks: a small part of a second beyond
    // the same reading in this process (about 0.25 s on a busy machine).
    bench::Goals goals;
    if (reporter.has(helper) && reporter.has(here))
        goals.atMost("helper beyond reading in this process, 30 pages",
                     (reporter.figures.at(helper).nanos - reporter.figures.at(here).nanos) / 1e6, 400, "ms");
    else
        goals.notMeasured("helper beyond reading in this process, 30 pages");
    return reporter.exitCode() | goals.exitCode();
}
