/*
 * Keeps WorkspaceData's constructor and macro-made members beside the finance include.
 */
#include "world/workspace.h"

#include "finance/finance.h"
#include "core/json_impl.h"

JSON_RECORD_IMPL(WorkspaceData)

WorkspaceData::WorkspaceData() = default;
RECORD_MEMBERS_IMPL(WorkspaceData)
