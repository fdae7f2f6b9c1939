#pragma once
// The isometric room as geometry: the projection of a plan into a view of
// a given size, the faces of the room shell and of the wall pieces, where
// each piece of furniture and each character stands, the stacking order,
// which item a click lands on, and the labels assistive tools read. The
// room view only paints what this computes.
#include "office/figure_shape.h"
#include "office/grid.h"
#include "office/sketch.h"
#include "office/studio.h"

#include <QSizeF>

struct World;

// Projection of a plan of width x depth cells into a view: cell (x, y)
// covers x..x+1 and y..y+1 on the floor, z rises; screen y grows downwards.
struct RoomProjection {
    QSizeF view;
    qint64 width = 0;
    qint64 depth = 0;
    double unit = 0; // points per cell step

    RoomProjection() = default;
    RoomProjection(QSizeF view, qint64 width, qint64 depth);

    // Points per cell step that fit the whole plan and its back walls,
    // keeping 40 points free left and right and 45 below. A plan without
    // cells counts as one step; a view too small for any gets 0.
    static double unitFor(QSizeF view, qint64 width, qint64 depth);

    QPointF point(double x, double y, double z = 0) const;
    // The floor position (z = 0) under a screen point.
    QPointF floorAt(QPointF screen) const;
    // The plan's cell under a screen point, if the point is on the floor.
    std::optional<GridCell> cellAt(QPointF screen) const;
    // The cell's diamond: 2 units wide and 0.96 high, centred on the cell.
    QRectF cellFrame(qint64 x, qint64 y) const;
};

// Stacking of the room's layers: higher is drawn over lower; equal orders
// keep their listed order.
namespace RoomOrder {
inline constexpr int shell = 0;
inline constexpr int cells = 0;
inline constexpr int rug = 1;
inline constexpr int walls = 60;
inline constexpr int figures = 100;
// A rug lies under every other piece; other pieces stack by nearness.
int piece(const RoomObject &object);
} // namespace RoomOrder

// The texts assistive tools read for the room's click targets; numbers
// count from 1.
namespace RoomLabels {
QString cell(qint64 x, qint64 y);          // "Célula 3, 5"
QString piece(const RoomObject &object);   // "Secretária, posição 2, 4"
} // namespace RoomLabels

// The colour of the back wall along the depth: the wall colour, a little
// darker and warmer.
Ink wallShade(const QString &wall);

// The back walls, the floor tiles and the window.
Sketch roomShell(const Studio &plan, const RoomProjection &p);
// The floor cells' diamonds shown while editing.
Sketch cellDiamonds(const Studio &plan, const RoomProjection &p);
// The plan's room walls and partitions; doors are low terracotta strips.
Sketch wallPieces(const Studio &plan, const RoomProjection &p, double wallHeight);

// One piece of furniture as placed in the view.
struct PlacedPiece {
    RoomObject object; // as drawn: a chair at a desk's seat faces the desk
    QRectF frame;      // the sprite's frame, also its click area
    QPointF anchor;    // the middle of its cell at floor level
    QRectF highlight;  // where the selection diamond goes
    int order = 0;
    QString label;
};
// Every piece of the plan in drawing order.
QList<PlacedPiece> placePieces(const Studio &plan, const RoomProjection &p);

// One character standing in the room.
struct RoomFigure {
    QString name;
    Appearance look;
    double x = 0; // plan position of its feet
    double y = 0;
    QString activity;
    bool facingAway = false;
    std::optional<QUuid> agent; // the agent's id, for agents

    bool operator==(const RoomFigure &) const = default;
};
// The characters of a space as the room shows them: the user, the
// Architect, Human Resources and one agent per column along the front.
QList<RoomFigure> standardFigures(const World &world);
// Whether a click on this figure selects it (the Architect and Human
// Resources open their sheets; others do nothing).
bool selectsFigure(const QString &name);

// One character as placed in the view: the figure over its name tag.
struct PlacedFigure {
    QRectF frame;  // figure and tag, the click area
    QRectF figure; // the 44 x 80 box of the figure
    QRectF tag;    // the capsule of the name
};
// The figure's centre lies on its plan position raised by 0.8; the tag of
// `tagSize` sits 5 points under the figure.
PlacedFigure placeFigure(const RoomFigure &figure, const RoomProjection &p, QSizeF tagSize);

// A click target of the room: cells are diamonds, pieces and figures their
// frames.
struct RoomTarget {
    enum class Kind { cell, piece, figure };
    Kind kind = Kind::cell;
    QRectF frame;
    int order = 0;
    qsizetype index = 0; // cell: y * width + x; piece, figure: position in its list
    QString label;

    bool contains(QPointF point) const;
};
// The front-most target at the point: the highest order, and among equals
// the one listed last.
std::optional<RoomTarget> frontTarget(const QList<RoomTarget> &targets, QPointF point);
