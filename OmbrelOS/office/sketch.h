#pragma once
// A drawing as plain values: filled and stroked paths, ellipses and rounded
// rectangles in screen points, with sRGB colours. The office's geometry
// (furniture, figures, the room) is computed into these, so it can be
// checked without pixels; the views only replay them with a painter.
#include "office/palette.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <optional>

// An sRGB colour with its opacity, components 0..1.
struct Ink {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;

    constexpr Ink() = default;
    constexpr Ink(double r, double g, double b, double a = 1) : r(r), g(g), b(b), a(a) {}
    Ink(const Palette::Rgb &c, double a = 1) : r(c.r), g(c.g), b(c.b), a(a) {}

    // The same colour with each channel multiplied by `factor`, opaque.
    Ink shaded(double factor) const { return Ink(r * factor, g * factor, b * factor); }
    Ink withAlpha(double alpha) const { return Ink(r, g, b, alpha); }
    bool operator==(const Ink &) const = default;
};

// One step of a path: where it moves or draws to.
struct PathStep {
    enum class Kind { move, line, quad, close };
    Kind kind = Kind::move;
    QPointF to;
    QPointF control; // quad only
    bool operator==(const PathStep &) const = default;
};

// One painted item. A path is filled (non-zero winding) when `fill` is set
// and then stroked when `stroke` is set; ellipses and rounded rectangles
// take their box from `rect`.
struct Shape {
    enum class Kind { path, ellipse, roundedRect };
    Kind kind = Kind::path;
    QList<PathStep> steps;
    QRectF rect;
    double radius = 0;
    std::optional<Ink> fill;
    std::optional<Ink> stroke;
    double width = 1;
    bool roundCaps = false;

    // The closed polygon through the points, filled.
    static Shape polygon(const QList<QPointF> &points, const Ink &fill);
    // The open segment, stroked.
    static Shape line(QPointF from, QPointF to, const Ink &ink, double width, bool roundCaps);
    static Shape ellipse(const QRectF &rect, const Ink &fill);
    static Shape roundedRect(const QRectF &rect, double radius, std::optional<Ink> fill, std::optional<Ink> stroke,
                             double width = 1);

    // The corners of a path (every step's end point), for tests and bounds.
    QList<QPointF> points() const;
    // Bounds of the geometry, strokes not widened.
    QRectF bounds() const;
};

using Sketch = QList<Shape>;

// Bounds of a whole drawing (empty when it draws nothing).
QRectF sketchBounds(const Sketch &sketch);
