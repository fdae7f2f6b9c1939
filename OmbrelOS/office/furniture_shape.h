#pragma once
// The isometric drawing of one piece of furniture: each of the nineteen
// kinds built from flat-shaded boxes, polygons, lines and ellipses in the
// piece's own cell units, turned by its rotation and coloured from its
// finish. Only the plant uses the time: its stem and leaves sway.
#include "office/sketch.h"
#include "office/studio.h"

struct FurnitureRenderer {
    RoomObject object;
    double unit = 29;  // points per cell step
    QPointF anchor;    // where the middle of the piece's cell, at floor level, is drawn
    double time = 0;   // seconds; the plant's sway

    // The frame a sprite gives one piece: every kind at every rotation fits
    // inside it, with the piece's origin at `anchorInFrame`.
    static QSizeF frameSize(double unit) { return QSizeF(2.4 * unit, 3.2 * unit); }
    static QPointF anchorInFrame(double unit) { return QPointF(1.2 * unit, 2.55 * unit); }

    // The quarter turn of a rotation, 0..3 (-1 is 3).
    static int quarterTurn(qint64 rotation);
    // Whether the side at the larger y (screens, books, doors) faces the
    // viewer: the remainder of the rotation, sign kept, is 0 or 3.
    static bool showsFront(qint64 rotation);
    // The colour a finish gives the piece: oak is drawn pale.
    static Ink baseColor(const QString &finish);
    // How far a plant's stem and leaves lean sideways at `time`, in points;
    // 0 for every other kind.
    static double sway(const RoomObject &object, double unit, double time);

    // The screen point of a point in the piece's own units.
    QPointF project(double x, double y, double z) const;
    // The drawing, in painting order; a plant leans by `lean` points when
    // given, else as at `time`.
    Sketch sketch(std::optional<double> lean = std::nullopt) const;
};
