#pragma once
// What must hold before an agent's AI run starts, checked against the world
// as it stands when the user presses the button.
#include "agents/bot.h"
#include "core/instant.h"

#include <QUuid>

struct World;
struct WorkTask;
struct WorkspaceData;

namespace RunChecks {

// The runs started on the local day of `day`, in every space of the campus.
int startedOn(const World &world, Instant day);

// The reviewed copy still describes the stored task, on every field the
// context and its checks read: otherwise the user would pay for a request
// about a task they did not see (or one that has since become blocked).
bool sameForRun(const WorkTask &stored, const WorkTask &reviewed);

// The agent a run of `task` (the copy the user reviewed) in `space` goes to:
// the task is still stored there, open and as reviewed; fewer than
// `dailyLimit` runs started today (`now`); and the task is assigned to an
// agent of the space. Otherwise throws WorkspaceError with the first
// refusal, in that order.
Bot agentFor(const World &world, const QUuid &space, const WorkTask &task, Instant now, int dailyLimit);
// Throws WorkspaceError when a run of the task is under way or waiting for
// review in `data`.
void checkNoOpenRun(const WorkspaceData &data, const QUuid &taskID);

} // namespace RunChecks
