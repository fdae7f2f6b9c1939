#pragma once
// The table editor's working copy: every edit of title, columns, rows and
// cells lands here, never in the world, until it is saved whole with one
// commit (TableDrafts::save). Structural edits (adding a row or a column,
// removing a row, changing a column's kind) can be undone, the last 20 of
// them; the filter only hides rows and the totals cover every row.
#include "tables/table.h"
#include "tables/table_math.h"

#include <QList>
#include <QString>
#include <optional>

struct World;
struct Bot;
struct WorkspaceData;

class TableDraft {
public:
    static constexpr int maxSnapshots = 20;

    // `table` as handed in (a new table or a stored one); `spaceID` is the
    // space the draft is stored into, none for no target.
    explicit TableDraft(WorkTable table, std::optional<QUuid> spaceID = std::nullopt);

    const WorkTable &table() const { return m_table; }
    const WorkTable &value() const { return m_value; }
    const std::optional<QUuid> &spaceID() const { return m_spaceID; }

    // ---- Structure (each takes a snapshot first) ----
    bool canAddRow() const;
    bool canAddColumn() const;
    bool canUndo() const { return !m_snapshots.isEmpty(); }
    int snapshotCount() const { return int(m_snapshots.size()); }
    void snapshot();
    void addRow();
    // "Coluna <n>" of kind text, n the number of columns after the addition.
    void addColumn();
    void removeRow(const QUuid &rowID);
    void setKind(const QUuid &columnID, ColumnKind kind);
    // Brings back the draft as it stood before the last structural edit,
    // later edits of any kind included.
    void undo();

    // ---- Edits without a snapshot ----
    void setTitle(const QString &title);
    QString columnTitle(const QUuid &columnID) const; // empty when gone
    void setColumnTitle(const QUuid &columnID, const QString &title);
    void setOperation(const QUuid &columnID, const QString &operation);
    // `value` is an operand picker's value: a column id's text, or the
    // empty text to clear the operand.
    void setOperand(const QUuid &columnID, bool left, const QString &value);
    // A cell's text in the draft: empty when never written or when the row
    // is gone. Writing to a row that is gone changes nothing.
    QString cell(const QUuid &rowID, const QUuid &columnID) const;
    void setCell(const QUuid &rowID, const QUuid &columnID, const QString &text);

    // ---- Filter and totals ----
    const QString &query() const { return m_query; }
    void setQuery(const QString &query) { m_query = query; }
    bool shows(const WorkRow &row) const;
    // Indexes into value().rows of the rows the filter shows, in order.
    QList<int> shownRows() const;
    QString total(const WorkColumn &column) const;

    // ---- The space the draft works on ----
    // Its records: those of the target space, or the active space's.
    WorkspaceData data(const World &world) const;
    // Its agents; none without a target space.
    QList<Bot> agents(const World &world) const;

    // ---- Saving ----
    // Checks the draft as a whole; one that fails leaves its message in
    // error() and where it lies in fault() (an empty error() and no fault
    // otherwise).
    bool validate();
    const QString &error() const { return m_error; }
    const std::optional<TableMath::Fault> &fault() const { return m_fault; }
    // Whether the draft differs from the table as handed in, so that
    // dropping it would lose work.
    bool changed() const;
    // Puts the draft into the target space of `world`, in place of a stored
    // table of the same id or after the others. Throws as
    // World::editWorkspace does; needs a target space.
    void storeInto(World &world) const;

private:
    WorkColumn *column(const QUuid &id);

    WorkTable m_table;
    std::optional<QUuid> m_spaceID;
    WorkTable m_value;
    QList<WorkTable> m_snapshots;
    QString m_query;
    QString m_error;
    std::optional<TableMath::Fault> m_fault;
};
