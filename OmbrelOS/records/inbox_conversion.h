#pragma once
// Turning an inbox request into a task of the same space.
#include "world/workspace.h"

namespace Inbox {
void convertInbox(WorkspaceData &space, const QUuid &inboxID);
} // namespace Inbox
