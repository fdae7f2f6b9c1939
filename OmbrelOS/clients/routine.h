#pragma once
// A client's monthly content routine as the dossier handles it: storing the
// routine with its agent and creating the planning of a chosen month now.
#include "world/world.h"

namespace ClientRoutine {

// "Eu" (the empty value, the user) and then every agent of the active space
// that is not suspended: (name, id text) in stored order.
QList<std::pair<QString, QString>> agentOptions(const World &world);

// Stores the client's routine in the space (the first one of the client, or
// a new one) with the agent `agent` spells (empty or not an id: the user),
// enabled, and creates the planning of the month that contains `month`
// unless it exists. With `keep` false the routine ends disabled. Projects
// of the space without a space id get this one. Throws, changing nothing,
// when the space is gone, the agent named is not one of the space's, or
// the client is not an active client of the space.
void generate(World &world, const QUuid &spaceID, const QUuid &clientID, Instant month, const QString &agent,
              bool keep);

// Sets `enabled` of the first routine with the id; nothing when none has it.
void setEnabled(WorkspaceData &space, const QUuid &routineID, bool enabled);

} // namespace ClientRoutine
