#pragma once
// Saving a task, project or client into a space, with the checks that keep
// every link of a task inside its space and free of cycles; and the owner
// texts a task shows.
#include "world/world.h"

namespace Saving {
void saveTask(World &world, const WorkTask &task, const QUuid &spaceID);
void saveProject(World &world, const WorkProject &project, const QUuid &spaceID);
void saveClient(World &world, const WorkClient &client, const QUuid &spaceID);

// The stored owner name of a task given to `agent`, to the reception, kept
// with its older owner (`legacy`) or, with none of these, to the user.
QString taskOwner(const Bot *agent, bool reception, const std::optional<QString> &legacy);
QString ownerLabel(const World &world, const WorkTask &task);
std::optional<QString> assignmentLabel(const World &world, const WorkTask &task);
} // namespace Saving
