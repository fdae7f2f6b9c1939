#pragma once
// Project templates: a reusable copy of a project's open tasks, and new
// projects made from it with their deadlines moved to a chosen date.
#include "world/workspace.h"

#include <QSet>

namespace Templates {
// `at`: the anchor when no task of the project is due.
void saveTemplate(WorkspaceData &space, const WorkProject &project, Instant at);
void instantiate(WorkspaceData &space, const ProjectTemplate &templ, const QString &title,
                 const std::optional<QUuid> &clientID, Instant start, const QUuid &spaceID,
                 const QSet<QUuid> &activeAgents);
} // namespace Templates
