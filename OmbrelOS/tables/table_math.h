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
