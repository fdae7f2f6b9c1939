#pragma once
// Looking up the clients of a space.
#include "world/workspace.h"

namespace Clients {
// The space's clients (empty when absent, unfiltered).
QList<WorkClient> customerList(const WorkspaceData &space);
// The first client with the id, archived or not; null when none.
const WorkClient *firstClient(const WorkspaceData &space, const QUuid &id);
// The first client with the id that is not archived; null when none.
const WorkClient *activeClient(const WorkspaceData &space, const QUuid &id);
} // namespace Clients
