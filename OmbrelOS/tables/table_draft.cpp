/*
 * Keeps the edited table beside the one handed in, so edits can be undone, compared and finally
 * stored whole. Structural edits copy the whole working table onto a bounded stack first, and undo
 * puts the latest copy back. Text edits go straight into the working table. Validation records its
 * outcome for the editor, while storing does not validate by itself, so validate() has to come
 * first.
 */
#include "tables/table_draft.h"

#include "core/error.h"
#include "core/identity.h"
#include "core/json_impl.h"
#include "core/text.h"
#include "records/reference.h"
#include "tables/table_math.h"
#include "world/world.h"

// m_value is copied from m_table, not from the moved-out parameter; this relies on m_table being
// declared before it.
TableDraft::TableDraft(WorkTable table, std::optional<QUuid> spaceID)
    : m_table(std::move(table)), m_spaceID(spaceID), m_value(m_table)
{
}

bool TableDraft::canAddRow() const { return m_value.rows.size() < TableMath::maxRows; }
bool TableDraft::canAddColumn() const { return m_value.columns.size() < TableMath::maxColumns; }

void TableDraft::snapshot()
{
    m_snapshots.append(m_value);
    // The oldest copy goes first: a 21st snapshot drops the first, leaving 20 steps.
    while (m_snapshots.size() > maxSnapshots)
        m_snapshots.removeFirst();
}

void TableDraft::addRow()
{
    if (!canAddRow())
        return;
    // Taken only after the limit check, so a refused addition leaves no empty undo step.
    snapshot();
    m_value.rows.append(WorkRow::newRow());
}

void TableDraft::addColumn()
{
    if (!canAddColumn())
        return;
    snapshot();
    // The size is read before the append, so a table of three columns gets "Coluna 4".
    m_value.columns.append(WorkColumn(QStringLiteral("Coluna ") + QString::number(m_value.columns.size() + 1)));
}

void TableDraft::removeRow(const QUuid &rowID)
{
    snapshot();
    m_value.rows.removeIf([&](const WorkRow &r) { return r.id == rowID; });
}

void TableDraft::setKind(const QUuid &columnID, ColumnKind kind)
{
    snapshot();
    // Only the kind changes. Cell texts, operation and operands stay, so switching back finds them
    // again.
    if (WorkColumn *c = column(columnID))
        c->kind = kind;
}

void TableDraft::undo()
{
    if (m_snapshots.isEmpty())
        return;
    // The copy leaves the stack, so there is no redo. The filter is not part of it and stays as
    // set.
    m_value = m_snapshots.takeLast();
}

void TableDraft::setTitle(const QString &title) { m_value.title = title; }

// The pointer leads into m_value.columns, so use it before that list is changed or replaced.
WorkColumn *TableDraft::column(const QUuid &id)
{
    for (WorkColumn &c : m_value.columns)
        if (c.id == id)
            return &c;
    return nullptr;
}

QString TableDraft::columnTitle(const QUuid &columnID) const
{
    for (const WorkColumn &c : m_value.columns)
        if (c.id == columnID)
            return c.title;
    return {};
}

void TableDraft::setColumnTitle(const QUuid &columnID, const QString &title)
{
    if (WorkColumn *c = column(columnID))
        c->title = title;
}

void TableDraft::setOperation(const QUuid &columnID, const QString &operation)
{
    if (WorkColumn *c = column(columnID))
        c->operation = operation;
}

void TableDraft::setOperand(const QUuid &columnID, bool left, const QString &value)
{
    if (WorkColumn *c = column(columnID))
        (left ? c->left : c->right) = parseUuid(value);
}

QString TableDraft::cell(const QUuid &rowID, const QUuid &columnID) const
{
    for (const WorkRow &r : m_value.rows)
        if (r.id == rowID)
            return r.cell(columnID);
    return {};
}

void TableDraft::setCell(const QUuid &rowID, const QUuid &columnID, const QString &text)
{
    for (WorkRow &r : m_value.rows)
        if (r.id == rowID) {
            r.setCell(columnID, text);
            return;
        }
}

bool TableDraft::shows(const WorkRow &row) const
{
    if (m_query.isEmpty())
        return true;
    // The stored texts are searched, not what the cell displays: an agent picked from the list is
    // matched by its id, not its name.
    for (const QString &text : row.values)
        if (Text::containsFolded(text, m_query))
            return true;
    return false;
}

QList<int> TableDraft::shownRows() const
{
    QList<int> out;
    out.reserve(m_value.rows.size());
    // These are positions, not ids, so they must be worked out again after rows are added, removed
    // or restored by undo.
    for (int i = 0; i < m_value.rows.size(); ++i)
        if (shows(m_value.rows.at(i)))
            out.append(i);
    return out;
}

QString TableDraft::total(const WorkColumn &column) const { return TableMath::total(m_value, column); }

WorkspaceData TableDraft::data(const World &world) const
{
    return m_spaceID ? world.data(*m_spaceID) : world.workspace();
}

QList<Bot> TableDraft::agents(const World &world) const
{
    return m_spaceID ? world.agents(*m_spaceID) : QList<Bot>();
}

bool TableDraft::validate()
{
    // Both results are overwritten on each call, so a draft that passes clears the earlier
    // message.
    m_fault = TableMath::fault(m_value);
    m_error = m_fault ? m_fault->message : QString();
    return !m_fault;
}

// Comparing the encoded forms makes this a test of content: an edit typed and then reverted does
// not count as a change.
bool TableDraft::changed() const { return json::encode(m_value) != json::encode(m_table); }

void TableDraft::storeInto(World &world) const
{
    world.editWorkspace(*m_spaceID, [this](WorkspaceData &d) {
        // A space that has no table list yet starts from an empty one.
        QList<WorkTable> tables = d.tables.value_or(QList<WorkTable>());
        upsert(tables, m_value);
        d.tables = tables;
    });
}
