/*
 * Turns an activity, a time and an Appearance into the shapes of one small figure. FigurePose::at
 * reduces activity and time to a few offsets, and Figure::sketch adds them to fixed coordinates
 * while appending the parts from back to front, so the order of the appends decides what covers
 * what. The Diamond helpers stand apart and work on a rhombus given by its bounding rectangle.
 */
#include "office/figure_shape.h"
#include "core/text.h"

#include <cmath>

namespace {
const Ink kDark(0.16, 0.23, 0.20);
const Ink kMouth(0.66, 0.41, 0.32);
const Ink kShadow(0, 0, 0, 0.16);

bool is(const QString &text, const char16_t *name) { return Text::same(text, QString::fromUtf16(name)); }
} // namespace

FigurePose FigurePose::at(const QString &activity, double time)
{
    FigurePose pose;
    pose.seated = is(activity, u"À secretária") || is(activity, u"Em reunião");
    pose.walking = is(activity, u"A caminhar");
    // Radians per second, so a full cycle takes about 0.7 s walking, 1.3 s seated and 3.1 s
    // otherwise.
    const double rate = pose.walking ? 9 : pose.seated ? 5 : 2;
    const double phase = std::sin(time * rate);
    // The empty activity gets its stillness here: it is neither seated nor walking, so stride and
    // armSwing are already 0.
    pose.bob = activity.isEmpty() ? 0 : phase * (pose.walking ? 1.5 : 0.7);
    pose.stride = pose.walking ? phase * 4 : 0;
    pose.armSwing = pose.seated ? phase * 1.6 : pose.stride;
    return pose;
}

bool Figure::animates(const QString &activity) { return !activity.isEmpty(); }

Sketch Figure::sketch(const Appearance &look, const QString &activity, bool facingAway, double time)
{
    return sketch(look, FigurePose::at(activity, time), facingAway);
}

Sketch Figure::sketch(const Appearance &look, const FigurePose &pose, bool facingAway)
{
    const double bob = pose.bob;
    const Ink skin(Palette::color(look.skin));
    const Ink hair(Palette::color(look.hair));
    const Ink outfit(Palette::color(look.outfit));
    const bool bald = is(look.hairstyle, u"Sem cabelo");
    const bool longHair = is(look.hairstyle, u"Comprido");

    Sketch out;
    // Adds the bob, so callers of pt and line pass resting coordinates; shapes built from a QRectF
    // must add it themselves.
    const auto pt = [&](double x, double y) { return QPointF(x, y + bob); };
    const auto line = [&](double x1, double y1, double x2, double y2, const Ink &ink, double width) {
        out.append(Shape::line(pt(x1, y1), pt(x2, y2), ink, width, true));
    };

    // No bob here: the shadow stays on the floor while the body moves.
    out.append(Shape::ellipse(QRectF(8, 70, 28, 8), kShadow));
    // Long hair goes in before torso and head, so that both cover its middle.
    if (longHair)
        out.append(Shape::roundedRect(QRectF(10, 8 + bob, 25, 37), 10, hair, std::nullopt));

    if (pose.seated) {
        line(15, 54, 19, 60, kDark, 6);
        line(19, 60, 19, 70, kDark, 5);
        line(29, 54, 33, 60, kDark, 6);
        line(33, 60, 33, 70, kDark, 5);
    } else {
        // The feet move in opposition: at stride 4 they stand at x 11 and 33, at -4 at x 19 and
        // 25, so they never cross.
        line(15, 56, 15 - pose.stride, 70, kDark, 6);
        line(29, 56, 29 + pose.stride, 70, kDark, 6);
    }

    Shape torso;
    torso.steps = {{PathStep::Kind::move, pt(11, 53), {}},
                   {PathStep::Kind::line, pt(11, 39), {}},
                   {PathStep::Kind::quad, pt(33, 39), pt(22, 30)},
                   {PathStep::Kind::line, pt(33, 53), {}},
                   {PathStep::Kind::close, {}, {}}};
    torso.fill = outfit;
    out.append(torso);

    const double swing = pose.armSwing;
    if (pose.seated) {
        line(11, 40, 10, 49 + swing, outfit, 6);
        line(33, 40, 36, 49 - swing, outfit, 6);
        // Each forearm starts at the very point where its sleeve ends, swing included, which keeps
        // the arm joined.
        line(10, 49 + swing, 15, 48 + swing, skin, 4);
        line(36, 49 - swing, 31, 48 - swing, skin, 4);
    } else {
        line(11, 40, 6, 54 + swing, outfit, 6);
        line(33, 40, 38, 54 - swing, outfit, 6);
    }

    out.append(Shape::ellipse(QRectF(11, 12 + bob, 22, 22), skin));

    if (!bald) {
        Shape cap;
        cap.steps = {{PathStep::Kind::move, pt(11, 23), {}},
                     {PathStep::Kind::quad, pt(24, 11), pt(9, 7)},
                     {PathStep::Kind::line, pt(33, 19), {}},
                     {PathStep::Kind::line, pt(22, 17), {}},
                     {PathStep::Kind::line, pt(11, 24), {}},
                     {PathStep::Kind::close, {}, {}}};
        cap.fill = hair;
        out.append(cap);
    }

    if (!facingAway) {
        out.append(Shape::ellipse(QRectF(17, 23 + bob, 2.4, 2.4), kDark));
        out.append(Shape::ellipse(QRectF(24, 25 + bob, 2.4, 2.4), kDark));
        line(20, 30, 25, 31, kMouth, 1.5);
        if (look.glasses) {
            for (double x : {14.0, 23.0})
                out.append(Shape::roundedRect(QRectF(x, 21 + bob, 8, 7), 2, std::nullopt, kDark, 1));
            // Bridges the one-point gap between the lenses, which span x 14 to 22 and 23 to 31.
            line(22, 24, 23, 24, kDark, 1);
        }
    } else if (!bald) {
        // Seen from behind, hair covers the left of the head, and one eye and a short mouth remain
        // at the right edge.
        out.append(Shape::ellipse(QRectF(11, 12 + bob, 15, 20), hair));
        out.append(Shape::ellipse(QRectF(28, 24 + bob, 2.4, 2.4), kDark));
        line(28, 30, 31, 30, kMouth, 1.2);
    }
    return out;
}

QList<QPointF> Diamond::corners(const QRectF &r)
{
    return {QPointF(r.center().x(), r.top()), QPointF(r.right(), r.center().y()), QPointF(r.center().x(), r.bottom()),
            QPointF(r.left(), r.center().y())};
}

bool Diamond::contains(const QRectF &r, QPointF p)
{
    const double hw = r.width() / 2, hh = r.height() / 2;
    // An empty rectangle contains nothing, and leaving here avoids dividing by zero below.
    if (hw <= 0 || hh <= 0)
        return false;
    const QPointF c = r.center();
    // The two distances, as shares of the half sides, add up to 1 on the border. In a 40 x 20
    // rectangle, a point 10 right of and 5 below the centre gives 0.5 + 0.5, so it counts as
    // inside; the small margin absorbs rounding.
    return std::abs(p.x() - c.x()) / hw + std::abs(p.y() - c.y()) / hh <= 1.0 + 1e-9;
}
