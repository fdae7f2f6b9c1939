#pragma once
// The living office's scene as geometry, over the room's own projection so
// everything laid over the room lines up with it: where a resident's figure
// and a room's label stand, how a figure faces, which cell a floor click
// targets, and the wall pieces drawn again over the figures.
#include "office/room_layout.h"

struct World;

namespace LivingScene {
// Wall heights of the switch "Paredes baixas"; doors are always 0.06.
inline constexpr double lowWalls = 0.55;
inline constexpr double highWalls = 2.1;
inline double wallHeight(bool low) { return low ? lowWalls : highWalls; }
// One beat of the living office, and the time a figure takes over a step.
inline constexpr int beatMs = 320;
inline constexpr int stepMs = 300;

// Residents at their desks and in meetings are drawn seated.
bool seated(const QString &status);
// A seated resident faces away when its desk (the object of its
// workstation, whatever its kind) has a rotation of 0 or 3 (remainder with
// the sign of the rotation).
bool facingAway(const World &world, const Studio &plan, const QString &name, const QString &status);
// The figure's scale: the height of its frame in cell steps.
inline double scale(bool seated) { return seated ? 1.35 : 1.6; }
// The centre of a resident's column (figure over name tag) at plan position
// (x, y) of its cell, which may lie between cells while it walks.
QPointF figureCentre(const RoomProjection &p, double x, double y, bool seated);
// Stacking of figures: nearer cells over farther ones.
inline qint64 figureOrder(const GridCell &cell) { return 1 + cell.x + cell.y; }
// The centre of a room's label, 8 points above its top corner.
QPointF labelCentre(const RoomProjection &p, const RoomZone &zone);
// The cell under a click; none when the projection has no size or the
// point maps to no representable cell. Cells beside the plan are returned.
std::optional<GridCell> clickedCell(const RoomProjection &p, QPointF point);
// The plan's wall pieces: a face per piece (the wall colour, terracotta for
// a door, outlined at 18 % black) and, for walls, a white top.
Sketch wallPieces(const Studio &plan, const RoomProjection &p, double wallHeight);
} // namespace LivingScene
