#pragma once
// The standard office: an 18 x 13 plan with six rooms joined by a corridor,
// a door into every room, desks for the user, the Architect, Human
// Resources and the marketing agent, and that agent itself. Laid out once
// in a world that never had it; the plan it replaces is kept as a backup.
struct World;

namespace OfficeLayout {
// Does nothing when the world has an office version (any value). Otherwise
// keeps the current plan in `layoutBackup`, installs the standard plan and
// its four workstations (dropping every other assignment), adds the agent
// "Marketing" unless one of that name exists, renames the room, sets the
// office version to 1 and logs one decision line. Never throws.
void install(World &world);
} // namespace OfficeLayout
