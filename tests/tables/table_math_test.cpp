/*
 * Checks how cell texts become numbers, formula results, totals and dates, and which tables are
 * refused. TableMath reads and computes with Decimal and reports faults, while TableCells turns
 * results and instants into text. Most tests build a Sheet, alter its formula or a cell, and
 * compute again. Everything works on plain values, with no store and no event loop.
 */
#include "testing.h"

#include "core/identity.h"
#include "tables/cells.h"
#include "tables/table_math.h"

#include <tuple>

namespace {

// A refused text becomes "none", so numbers and refusals can be compared in one list of cases.
QString numberText(const QString &text)
{
    const std::optional<Decimal> v = TableMath::number(text);
    return v ? v->toString() : QStringLiteral("none");
}

// A table with two number columns, a text column and a formula over the
// first two, and one row holding `a`, `b` and `t`.
struct Sheet {
    WorkTable table{QStringLiteral("Orçamento")};
    WorkColumn a{QStringLiteral("Quantidade"), ColumnKind::number};
    WorkColumn b{QStringLiteral("Preço"), ColumnKind::money};
    WorkColumn t{QStringLiteral("Nota"), ColumnKind::text};
    WorkColumn f{QStringLiteral("Total"), ColumnKind::formula};

    // The operands must be set before the columns are copied into the table. After that, a, b, t
    // and f serve for their ids, and a change to them no longer reaches the table. The cells go
    // into the row that a new WorkTable already has.
    Sheet(const QString &av, const QString &bv, const QString &tv = {})
    {
        f.left = a.id;
        f.right = b.id;
        table.columns = {a, b, t, f};
        table.rows[0].setCell(a.id, av);
        table.rows[0].setCell(b.id, bv);
        table.rows[0].setCell(t.id, tv);
    }
    QString result() const
    {
        const std::optional<Decimal> v = TableMath::value(table.rows[0], table.columns[3], table.columns);
        return v ? v->toString() : QStringLiteral("none");
    }
    // A reference into the table's own list, so tests can change the formula that result()
    // computes.
    WorkColumn &formula() { return table.columns[3]; }
};

// One message covers the title, both limits and duplicate ids, so the text alone does not tell
// which rule was broken.
const QString limits = QStringLiteral("Define um título. Cada tabela suporta até 12 colunas e 200 linhas.");
const QString operands = QStringLiteral("Escolhe duas colunas numéricas para o cálculo.");

} // namespace

TEST(TableMath, NumbersInEitherNotationWithoutGroupingOrSigns)
{
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {"12,50", "12.5"},  {"  1000 \n", "1000"}, {"-3", "-3"},        {"+4.25", "4.25"}, {"0,1", "0.1"},
        {"5.", "5"},        {",5", "0.5"},         {"\u00a07\t", "7"},  {"", "none"},      {"   ", "none"},
        {"1.234,56", "none"}, {"1,234.5", "none"}, {"1 234", "none"},   {"1e3", "none"},   {"5%", "none"},
        {"€5", "none"},     {"-", "none"},         {".", "none"},       {"+-1", "none"},   {"1-2", "none"},
        {"2+", "none"},     {"١٢", "none"},        {"１２", "none"},    {"abc", "none"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(numberText(c.in), c.out) << c.in.toStdString();
}

TEST(TableMath, FormulaSumsUnlessExactlyMultiplicar)
{
    Sheet s(QStringLiteral("1,5"), QStringLiteral("2"));
    EXPECT_EQ(s.result(), QStringLiteral("3.5"));
    s.formula().operation = QStringLiteral("Somar");
    EXPECT_EQ(s.result(), QStringLiteral("3.5"));
    s.formula().operation = QStringLiteral("Multiplicar");
    EXPECT_EQ(s.result(), QStringLiteral("3"));
    // The operation is compared exactly, so the lower-case word falls back to the sum: 1.5 + 2 =
    // 3.5, not 3.
    s.formula().operation = QStringLiteral("multiplicar");
    EXPECT_EQ(s.result(), QStringLiteral("3.5"));

    // Both operands the same column: twice the value, or its square.
    s.formula().right = s.a.id;
    // The operation is still the lower-case one, so this is 1.5 + 1.5 = 3. The exact word below
    // gives 1.5 × 1.5 = 2.25.
    EXPECT_EQ(s.result(), QStringLiteral("3"));
    s.formula().operation = QStringLiteral("Multiplicar");
    EXPECT_EQ(s.result(), QStringLiteral("2.25"));
    EXPECT_EQ(TableCells::formulaText(s.table.rows[0], s.formula(), s.table.columns), QStringLiteral("2.25"));
}

TEST(TableMath, FormulaHasNoValueWithoutTwoNumericOperandCells)
{
    // An empty operand is not taken as zero: the result is none, not 2.
    EXPECT_EQ(Sheet(QString(), QStringLiteral("2")).result(), QStringLiteral("none"));
    EXPECT_EQ(Sheet(QStringLiteral("dois"), QStringLiteral("2")).result(), QStringLiteral("none"));

    // The text cell holds "12", which would read as a number. The column's kind decides, so it is
    // refused all the same.
    Sheet textOperand(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("12"));
    textOperand.formula().right = textOperand.t.id;
    EXPECT_EQ(textOperand.result(), QStringLiteral("none"));
    EXPECT_EQ(refusal([&] { TableMath::validate(textOperand.table); }), operands);

    Sheet formulaOperand(QStringLiteral("1"), QStringLiteral("2"));
    // The formula points at itself. A formula column is no valid operand, so the computation ends
    // without a value instead of going round in circles.
    formulaOperand.formula().left = formulaOperand.f.id;
    EXPECT_EQ(formulaOperand.result(), QStringLiteral("none"));
    EXPECT_EQ(refusal([&] { TableMath::validate(formulaOperand.table); }), operands);

    Sheet gone(QStringLiteral("1"), QStringLiteral("2"));
    // An id that no column has and an operand that is not set lead to the same result, shown as a
    // dash.
    gone.formula().left = newId();
    EXPECT_EQ(gone.result(), QStringLiteral("none"));
    gone.formula().left.reset();
    EXPECT_EQ(gone.result(), QStringLiteral("none"));
    EXPECT_EQ(TableCells::formulaText(gone.table.rows[0], gone.formula(), gone.table.columns), QStringLiteral("—"));

    // Beyond the decimal's range: no value, and no total.
    const QString big = QStringLiteral("1") + QString(83, u'0');
    Sheet huge(big, big);
    huge.formula().operation = QStringLiteral("Multiplicar");
    EXPECT_EQ(huge.result(), QStringLiteral("none"));
    // The product of 10^83 with itself is out of range, so the row has no value. The total skips
    // such rows, and a sum over none is 0.
    EXPECT_EQ(TableMath::total(huge.table, huge.formula()), QStringLiteral("0"));
    // Each cell is 9 × 10^164, and two of them add up to 1.8 × 10^165. The dash, where skipped
    // cells would give 0, shows that the sum itself overflowed.
    huge.table.rows[0].setCell(huge.a.id, QStringLiteral("9") + QString(164, u'0'));
    huge.table.rows.append(huge.table.rows[0]);
    huge.table.rows[1].id = newId();
    EXPECT_EQ(TableMath::total(huge.table, huge.table.columns[0]), QStringLiteral("—"));

    // Any other kind reads its own cell as a number.
    Sheet text(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("7"));
    EXPECT_EQ(TableMath::value(text.table.rows[0], text.t, text.table.columns), Decimal::fromInteger(7));
}

TEST(TableMath, ValidateChecksLimitsThenEachColumnInOrder)
{
    Sheet ok(QStringLiteral("1"), QStringLiteral("2,5"), QStringLiteral("qualquer coisa"));
    EXPECT_EQ(refusal([&] { TableMath::validate(ok.table); }), QString());

    // Filled to exactly 12 columns and 200 rows, which must still pass. Each copy below then
    // breaks a single rule.
    WorkTable full(QStringLiteral("Cheia"));
    while (full.columns.size() < 12)
        full.columns.append(WorkColumn(QStringLiteral("C")));
    while (full.rows.size() < 200)
        full.rows.append(WorkRow::newRow());
    EXPECT_EQ(refusal([&] { TableMath::validate(full); }), QString());

    WorkTable wide = full;
    wide.columns.append(WorkColumn(QStringLiteral("C")));
    WorkTable tall = full;
    tall.rows.append(WorkRow::newRow());
    WorkTable untitled = full;
    // White space alone does not count as a title.
    untitled.title = QStringLiteral("  \n");
    WorkTable twinColumns = ok.table;
    // Ids must be unique among columns and among rows. The row appended below is a plain copy and
    // so repeats its id.
    twinColumns.columns[1].id = twinColumns.columns[0].id;
    WorkTable twinRows = ok.table;
    twinRows.rows.append(twinRows.rows[0]);
    for (const WorkTable *t : {&wide, &tall, &untitled, &twinColumns, &twinRows})
        EXPECT_EQ(refusal([&] { TableMath::validate(*t); }), limits);

    // A cell of spaces is not an empty cell.
    Sheet spaces(QStringLiteral("   "), QStringLiteral("2"));
    // The message quotes the title untrimmed, hence the double space before Qtd and the space
    // before the full stop.
    spaces.table.columns[0].title = QStringLiteral(" Qtd ");
    EXPECT_EQ(refusal([&] { TableMath::validate(spaces.table); }),
              QStringLiteral("Número inválido na coluna  Qtd . Usa vírgula ou ponto para as casas decimais, sem separador "
                             "de milhares."));
    // The first column's fault comes before the second column's empty name.
    Sheet order(QStringLiteral("1.234,5"), QString());
    order.table.columns[1].title = QString();
    EXPECT_EQ(refusal([&] { TableMath::validate(order.table); }),
              QStringLiteral("Número inválido na coluna Quantidade. Usa vírgula ou ponto para as casas decimais, sem "
                             "separador de milhares."));
    // An empty number cell is allowed, so clearing it lets the check move on to the second
    // column's missing name.
    order.table.rows[0].setCell(order.a.id, QString());
    EXPECT_EQ(refusal([&] { TableMath::validate(order.table); }), QStringLiteral("Todas as colunas precisam de um nome."));

    // Each problem says where it lies, for the editor to show it there.
    using At = TableMath::Fault::At;
    // Flattens a fault into a tuple that can be compared whole. -1 stands for no fault, and a null
    // id for a column or row the fault does not name.
    const auto where = [](const WorkTable &t) {
        const std::optional<TableMath::Fault> f = TableMath::fault(t);
        return f ? std::tuple(int(f->at), f->column, f->row) : std::tuple(-1, QUuid(), QUuid());
    };
    EXPECT_EQ(where(ok.table), std::tuple(-1, QUuid(), QUuid()));
    EXPECT_EQ(where(untitled), std::tuple(int(At::table), QUuid(), QUuid()));
    EXPECT_EQ(where(order.table), std::tuple(int(At::title), order.b.id, QUuid()));
    EXPECT_EQ(where(spaces.table), std::tuple(int(At::cell), spaces.a.id, spaces.table.rows[0].id));
    Sheet noOperand(QStringLiteral("1"), QStringLiteral("2"));
    noOperand.formula().right.reset();
    // The fault names the formula column that lacks the operand, and no row, since the problem
    // holds for every row.
    EXPECT_EQ(where(noOperand.table), std::tuple(int(At::operands), noOperand.f.id, QUuid()));

    // An empty table, and the totals of its numeric columns.
    WorkTable empty(QStringLiteral("Vazia"));
    empty.rows.clear();
    EXPECT_EQ(refusal([&] { TableMath::validate(empty); }), QString());
    // With no rows, a money column still adds up to 0, while a text column has no total at all.
    EXPECT_EQ(TableMath::total(empty, empty.columns[2]), QStringLiteral("0"));
    EXPECT_EQ(TableMath::total(empty, empty.columns[0]), QStringLiteral("—"));
    empty.columns.clear();
    EXPECT_EQ(refusal([&] { TableMath::validate(empty); }), QString());
}

TEST(TableCells, DatesAreReadStrictlyAndWrittenInUtcWholeSeconds)
{
    const Instant at = Instant::fromDateTime(QDateTime(QDate(2025, 3, 5), QTime(14, 30), Qt::UTC));
    // The 0.75 seconds are cut off, not rounded up to 14:30:01.
    EXPECT_EQ(TableCells::dateText(at.addSeconds(0.75)), QStringLiteral("2025-03-05T14:30:00Z"));
    EXPECT_EQ(TableCells::parseDate(QStringLiteral("2025-03-05T14:30:00Z")), at);
    // Offsets are converted to UTC: 15:30 less one hour, and 13:00 plus an hour and a half below,
    // are both 14:30.
    EXPECT_EQ(TableCells::parseDate(QStringLiteral("2025-03-05T15:30:00+01:00")), at);
    EXPECT_EQ(TableCells::parseDate(QStringLiteral("2025-03-05T13:00:00-01:30")), at);
    // Each text breaks one part of the format: no time, no zone, a missing T, a day or hour that
    // does not exist, an offset without its colon, outer space. Fractions are refused as well, so
    // dateText has to drop them for its output to be read back.
    for (const char *bad : {"2025-12-31", "31/12/2025", "2025-03-05T14:30:00.000Z", "2025-03-05T14:30:00", "2025-03-05 14:30:00Z",
                            "2025-02-30T10:00:00Z", "2025-03-05T24:00:00Z", "2025-03-05T14:30:60Z", "2025-3-05T14:30:00Z",
                            "2025-03-05t14:30:00z", "2025-03-05T14:30:00+0100", "", " 2025-03-05T14:30:00Z"})
        EXPECT_FALSE(TableCells::parseDate(QString::fromLatin1(bad))) << bad;
}
