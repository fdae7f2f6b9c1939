#pragma once
// The minute check of the main window: the agents' local functions run at
// most once a day, and the world is saved only when one of them is due
// (the tick itself: app/services/due_check.h).
#include "core/instant.h"

struct World;

namespace DueCheck {
// True when an agent of the active space that is not suspended has a local
// function other than none and the active space holds no report of that
// agent and function dated on the local day of `now`. Agents of other
// spaces never count.
bool due(const World &world, Instant now);
} // namespace DueCheck
