/*
 * Builds shapes as plain data and measures them. A path carries its geometry in steps, while an
 * ellipse or rounded rectangle carries it in rect, and bounds reads the one that kind selects, so
 * a shape's kind and its geometry must agree.
 */
#include "office/sketch.h"

Shape Shape::polygon(const QList<QPointF> &points, const Ink &fill)
{
    Shape s;
    for (qsizetype i = 0; i < points.size(); ++i)
        s.steps.append({i == 0 ? PathStep::Kind::move : PathStep::Kind::line, points[i], {}});
    // Appended even for an empty point list; points skips it, so such a shape has empty bounds.
    s.steps.append({PathStep::Kind::close, {}, {}});
    s.fill = fill;
    return s;
}

Shape Shape::line(QPointF from, QPointF to, const Ink &ink, double width, bool roundCaps)
{
    Shape s;
    s.steps = {{PathStep::Kind::move, from, {}}, {PathStep::Kind::line, to, {}}};
    s.stroke = ink;
    s.width = width;
    s.roundCaps = roundCaps;
    return s;
}

Shape Shape::ellipse(const QRectF &rect, const Ink &fill)
{
    Shape s;
    s.kind = Kind::ellipse;
    s.rect = rect;
    s.fill = fill;
    return s;
}

Shape Shape::roundedRect(const QRectF &rect, double radius, std::optional<Ink> fill, std::optional<Ink> stroke,
                         double width)
{
    Shape s;
    s.kind = Kind::roundedRect;
    s.rect = rect;
    s.radius = radius;
    s.fill = fill;
    s.stroke = stroke;
    s.width = width;
    return s;
}

QList<QPointF> Shape::points() const
{
    QList<QPointF> out;
    for (const PathStep &step : steps)
        if (step.kind != PathStep::Kind::close)
            out.append(step.to);
    return out;
}

QRectF Shape::bounds() const
{
    if (kind != Kind::path)
        return rect;
    // For a curve the box may be larger than what is drawn: from (0, 0) to (10, 0) with control
    // (5, 8) it is 8 high, though the curve rises only to 4.
    QList<QPointF> pts = points();
    for (const PathStep &step : steps)
        if (step.kind == PathStep::Kind::quad)
            pts.append(step.control); // the curve stays inside its control polygon
    if (pts.isEmpty())
        return {};
    double left = pts[0].x(), right = left, top = pts[0].y(), bottom = top;
    for (const QPointF &p : pts) {
        left = qMin(left, p.x());
        right = qMax(right, p.x());
        top = qMin(top, p.y());
        bottom = qMax(bottom, p.y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QRectF sketchBounds(const Sketch &sketch)
{
    QRectF out;
    for (const Shape &s : sketch) {
        const QRectF b = s.bounds();
        // Replacing a null box keeps (0, 0) out of the result when the drawing lies elsewhere.
        out = out.isNull() ? b : out.united(b);
    }
    return out;
}
