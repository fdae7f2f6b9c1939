/*
 * Draws one piece of room furniture as a list of flat shapes in a slanted view from above.
 * FurnitureRenderer::sketch picks the parts by kind and hands them to a Builder, which sends each
 * corner through project, where the quarter turn, the scale and the anchor are applied. Parts are
 * therefore written once, in unturned coordinates centred on the piece, with +y as the front.
 * Nothing sorts by depth: shapes keep the order of the calls, so a part meant to cover another has
 * to come after it.
 */
#include "office/furniture_shape.h"
#include "core/text.h"

#include <array>
#include <cmath>

namespace {

const Ink kDark(0.15, 0.21, 0.18);
const Ink kScreen(0.49, 0.67, 0.67);
const Ink kShadow(0, 0, 0, 0.13);

Ink named(const char16_t *name) { return Ink(Palette::color(QString::fromUtf16(name))); }

// Builds one piece; every primitive projects through the renderer.
class Builder {
public:
    // Holds references to the renderer and the sketch, so both must outlive the Builder. The turn
    // is worked out once, for box to choose its visible sides.
    Builder(const FurnitureRenderer &r, Sketch &out) : r(r), out(out), turn(FurnitureRenderer::quarterTurn(r.object.rotation)) {}

    QPointF p(double x, double y, double z) const { return r.project(x, y, z); }

    // Appends exactly one shape, which box relies on when it colours the last one.
    void polygon(std::initializer_list<std::array<double, 3>> pts, const Ink &ink)
    {
        QList<QPointF> screen;
        for (const auto &q : pts)
            screen.append(p(q[0], q[1], q[2]));
        out.append(Shape::polygon(screen, ink));
    }

    // (x, y, z) is the lowest corner, not the centre; w runs along x, d along y and h upwards. Two
    // walls and the top are drawn, since the other faces are hidden.
    void box(double x, double y, double z, double w, double d, double h, const Ink &ink)
    {
        // Faces are numbered round the box: 0 at y, 1 at x + w, 2 at y + d, 3 at x. They are
        // appended without a colour, which the caller sets right after.
        const auto face = [&](int i) {
            switch (i) {
            case 0: polygon({{x, y, z}, {x + w, y, z}, {x + w, y, z + h}, {x, y, z + h}}, {}); break;
            case 1: polygon({{x + w, y, z}, {x + w, y + d, z}, {x + w, y + d, z + h}, {x + w, y, z + h}}, {}); break;
            case 2: polygon({{x + w, y + d, z}, {x, y + d, z}, {x, y + d, z + h}, {x + w, y + d, z + h}}, {}); break;
            default: polygon({{x, y + d, z}, {x, y, z}, {x, y, z + h}, {x, y + d, z + h}}, {}); break;
            }
        };
        // The two sides that face the viewer at this turn: right, then left.
        static constexpr int pairs[4][2] = {{1, 2}, {0, 1}, {3, 0}, {2, 3}};
        // At turn 0 the sides at x + w and y + d face the viewer; one quarter turn later it is
        // those at y and x + w. The right wall takes the stronger shade, the left a lighter one
        // and the top the plain ink.
        face(pairs[turn][0]);
        out.last().fill = ink.shaded(0.68);
        face(pairs[turn][1]);
        out.last().fill = ink.shaded(0.83);
        polygon({{x, y, z + h}, {x + w, y, z + h}, {x + w, y + d, z + h}, {x, y + d, z + h}}, ink);
    }

    void line(double x1, double y1, double z1, double x2, double y2, double z2, const Ink &ink, double width)
    {
        // Width is given in room units like the coordinates, so strokes scale with the piece.
        out.append(Shape::line(p(x1, y1, z1), p(x2, y2, z2), ink, r.unit * width, false));
    }

    const FurnitureRenderer &r;
    Sketch &out;
    int turn;
};

// `s`: how far the top of the stem and the leaves lean sideways, in points.
void plant(const FurnitureRenderer &r, double s, Builder &b, Sketch &out)
{
    const double u = r.unit;
    b.polygon({{-0.15, -0.12, 0}, {0.12, -0.12, 0}, {0.19, -0.19, 0.34}, {-0.19, -0.19, 0.34}}, Ink(0.81, 0.51, 0.37));
    b.polygon({{0.12, -0.12, 0}, {0.12, 0.12, 0}, {0.19, 0.19, 0.34}, {0.19, -0.19, 0.34}}, Ink(0.73, 0.43, 0.31));
    // Points on the vertical axis project to the same place at every turn, so the rim, stem and
    // leaves look alike whichever way the plant is turned.
    const QPointF rim = r.project(0, 0, 0.34);
    out.append(Shape::ellipse(QRectF(rim.x() - 0.24 * u, rim.y() - 0.12 * u, 0.48 * u, 0.24 * u), Ink(0.91, 0.66, 0.50)));

    const QPointF top = r.project(0, 0, 1.03);
    Shape stem;
    // The stem stays fixed at the rim while its control and end points shift by `s`, so it bends
    // instead of sliding.
    stem.steps = {{PathStep::Kind::move, rim, {}},
                  {PathStep::Kind::quad, QPointF(top.x() + s, top.y()), QPointF(rim.x() + s, top.y() + 0.2 * u)}};
    stem.stroke = Ink(0.32, 0.45, 0.29);
    stem.width = 0.045 * u;
    stem.roundCaps = true;
    out.append(stem);

    // dx is a sideways offset on the screen, z a height in the room, w and h the size of the
    // ellipse, all in units; only the lean is in points.
    struct Leaf { double dx, z, w, h; Ink ink; };
    const Leaf leaves[] = {
        {-0.14, 0.7, 0.35, 0.16, Ink(0.40, 0.54, 0.31)},
        {0.15, 0.84, 0.37, 0.17, Ink(0.53, 0.64, 0.33)},
        {0, 1.03, 0.17, 0.34, Ink(0.35, 0.48, 0.28)},
    };
    for (const Leaf &leaf : leaves) {
        const QPointF c = r.project(0, 0, leaf.z);
        const QPointF centre(c.x() + leaf.dx * u + s, c.y());
        out.append(Shape::ellipse(QRectF(centre.x() - leaf.w * u / 2, centre.y() - leaf.h * u / 2, leaf.w * u, leaf.h * u),
                                  leaf.ink));
    }
}

} // namespace

double FurnitureRenderer::sway(const RoomObject &object, double unit, double time)
{
    if (object.kind != Furnishing::plant)
        return 0;
    // The column number is the phase, so neighbouring plants sway out of step.
    return std::sin(time * 1.1 + double(object.x)) * unit * 0.025;
}

// The remainder of a negative number is negative in C++, so 4 is added before the second
// remainder: -1 gives 3, and 5 gives 1.
int FurnitureRenderer::quarterTurn(qint64 rotation) { return int(((rotation % 4) + 4) % 4); }

// The front is the side at y + d, which box draws on the left at turn 0 and on the right at turn
// 3. Counting up from 0, rotations 0, 3, 4 and 7 show it.
bool FurnitureRenderer::showsFront(qint64 rotation)
{
    const qint64 rest = rotation % 4; // takes the sign of the rotation
    return rest == 0 || rest == 3;
}

Ink FurnitureRenderer::baseColor(const QString &finish)
{
    // This finish has its own light tone as a base colour; named() still takes the palette's
    // colour for the same name.
    if (Text::same(finish, QStringLiteral("Carvalho")))
        return Ink(0.94, 0.91, 0.84);
    return Ink(Palette::color(finish));
}

QPointF FurnitureRenderer::project(double x, double y, double z) const
{
    // First turns the point about the piece's vertical axis, then flattens the floor. With a unit
    // of 50, (0.4, 0.4, 0) lands 19.2 points below the anchor at turn 0 and 40 points left of it
    // at turn 1; a height of 0.5 lifts a point by 25.
    double p = x, q = y;
    switch (quarterTurn(object.rotation)) {
    case 1: p = -y; q = x; break;
    case 2: p = -x; q = -y; break;
    case 3: p = y; q = -x; break;
    default: break;
    }
    return QPointF(anchor.x() + (p - q) * unit, anchor.y() + (p + q) * unit * 0.48 - z * unit);
}

Sketch FurnitureRenderer::sketch(std::optional<double> lean) const
{
    Sketch out;
    Builder b(*this, out);
    const Ink base = baseColor(object.finish);
    const bool front = showsFront(object.rotation);

    // A rug lies flat, so it casts no shadow. For the rest the shadow comes first, under all the
    // parts.
    if (object.kind != Furnishing::rug)
        b.polygon({{-0.4, -0.4, 0}, {0.4, -0.4, 0}, {0.4, 0.4, 0}, {-0.4, 0.4, 0}}, kShadow);

    // In the stacks below, a part's z is usually the top of the part beneath, its z plus its
    // height. Changing one height means moving what rests on it.
    switch (object.kind) {
    case Furnishing::armchair:
        b.box(-0.3, -0.3, 0.08, 0.6, 0.6, 0.3, base);
        b.box(-0.3, -0.3, 0.38, 0.6, 0.12, 0.4, base);
        // The arms begin at y -0.18, where the backrest ends (-0.3 + 0.12).
        b.box(-0.3, -0.18, 0.38, 0.1, 0.48, 0.15, base);
        b.box(0.2, -0.18, 0.38, 0.1, 0.48, 0.15, base);
        break;
    case Furnishing::gameTable:
        b.box(-0.32, -0.25, 0, 0.07, 0.5, 0.55, kDark);
        b.box(0.25, -0.25, 0, 0.07, 0.5, 0.55, kDark);
        b.box(-0.44, -0.34, 0.55, 0.88, 0.68, 0.1, base);
        for (int i = 0; i < 4; ++i)
            b.box(0.15 * i - 0.27, 0, 0.65, 0.1, 0.15, 0.02, named(i % 2 == 0 ? u"Branco" : u"Terracota"));
        break;
    case Furnishing::console:
        b.box(-0.43, -0.23, 0, 0.86, 0.46, 0.35, base);
        b.box(-0.37, -0.12, 0.4, 0.74, 0.06, 0.48, kDark);
        // The screen lies 0.002 in front of its case, whose front is at y -0.06, and is left out
        // when that side is turned away.
        if (front)
            b.polygon({{-0.33, -0.058, 0.44}, {0.33, -0.058, 0.44}, {0.33, -0.058, 0.84}, {-0.33, -0.058, 0.84}}, kScreen);
        b.box(-0.16, 0.02, 0.35, 0.32, 0.16, 0.05, named(u"Branco"));
        break;
    case Furnishing::coffee:
        b.box(-0.3, -0.25, 0, 0.6, 0.5, 0.7, base);
        b.box(-0.2, -0.17, 0.7, 0.4, 0.34, 0.34, kDark);
        b.box(-0.07, 0.18, 0.72, 0.14, 0.12, 0.13, named(u"Branco"));
        break;
    case Furnishing::printer:
        b.box(-0.34, -0.27, 0, 0.68, 0.54, 0.65, base);
        b.box(-0.29, -0.22, 0.65, 0.58, 0.44, 0.23, named(u"Branco"));
        b.box(-0.21, -0.14, 0.88, 0.42, 0.28, 0.025, kDark);
        break;
    case Furnishing::bin:
        b.box(-0.19, -0.19, 0, 0.38, 0.38, 0.47, base);
        b.box(-0.15, -0.15, 0.47, 0.3, 0.3, 0.01, kDark);
        break;
    case Furnishing::bench:
        b.box(-0.35, -0.16, 0, 0.08, 0.32, 0.37, kDark);
        b.box(0.27, -0.16, 0, 0.08, 0.32, 0.37, kDark);
        b.box(-0.45, -0.23, 0.37, 0.9, 0.46, 0.09, base);
        break;
    case Furnishing::screen:
        b.box(-0.26, -0.16, 0, 0.52, 0.32, 0.08, base);
        b.box(-0.03, -0.03, 0.08, 0.06, 0.06, 0.7, kDark);
        b.box(-0.44, -0.04, 0.78, 0.88, 0.08, 0.52, kDark);
        if (front)
            b.polygon({{-0.39, 0.042, 0.83}, {0.39, 0.042, 0.83}, {0.39, 0.042, 1.25}, {-0.39, 0.042, 1.25}}, kScreen);
        break;
    case Furnishing::pedestal:
        b.box(-0.28, -0.28, 0, 0.56, 0.56, 0.8, base);
        b.box(-0.18, -0.18, 0.8, 0.36, 0.36, 0.32, named(u"Lima"));
        break;
    case Furnishing::table:
        // These are the legs' low corners: with a width of 0.07, starting at -0.35 and 0.28 places
        // them evenly about the centre.
        for (double x : {-0.35, 0.28})
            for (double y : {-0.27, 0.2})
                b.box(x, y, 0, 0.07, 0.07, 0.64, base);
        b.box(-0.44, -0.34, 0.64, 0.88, 0.68, 0.09, base);
        break;
    case Furnishing::chair:
        for (double x : {-0.21, 0.16})
            for (double y : {-0.2, 0.15})
                b.box(x, y, 0, 0.05, 0.05, 0.4, kDark);
        b.box(-0.26, -0.25, 0.4, 0.52, 0.5, 0.09, base);
        b.box(-0.26, -0.25, 0.49, 0.52, 0.08, 0.43, base);
        break;
    case Furnishing::plant:
        // A lean passed in replaces the sway, even when it is 0, which holds the plant still.
        plant(*this, lean ? *lean : sway(object, unit, time), b, out);
        break;
    case Furnishing::shelf:
        b.box(-0.39, -0.2, 0, 0.78, 0.4, 1.35, base);
        if (front) {
            static const char16_t *const books[] = {u"Lavanda", u"Lima", u"Azul", u"Terracota", u"Branco", u"Carvalho"};
            for (int row = 0; row < 3; ++row) {
                // Rows start at 0.12, 0.51 and 0.90; the last dark recess ends at 1.19, inside the
                // case of 1.35. The books, at most 0.26 high, fit the recess height of 0.29.
                const double z = 0.39 * row + 0.12;
                b.polygon({{-0.33, 0.202, z}, {0.33, 0.202, z}, {0.33, 0.202, z + 0.29}, {-0.33, 0.202, z + 0.29}}, kDark);
                for (int k = 0; k < 6; ++k)
                    b.box(0.1 * k - 0.3, 0.205, z, 0.065, 0.04, k % 2 == 0 ? 0.21 : 0.26, named(books[k]));
            }
        }
        break;
    case Furnishing::sofa:
        b.box(-0.44, -0.31, 0.08, 0.88, 0.62, 0.25, base);
        b.box(-0.44, -0.31, 0.33, 0.88, 0.12, 0.36, base);
        b.box(-0.44, -0.19, 0.33, 0.12, 0.5, 0.2, base);
        b.box(0.32, -0.19, 0.33, 0.12, 0.5, 0.2, base);
        // Two cushions with a gap of 0.02 between them, filling the space between the arms.
        b.box(-0.3, -0.17, 0.33, 0.29, 0.46, 0.07, base);
        b.box(0.01, -0.17, 0.33, 0.29, 0.46, 0.07, base);
        break;
    case Furnishing::lamp:
        b.box(-0.2, -0.2, 0, 0.4, 0.4, 0.05, kDark);
        b.box(-0.025, -0.025, 0.05, 0.05, 0.05, 1.3, kDark);
        // The shade starts below the top of the pole (1.18 against 1.35) and comes after it, so it
        // hides the pole's end.
        b.box(-0.23, -0.23, 1.18, 0.46, 0.46, 0.28, base);
        break;
    case Furnishing::rug:
        // Border, field and stripes sit at slightly rising heights, 0.012, 0.014 and 0.016, and
        // are appended in that order.
        b.polygon({{-0.46, -0.46, 0.012}, {0.46, -0.46, 0.012}, {0.46, 0.46, 0.012}, {-0.46, 0.46, 0.012}}, base);
        b.polygon({{-0.37, -0.37, 0.014}, {0.37, -0.37, 0.014}, {0.37, 0.37, 0.014}, {-0.37, 0.37, 0.014}},
                  base.shaded(0.85));
        for (int i = 0; i < 5; ++i) {
            const double y = 0.15 * i - 0.3;
            b.line(-0.34, y, 0.016, 0.34, y, 0.016, Ink(1, 1, 1, 0.28), 0.025);
        }
        break;
    case Furnishing::desk:
        b.box(-0.44, -0.34, 0, 0.88, 0.68, 0.67, base);
        b.box(-0.16, -0.17, 0.67, 0.32, 0.2, 0.035, kDark);
        b.box(-0.025, -0.12, 0.705, 0.05, 0.05, 0.12, kDark);
        // The monitor starts at 0.81, just below the top of its stand at 0.825, so no gap shows
        // between them.
        b.box(-0.26, -0.15, 0.81, 0.52, 0.04, 0.34, kDark);
        if (front)
            b.polygon({{-0.22, -0.108, 0.85}, {0.22, -0.108, 0.85}, {0.22, -0.108, 1.11}, {-0.22, -0.108, 1.11}}, kScreen);
        break;
    case Furnishing::cabinet:
        b.box(-0.39, -0.2, 0, 0.78, 0.4, 1.35, base);
        if (front) {
            // The door split and the two handles lie just in front of the cabinet's face at y 0.2,
            // the handles 0.05 to either side of the split.
            b.line(0, 0.203, 0.1, 0, 0.203, 1.27, kDark, 0.025);
            b.line(-0.05, 0.21, 0.7, -0.05, 0.21, 0.8, Ink(1, 1, 1), 0.025);
            b.line(0.05, 0.21, 0.7, 0.05, 0.21, 0.8, Ink(1, 1, 1), 0.025);
        }
        break;
    case Furnishing::board:
        b.box(-0.36, -0.05, 0.62, 0.72, 0.07, 0.55, base);
        b.polygon({{-0.31, 0.023, 0.67}, {0.31, 0.023, 0.67}, {0.31, 0.023, 1.12}, {-0.31, 0.023, 1.12}}, named(u"Branco"));
        for (int i = 0; i < 3; ++i) {
            // The written lines come at 0.76, 0.87 and 0.98, within the sheet's 0.67 to 1.12.
            const double z = 0.11 * i + 0.76;
            b.line(-0.25, 0.027, z, 0.18, 0.027, z, named(u"Sálvia"), 0.025);
        }
        b.box(-0.28, -0.01, 0, 0.045, 0.045, 0.62, kDark);
        b.box(0.23, -0.01, 0, 0.045, 0.045, 0.62, kDark);
        break;
    }
    return out;
}
