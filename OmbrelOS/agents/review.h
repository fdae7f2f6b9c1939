#pragma once
// The user's decision on a proposal waiting in review: approval delivers it
// (run and task done, the text kept as a note of the space), rejection drops
// it (run cancelled, task back to "Em curso"). Runs inside the caller's
// commit; when it throws, the records are as they were.
#include "world/workspace.h"

void reviewRun(WorkspaceData &data, const QUuid &runID, bool approve);
