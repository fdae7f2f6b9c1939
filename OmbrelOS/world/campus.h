#pragma once
// The campus of spaces: keeping the active space's entry in step with the
// top-level fields, the one-time migrations of older worlds, new spaces,
// the checks on a restored copy and archiving.
#include "world/world.h"

namespace Campus {
// Copies the active-space fields into the active space's entry. Agents,
// departments, decisions and records follow only once the world is split
// per space (`scopeVersion`). Does nothing without spaces or an active entry.
void capture(World &w);
// Captures the outgoing space, then loads the entry with `id` into the
// active-space fields. An id that names no entry changes nothing further.
void activate(const QUuid &id, World &w);

// A ready-to-use space: a 10 x 8 plan with a desk for "Tu", a chair, a plant
// and a lamp, then the extras in a row at y = 5 from x = 6.
CampusSpace starter(const QString &name, const QString &purpose, const QString &symbol,
                    const QString &floor = QStringLiteral("Areia"),
                    const QList<Furnishing> &extras = {Furnishing::shelf, Furnishing::plant});

// Turns the single office of a world from before the campus into the first
// of five spaces. Only while `spaces` is absent.
void install(World &w);
// Gives every space its own agents, departments, decisions and records and
// marks the world as split. Only while `scopeVersion` is absent and
// `spaces` present.
void scope(World &w);

// Checks a restored copy: every plan drawable (5 to 24 cells each way,
// everything inside it) and space ids unique with the active one present.
// Throws WorkspaceError "A cópia contém uma planta ou identificação de
// espaço inválida.".
void validate(const World &w);
// Whether one of the space's agent runs is still running.
bool isWorking(const World &w, const QUuid &spaceID);
// Moves a space, whole, to the archive. Refuses the personal office, the
// last space and a space with a running agent; archiving the active space
// opens the personal office (or the first other space) instead.
void archiveSpace(const QUuid &id, World &w);

// ---- What the campus screen shows and changes ----
// The file name proposed for an exported copy of the campus.
QString exportFileName();

// The plan's size and furnishing in one line: "10 × 8 · 6 objetos".
QString planSummary(const Studio &plan);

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
} // namespace Campus

namespace ProductSeed {
// The first-run world: the personal office with its agent and four desks.
World world();
} // namespace ProductSeed
