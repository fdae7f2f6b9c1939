#pragma once
// The arithmetic of user tables: cells read as decimal numbers in either
// notation, calculated columns, and the check a table passes before it is
// stored. Nothing is cached: every value is computed when asked for.
#include "core/decimal.h"
#include "tables/table.h"

namespace TableMath {

// The decimal value of a cell's text, or nothing. A comma or a point marks
// the decimals; thousands separators, exponents, currency signs and inner
// blanks are refused.
std::optional<Decimal> number(const QString &text);

// The value of `row`'s cell in `column`. A `formula` column sums (or, with
// the operation "Multiplicar", multiplies) its two operand cells, each read
// from its own text; an operand that is not a number or money column of
// `columns`, or a cell without a number, gives nothing.
std::optional<Decimal> value(const WorkRow &row, const WorkColumn &column, const QList<WorkColumn> &columns);

// The first problem that keeps a table from being stored, and where it
// lies, so that the editor can show it beside the field at fault.
struct Fault {
    enum class At {
        table,    // its title, or its size: more columns or rows than allowed
        title,    // a column without a name
        operands, // a calculated column without two numeric operands
        cell,     // a number or amount that does not read as one
    };
    At at = At::table;
    QString message;
    QUuid column; // the column at fault (title, operands, cell)
    QUuid row;    // the row at fault (cell)
};
// None when the table may be stored. The table is not changed.
std::optional<Fault> fault(const WorkTable &table);

// Returns when the table may be stored; throws WorkspaceError with the
// message of the first problem otherwise. The table is not changed.
void validate(const WorkTable &table);

// The sum of the column's values over every row (rows without a value are
// skipped), as plain decimal text; "—" for a column that is not a number,
// money or formula column.
QString total(const WorkTable &table, const WorkColumn &column);

inline constexpr int maxColumns = 12;
inline constexpr int maxRows = 200;

} // namespace TableMath
