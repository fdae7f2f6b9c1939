#pragma once
// The command centre's sections as entries of the screen table: all
// fourteen, in sidebar order, with today's briefing built; the others show
// a placeholder until their screen is registered (ScreenRegistry::setSection).
#include "ui/screens.h"

namespace DashboardSections {
void registerAll(ScreenRegistry &registry);
} // namespace DashboardSections
