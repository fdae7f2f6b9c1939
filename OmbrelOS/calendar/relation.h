#pragma once
// The records of a space an event of the calendars is tied to.
#include "calendar/calendar_link.h"
#include "world/workspace.h"

namespace CalendarLinks {
// Checks a choice of task, project and client against the space's records
// and completes it (the task decides the project, the project the client).
// Throws WorkspaceError when a chosen record is gone.
CalendarLink relation(const WorkspaceData &space, const std::optional<QUuid> &project,
                      const std::optional<QUuid> &client, const std::optional<QUuid> &task);
// The choice in one line: client · project · task, as far as they exist.
QString relationLabel(const WorkspaceData &space, const std::optional<QUuid> &project,
                      const std::optional<QUuid> &client, const std::optional<QUuid> &task);
} // namespace CalendarLinks
