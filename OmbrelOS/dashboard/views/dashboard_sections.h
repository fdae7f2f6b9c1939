#pragma once
// The command centre's sections as entries of the screen table: all
// fourteen, in sidebar order, with the dashboard's own screens built (today's
// briefing, projects, team, tasks, approvals, inbox); the others show a
// placeholder until their subsystem registers its screen
// (ScreenEntries::setSection).
#include "ui/screens.h"

namespace DashboardSections {
void registerAll(ScreenEntries &registry);
} // namespace DashboardSections
