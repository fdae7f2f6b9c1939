/*
 * Turns a list of shapes into painter calls. For each shape a pen and a brush are made from its
 * optional stroke and fill, and then one of three routes is taken: an ellipse call, a polygon or
 * polyline for outlines of straight steps, or a general path for the rest. Shapes are painted in
 * list order, so later ones cover earlier ones.
 */
#include "shared/views/sketch_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

QColor inkColor(const Ink &ink)
{
    // Components are clamped to 0 to 1 before they reach setRgbF: 1.2 counts as 1 and -0.1 as 0.
    QColor c;
    c.setRgbF(float(std::clamp(ink.r, 0.0, 1.0)), float(std::clamp(ink.g, 0.0, 1.0)), float(std::clamp(ink.b, 0.0, 1.0)),
              float(std::clamp(ink.a, 0.0, 1.0)));
    return c;
}

namespace {
// A path of straight steps only: its corners, and whether it is closed.
bool straight(const Shape &s, QPolygonF &corners, bool &closed)
{
    corners.clear();
    closed = false;
    for (qsizetype i = 0; i < s.steps.size(); ++i) {
        const PathStep &step = s.steps[i];
        switch (step.kind) {
        case PathStep::Kind::move:
            // A second move starts another outline, which one polygon cannot hold, so the shape is
            // left to the general path.
            if (i != 0)
                return false;
            corners.append(step.to);
            break;
        case PathStep::Kind::line:
            corners.append(step.to);
            break;
        case PathStep::Kind::quad:
            return false;
        case PathStep::Kind::close:
            // Steps after a close would begin a new outline; only a close at the very end is
            // taken.
            if (i != s.steps.size() - 1)
                return false;
            closed = true;
            break;
        }
    }
    return !corners.isEmpty();
}
} // namespace

void paintSketch(QPainter &painter, const Sketch &sketch)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPolygonF corners;
    for (const Shape &s : sketch) {
        QPen pen(Qt::NoPen);
        if (s.stroke) {
            pen = QPen(inkColor(*s.stroke), s.width);
            pen.setCapStyle(s.roundCaps ? Qt::RoundCap : Qt::FlatCap);
            pen.setJoinStyle(Qt::MiterJoin);
        }
        const QBrush brush = s.fill ? QBrush(inkColor(*s.fill)) : QBrush(Qt::NoBrush);
        bool closed = false;
        // Straight outlines and plain figures go through the painter's own
        // polygon and ellipse calls, much faster than general paths.
        if (s.kind == Shape::Kind::ellipse) {
            painter.setPen(pen);
            painter.setBrush(brush);
            painter.drawEllipse(s.rect);
            continue;
        }
        // An open outline with a fill goes to the general path: a polyline is never filled, while
        // fillPath closes the outline by itself.
        if (s.kind == Shape::Kind::path && straight(s, corners, closed) && (closed || !s.fill)) {
            painter.setPen(pen);
            painter.setBrush(brush);
            if (closed)
                painter.drawPolygon(corners, Qt::WindingFill);
            else
                painter.drawPolyline(corners);
            continue;
        }
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        if (s.kind == Shape::Kind::roundedRect) {
            path.addRoundedRect(s.rect, s.radius, s.radius);
        } else {
            for (const PathStep &step : s.steps) {
                switch (step.kind) {
                case PathStep::Kind::move: path.moveTo(step.to); break;
                case PathStep::Kind::line: path.lineTo(step.to); break;
                case PathStep::Kind::quad: path.quadTo(step.control, step.to); break;
                case PathStep::Kind::close: path.closeSubpath(); break;
                }
            }
        }
        if (s.fill)
            painter.fillPath(path, brush);
        if (s.stroke)
            painter.strokePath(path, pen);
    }
    painter.restore();
}
