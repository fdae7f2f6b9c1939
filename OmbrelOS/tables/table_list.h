#pragma once
// The tables of a space as the tables screen shows and changes them: only
// the `archived` flag ever changes here.
#include "tables/table.h"

struct WorkspaceData;

namespace TableList {
// The tables whose `archived` equals `archive`, in stored order.
QList<WorkTable> listed(const WorkspaceData &data, bool archive);
// "<n> linhas · <m> colunas", always in the plural.
QString counts(const WorkTable &table);
// Inverts the flag of the first table with the id; nothing when none.
void toggleArchived(WorkspaceData &data, const QUuid &id);
// Archives the first table with the id; nothing when none.
void archive(WorkspaceData &data, const QUuid &id);
} // namespace TableList
