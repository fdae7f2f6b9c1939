/*
 * Reads cell text as decimals and builds the rest on that one reading: a row's value in a plain or
 * calculated column, a column's total, and the search for a table's first problem. Calculated
 * columns find their operands by id and read those cells as text, so one calculation does not run
 * another. `validate` turns the problem found into an exception.
 */
#include "tables/table_math.h"

#include "core/error.h"

#include <QSet>

namespace TableMath {

namespace {

// No id, an unknown id and a column of a non-numeric kind all end in null, which `value` turns
// into no value and `fault` into an operands problem.
const WorkColumn *operand(const std::optional<QUuid> &id, const QList<WorkColumn> &columns)
{
    if (!id)
        return nullptr;
    for (const WorkColumn &c : columns)
        if (c.id == *id && ColumnKinds::numeric(c.kind))
            return &c;
    return nullptr;
}

bool allowedCharacter(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+';
}

// What a whole-text reading as a double admits once only digits, signs and
// points are left: one optional sign, then digits with at most one point
// and at least one digit.
bool readsAsNumber(const QString &s)
{
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    // With "-.5" the sign is skipped, the point passes and the 5 sets the flag; "-." ends without
    // a digit, and "1-2" stops at the sign after the 1.
    bool digit = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= u'0' && s[i] <= u'9')
            digit = true;
        else if (s[i] != u'.')
            return false;
    }
    return digit;
}

} // namespace

std::optional<Decimal> number(const QString &text)
{
    QString s = text.trimmed();
    // Once commas are points, "1.234,56" holds two points and is refused, while "1,5" goes on as
    // "1.5".
    s.replace(u',', u'.');
    if (s.isEmpty() || s.count(u'.') > 1)
        return std::nullopt;
    for (const QChar c : std::as_const(s))
        if (!allowedCharacter(c))
            return std::nullopt;
    if (!readsAsNumber(s))
        return std::nullopt;
    std::optional<Decimal> d = Decimal::parse(s);
    if (d && d->isNaN())
        return std::nullopt;
    return d;
}

std::optional<Decimal> value(const WorkRow &row, const WorkColumn &column, const QList<WorkColumn> &columns)
{
    if (column.kind != ColumnKind::formula)
        return number(row.cell(column.id));
    const WorkColumn *left = operand(column.left, columns);
    if (!left)
        return std::nullopt;
    const WorkColumn *right = operand(column.right, columns);
    if (!right)
        return std::nullopt;
    const std::optional<Decimal> a = number(row.cell(left->id));
    if (!a)
        return std::nullopt;
    const std::optional<Decimal> b = number(row.cell(right->id));
    if (!b)
        return std::nullopt;
    // Anything but the exact text "Multiplicar" adds: 3 and 4 give 12 with it and 7 without.
    const Decimal result = column.operation == QStringLiteral("Multiplicar") ? *a * *b : *a + *b;
    // Beyond the decimal's range there is no value to show or to add up.
    if (result.isNaN())
        return std::nullopt;
    return result;
}

std::optional<Fault> fault(const WorkTable &table)
{
    const QString limits = QStringLiteral("Define um título. Cada tabela suporta até 12 colunas e 200 linhas.");
    if (table.title.trimmed().isEmpty() || table.columns.size() > maxColumns || table.rows.size() > maxRows)
        return Fault{Fault::At::table, limits, {}, {}};
    // The sets drop duplicates, so three columns with two distinct ids leave 2 against 3 and the
    // table is refused: operands and cells are looked up by id.
    QSet<QUuid> columnIds, rowIds;
    for (const WorkColumn &c : table.columns)
        columnIds.insert(c.id);
    if (columnIds.size() != table.columns.size())
        return Fault{Fault::At::table, limits, {}, {}};
    for (const WorkRow &r : table.rows)
        rowIds.insert(r.id);
    if (rowIds.size() != table.rows.size())
        return Fault{Fault::At::table, limits, {}, {}};

    // Within a column its name comes first, then its operands, then its cells, so a fault in an
    // earlier column wins over one in an earlier row.
    for (const WorkColumn &c : table.columns) {
        if (c.title.trimmed().isEmpty())
            return Fault{Fault::At::title, QStringLiteral("Todas as colunas precisam de um nome."), c.id, {}};
        if (c.kind == ColumnKind::formula && (!operand(c.left, table.columns) || !operand(c.right, table.columns)))
            return Fault{Fault::At::operands, QStringLiteral("Escolhe duas colunas numéricas para o cálculo."), c.id, {}};
        if (ColumnKinds::numeric(c.kind))
            for (const WorkRow &r : table.rows) {
                const QString text = r.cell(c.id);
                // An empty cell passes, but one of blanks alone does not, since `number` trims it
                // to nothing.
                if (!text.isEmpty() && !number(text))
                    return Fault{Fault::At::cell,
                                 QStringLiteral("Número inválido na coluna ") + c.title +
                                     QStringLiteral(". Usa vírgula ou ponto para as casas decimais, sem separador "
                                                    "de milhares."),
                                 c.id, r.id};
            }
    }
    return std::nullopt;
}

void validate(const WorkTable &table)
{
    if (const std::optional<Fault> f = fault(table))
        throw WorkspaceError(f->message);
}

QString total(const WorkTable &table, const WorkColumn &column)
{
    if (!ColumnKinds::numeric(column.kind) && column.kind != ColumnKind::formula)
        return QStringLiteral("—");
    Decimal sum;
    for (const WorkRow &r : table.rows)
        if (const std::optional<Decimal> v = value(r, column, table.columns))
            sum += *v;
    // A sum that ended as NaN shows the same dash as a column that cannot be added up.
    return sum.isNaN() ? QStringLiteral("—") : sum.toString();
}

} // namespace TableMath
