/*
 * Filters a workspace's tables by their archived flag, words their size and changes that flag.
 * Both changes share one lookup by id that points into the stored list, so they edit the workspace
 * itself, while the listing returns copies.
 */
#include "tables/table_list.h"

#include "world/workspace.h"

namespace TableList {

namespace {
// The pointer reaches into the list held by `data` and holds until that list changes.
WorkTable *first(WorkspaceData &data, const QUuid &id)
{
    if (!data.tables)
        return nullptr;
    for (WorkTable &t : *data.tables)
        if (t.id == id)
            return &t;
    return nullptr;
}
} // namespace

QList<WorkTable> listed(const WorkspaceData &data, bool archive)
{
    QList<WorkTable> out;
    const QList<WorkTable> tables = data.tables.value_or(QList<WorkTable>());
    for (const WorkTable &t : tables)
        if (t.archived == archive)
            out.append(t);
    return out;
}

QString counts(const WorkTable &table)
{
    return QStringLiteral("%1 linhas · %2 colunas").arg(table.rows.size()).arg(table.columns.size());
}

void toggleArchived(WorkspaceData &data, const QUuid &id)
{
    if (WorkTable *t = first(data, id))
        t->archived = !t->archived;
}

void archive(WorkspaceData &data, const QUuid &id)
{
    if (WorkTable *t = first(data, id))
        t->archived = true;
}

} // namespace TableList
