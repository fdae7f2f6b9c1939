#include "world/workspace.h"
#include "core/json_impl.h"

JSON_RECORD_IMPL(WorkspaceData)
