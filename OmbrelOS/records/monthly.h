#pragma once
// Monthly routines: the month's planning tasks of a routine.
#include "world/workspace.h"

namespace Monthly {
// The month of `month` in the local calendar.
void generateMonthly(WorkspaceData &space, const MonthlyRoutine &routine, Instant month);
} // namespace Monthly
