// What the table editor recomputes on every redraw: the row filter over
// every stored cell, one value per cell (calculated cells included) and the
// totals of every column. Measured on a full table (12 columns, 200 rows)
// and on a tenth of it; the ratio per row should stay near 1 (linear), and
// the full table's time per redraw is printed in milliseconds.
#include "bench_support.h"
#include "tables/cells.h"
#include "tables/table_draft.h"

namespace {

WorkTable makeTable(int rows)
{
    WorkTable t(QStringLiteral("Inventário"));
    t.columns.clear();
    for (int c = 0; c < 4; ++c)
        t.columns.append(WorkColumn(QStringLiteral("Texto %1").arg(c)));
    for (int c = 0; c < 5; ++c)
        t.columns.append(WorkColumn(QStringLiteral("Valor %1").arg(c), c % 2 ? ColumnKind::money : ColumnKind::number));
    for (int c = 0; c < 3; ++c) {
        WorkColumn f(QStringLiteral("Cálculo %1").arg(c), ColumnKind::formula);
        f.left = t.columns[4 + c].id;
        f.right = t.columns[5 + c].id;
        f.operation = c == 1 ? QStringLiteral("Multiplicar") : QStringLiteral("Somar");
        t.columns.append(f);
    }
    t.rows.clear();
    for (int r = 0; r < rows; ++r) {
        WorkRow row = WorkRow::newRow();
        for (int c = 0; c < 4; ++c)
            row.setCell(t.columns[c].id, QStringLiteral("Cliente número %1 de Évora").arg(r * 7 + c));
        for (int c = 4; c < 9; ++c)
            row.setCell(t.columns[c].id, QStringLiteral("%1,%2").arg(r * 13 + c).arg(r % 100));
        t.rows.append(row);
    }
    return t;
}

void BM_Redraw(benchmark::State &state)
{
    TableDraft draft(makeTable(int(state.range(0))));
    draft.setQuery(QStringLiteral("évora"));
    for (auto _ : state) {
        const QList<int> shown = draft.shownRows();
        qsizetype chars = shown.size();
        for (const int r : shown)
            for (const WorkColumn &c : draft.value().columns)
                if (c.kind == ColumnKind::formula)
                    chars += TableCells::formulaText(draft.value().rows.at(r), c, draft.value().columns).size();
        for (const WorkColumn &c : draft.value().columns)
            chars += draft.total(c).size();
        benchmark::DoNotOptimize(chars);
    }
}
BENCHMARK(BM_Redraw)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    bench::Goals goals;
    if (reporter.has("BM_Redraw/200") && reporter.has("BM_Redraw/20")) {
        const double ratio = reporter.ratio("BM_Redraw/200", "BM_Redraw/20") / 10;
        std::printf("table redraw time per row, 200 against 20 rows: %.2f (1 = linear)\n", ratio);
        // Linear, and a little: a redraw quadratic in the rows would give 10.
        goals.atMost("table redraw time per row, 200 / 20 rows", ratio, 2, "x");
    } else {
        goals.notMeasured("table redraw time per row, 200 / 20 rows");
    }
    return reporter.exitCode() | goals.exitCode();
}
