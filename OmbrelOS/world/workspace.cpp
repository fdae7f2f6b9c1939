#include "world/workspace.h"

#include "finance/finance.h"
#include "core/json_impl.h"

JSON_RECORD_IMPL(WorkspaceData)

WorkspaceData::WorkspaceData() = default;
WorkspaceData::WorkspaceData(const WorkspaceData &) = default;
WorkspaceData::WorkspaceData(WorkspaceData &&) noexcept = default;
WorkspaceData &WorkspaceData::operator=(const WorkspaceData &) = default;
WorkspaceData &WorkspaceData::operator=(WorkspaceData &&) noexcept = default;
WorkspaceData::~WorkspaceData() = default;
