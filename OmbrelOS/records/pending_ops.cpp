/*
 * Defines two WorkspaceData members with empty bodies; calling them changes nothing.
 */
#include "records/workspace.h"
void WorkspaceData::generateMonthly(const MonthlyRoutine &, Instant) {}
void WorkspaceData::executeLocal(const Bot &, Instant, bool) {}
