#pragma once
#include "core/json_fwd.h"

// The kinds of a table column; `number` and `money` are the numeric kinds,
// the only ones a `formula` column may take as operands.
enum class ColumnKind { text, number, money, date, flag, status, agent, client, project, formula };

namespace ColumnKinds {
QString label(ColumnKind k);                          // stored and shown
std::optional<ColumnKind> from(const QString &label); // canonical equivalence
QList<ColumnKind> all();
bool numeric(ColumnKind k);
} // namespace ColumnKinds

struct WorkColumn {
    QUuid id; // also the key of the column's cells in every row
    QString title;
    ColumnKind kind = ColumnKind::text;
    // Read only by a `formula` column: "Multiplicar" multiplies the
    // operands, absence or any other text sums them.
    std::optional<QString> operation;
    std::optional<QUuid> left;
    std::optional<QUuid> right;

    WorkColumn() = default; // blank, for reading
    explicit WorkColumn(QString title, ColumnKind kind = ColumnKind::text);

    template <class F>
    static void fields(F &&f)
    {
        f("id", &WorkColumn::id);
        f("title", &WorkColumn::title);
        f("kind", &WorkColumn::kind);
        f("operation", &WorkColumn::operation);
        f("left", &WorkColumn::left);
        f("right", &WorkColumn::right);
    }
};

struct WorkRow {
    QUuid id;
    // Cells keyed by the column id's upper-case text, matched as text; keys
    // naming no column are kept as they are.
    QMap<QString, QString> values;

    WorkRow() = default; // blank, for reading
    static WorkRow newRow(QMap<QString, QString> values = {}); // a new id

    // The cell of `column`; a missing key is the empty text.
    QString cell(const QUuid &column) const;
    void setCell(const QUuid &column, const QString &text);

    template <class F>
    static void fields(F &&f)
    {
        f("id", &WorkRow::id);
        f("values", &WorkRow::values);
    }
};

struct WorkTable {
    QUuid id;
    QString title;
    QList<WorkColumn> columns;
    QList<WorkRow> rows;
    bool archived = false;

    WorkTable() = default; // blank, for reading
    // A new table with the columns "Nome", "Estado" and "Valor" and one
    // empty row, all with fresh ids.
    explicit WorkTable(QString title);
    RECORD_MEMBERS(WorkTable)

    template <class F>
    static void fields(F &&f)
    {
        f("id", &WorkTable::id);
        f("title", &WorkTable::title);
        f("columns", &WorkTable::columns);
        f("rows", &WorkTable::rows);
        f("archived", &WorkTable::archived);
    }
};

namespace json {
void write(Writer &w, ColumnKind v);
void read(Value &v, ColumnKind &out, Context &c);
} // namespace json
JSON_RECORD(WorkColumn)
JSON_RECORD(WorkRow)
JSON_RECORD(WorkTable)
