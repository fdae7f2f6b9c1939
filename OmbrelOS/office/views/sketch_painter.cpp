/*
 * Paints a Sketch, a list of vector shapes, with a QPainter. Shapes are drawn in list order, so
 * later ones cover earlier ones, and the painter's state is put back at the end.
 */
#include "office/views/sketch_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

QColor inkColor(const Ink &ink)
{
    QColor c;
    // Components outside 0..1 are cut to the nearest end, so 1.2 counts as 1.
    c.setRgbF(float(std::clamp(ink.r, 0.0, 1.0)), float(std::clamp(ink.g, 0.0, 1.0)), float(std::clamp(ink.b, 0.0, 1.0)),
              float(std::clamp(ink.a, 0.0, 1.0)));
    return c;
}

void paintSketch(QPainter &painter, const Sketch &sketch)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const Shape &s : sketch) {
        QPainterPath path;
        // Overlapping subpaths running the same way stay filled; Qt's default odd-even rule would
        // leave holes there.
        path.setFillRule(Qt::WindingFill);
        switch (s.kind) {
        case Shape::Kind::ellipse:
            path.addEllipse(s.rect);
            break;
        case Shape::Kind::roundedRect:
            path.addRoundedRect(s.rect, s.radius, s.radius);
            break;
        case Shape::Kind::path:
            for (const PathStep &step : s.steps) {
                switch (step.kind) {
                case PathStep::Kind::move: path.moveTo(step.to); break;
                case PathStep::Kind::line: path.lineTo(step.to); break;
                case PathStep::Kind::quad: path.quadTo(step.control, step.to); break;
                case PathStep::Kind::close: path.closeSubpath(); break;
                }
            }
            break;
        }
        if (s.fill)
            painter.fillPath(path, inkColor(*s.fill));
        // Stroked after the fill, so the inner half of the line stays visible: a width of 2 covers
        // 1 inside the edge.
        if (s.stroke) {
            QPen pen(inkColor(*s.stroke), s.width);
            pen.setCapStyle(s.roundCaps ? Qt::RoundCap : Qt::FlatCap);
            pen.setJoinStyle(Qt::MiterJoin);
            painter.strokePath(path, pen);
        }
    }
    painter.restore();
}
