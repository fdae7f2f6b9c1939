#pragma once
// What the campus screen shows of each space and the changes it commits:
// creating a space, changing a symbol and bringing back an archived space.
// Archiving itself is Campus::archiveSpace.
#include "world/world.h"

namespace CampusScreen {

// The file name proposed for an exported copy of the campus.
QString exportFileName();

// The plan's size and furnishing in one line: "10 × 8 · 6 objetos".
QString planSummary(const Studio &plan);

// Whether one of the space's agent runs is still running; such a space
// cannot be removed yet.
bool isWorking(const World &world, const QUuid &spaceID);

// Whether the screen offers "Remover" for a space: never for the personal
// office (an absent flag is not the personal office).
bool removable(const CampusSpace &space);

// A name the create form accepts: something besides blanks and line breaks.
bool acceptsName(const QString &typed);

// The new space of the create form: the starter plan under the trimmed
// name, with the purpose and symbol as given, never the personal office
// (whatever its symbol).
CampusSpace newSpace(const QString &typedName, const QString &purpose, const QString &symbol);

// Appends `space` to the campus. Throws WorkspaceError when the world has no
// list of spaces, so the creation is never reported done when it is not.
void addSpace(World &world, const CampusSpace &space);

// Sets the symbol of the first space with the id; an id that is no longer
// in the campus changes nothing. The personal flag is stored, not derived,
// so it stays as it was.
void setSymbol(World &world, const QUuid &spaceID, const QString &symbol);

// Moves an archived space, as it was archived, to the end of the campus:
// every archive entry with the id goes, one entry comes in. Throws
// WorkspaceError and changes nothing when the archive no longer holds it
// or the world has no list of spaces, so a space is never lost on the way.
void recover(World &world, const QUuid &spaceID);

} // namespace CampusScreen
