#pragma once
// Records that tests of several folders build alike, and readable output
// for the grid's cells.
#include "agents/run.h"
#include "office/grid.h"
#include "core/identity.h"
#include "agents/bot.h"

#include <ostream>

namespace fixture {

inline Bot agent(const QString &name, bool suspended = false)
{
    Bot b(name, QStringLiteral("Apoio"), QStringLiteral("Direção"), QStringLiteral("Azul"), QStringLiteral("Rever"));
    if (suspended)
        b.suspended = true;
    return b;
}

// A run in `state`, for the task `taskID` (another task unless given).
inline AgentRun run(RunState state, const QUuid &taskID = newId())
{
    AgentRun r(taskID, newId(), QStringLiteral("modelo"), Instant{0});
    r.state = state;
    return r;
}

} // namespace fixture

inline void PrintTo(const GridCell &c, std::ostream *os) { *os << '(' << c.x << ", " << c.y << ')'; }
