#pragma once
// Desks and looks of the active space.
#include "world/world.h"

namespace Workstations {
Appearance appearance(const World &world, const QString &name);
QUuid addWorkstation(World &world, const std::optional<QString> &name);
} // namespace Workstations
