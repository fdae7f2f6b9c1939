#pragma once
// The office's character figure as geometry: a small flat person in a box
// of 44 x 80 points (shadow, legs, torso, arms, head, hair, face, glasses)
// coloured from an Appearance, posed by the character's activity and the
// time. Also the rhombus the room uses for floor cells and highlights.
#include "office/sketch.h"
#include "office/studio.h"

struct FigurePose {
    bool seated = false;
    bool walking = false;
    double bob = 0;      // vertical lift of everything but the shadow, points
    double stride = 0;   // sideways reach of each foot, points
    double armSwing = 0; // up-and-down of the hands, points

    // The pose at `time` seconds: only "À secretária" and "Em reunião"
    // (seated, typing), "A caminhar" (walking) have their own; any other
    // non-empty activity breathes; no activity stands still.
    static FigurePose at(const QString &activity, double time);
};

namespace Figure {
inline constexpr double width = 44;
inline constexpr double height = 80;

// Whether the activity moves the figure at all (the empty text does not).
bool animates(const QString &activity);
// The figure in its 44 x 80 box, origin at the box's top left.
Sketch sketch(const Appearance &look, const QString &activity, bool facingAway, double time);
// The same in a given pose.
Sketch sketch(const Appearance &look, const FigurePose &pose, bool facingAway);
} // namespace Figure

// The closed rhombus through the middles of the rectangle's sides: top,
// right, bottom, left.
namespace Diamond {
QList<QPointF> corners(const QRectF &rect);
// Whether the point lies inside the rhombus (its border included).
bool contains(const QRectF &rect, QPointF point);
} // namespace Diamond
