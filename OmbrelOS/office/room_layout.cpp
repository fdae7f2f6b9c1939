/*
 * Computes the isometric room from a plan: wall, floor and furniture geometry, figure positions,
 * stacking and click hits. Drawing runs from plan coordinates through RoomProjection::point to
 * screen shapes, while a click runs back through floorAt to a cell or is matched against target
 * frames by frontTarget. A projection computes its unit on construction from the view and plan
 * size, so a change of either calls for a new one.
 */
#include "office/room_layout.h"
#include "core/text.h"
#include "world/world.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {
const Ink kFaceOutline(0, 0, 0, 0.15);

bool is(const QString &text, const char16_t *name) { return Text::same(text, QString::fromUtf16(name)); }

Shape face(const RoomProjection &p, std::initializer_list<std::array<double, 3>> pts, const Ink &fill,
           const Ink &outline = kFaceOutline, double width = 1)
{
    QList<QPointF> screen;
    for (const auto &q : pts)
        screen.append(p.point(q[0], q[1], q[2]));
    Shape s = Shape::polygon(screen, fill);
    s.stroke = outline;
    s.width = width;
    return s;
}
} // namespace

// ---- Projection ----------------------------------------------------------

RoomProjection::RoomProjection(QSizeF view, qint64 width, qint64 depth)
    : view(view), width(width), depth(depth), unit(unitFor(view, width, depth))
{
}

double RoomProjection::unitFor(QSizeF view, qint64 width, qint64 depth)
{
    // A floor of n steps is n units wide and 0.48 n units high, and 2.6 more units leave headroom
    // for the walls. For 10 x 10 cells in an 880 x 578 view both limits give 40: 800 / 20 and 488
    // / 12.2.
    const double n = std::max<double>(1, double(width) + double(depth));
    const double u = std::min((view.width() - 80) / n, (view.height() - 90) / (n * 0.48 + 2.6));
    // A view smaller than its margins would give a negative unit, which would mirror the room, so
    // it becomes 0.
    return std::isfinite(u) ? std::max(0.0, u) : 0.0;
}

QPointF RoomProjection::point(double x, double y, double z) const
{
    // The origin is shifted so that the floor's left corner (0, depth) and right corner (width, 0)
    // lie equally far from the view's sides. With 10 x 6 cells, unit 40 and a view 800 wide, it
    // sits at 320 and the corners at 80 and 720.
    return QPointF((view.width() - double(width - depth) * unit) / 2 + (x - y) * unit,
                   45 + 2.6 * unit + (x + y) * unit * 0.48 - z * unit);
}

QPointF RoomProjection::floorAt(QPointF screen) const
{
    if (unit <= 0)
        return QPointF(-1, -1);
    const QPointF origin = point(0, 0, 0);
    const double a = (screen.x() - origin.x()) / unit;          // x - y
    const double b = (screen.y() - origin.y()) / (unit * 0.48); // x + y
    // Solves the sum and the difference for the position: a = 1 and b = 5 give x = 3 and y = 2.
    return QPointF((a + b) / 2, (b - a) / 2);
}

std::optional<GridCell> RoomProjection::cellAt(QPointF screen) const
{
    const QPointF f = floorAt(screen);
    // Rounding down rather than truncating keeps -0.3 out of cell 0, and testing the range before
    // the cast keeps the conversion in bounds.
    const double x = std::floor(f.x()), y = std::floor(f.y());
    if (unit <= 0 || x < 0 || y < 0 || x >= double(width) || y >= double(depth))
        return std::nullopt;
    return GridCell(qint64(x), qint64(y));
}

QRectF RoomProjection::cellFrame(qint64 x, qint64 y) const
{
    const QPointF c = point(double(x) + 0.5, double(y) + 0.5);
    return QRectF(c.x() - unit, c.y() - 0.48 * unit, 2 * unit, 0.96 * unit);
}

// ---- Order and labels ----------------------------------------------------

int RoomOrder::piece(const RoomObject &object)
{
    if (object.kind == Furnishing::rug)
        return rug;
    // x + y grows towards the viewer, so a piece at (3, 4) gets 17 and covers one at (2, 4) with
    // 16. The clamp keeps the result inside int.
    return int(std::clamp<qint64>(10 + object.x + object.y, -(1 << 20), 1 << 20));
}

QString RoomLabels::cell(qint64 x, qint64 y)
{
    return QStringLiteral("Célula %1, %2").arg(x + 1).arg(y + 1);
}

QString RoomLabels::piece(const RoomObject &object)
{
    return Furnishings::rawValue(object.kind) + QStringLiteral(", posição %1, %2").arg(object.x + 1).arg(object.y + 1);
}

// ---- Shell and walls -------------------------------------------------------

Ink wallShade(const QString &wall)
{
    const Palette::Rgb c = Palette::color(wall);
    return Ink(c.r * 0.86, c.g * 0.88, c.b * 0.82);
}

Sketch roomShell(const Studio &plan, const RoomProjection &p)
{
    Sketch out;
    const double w = double(plan.width), d = double(plan.depth);
    const Ink backWall = is(plan.wall, u"Branco") ? Ink(0.87, 0.89, 0.82) : Ink(Palette::color(plan.wall));
    out.append(face(p, {{0, 0, 0}, {w, 0, 0}, {w, 0, 2.5}, {0, 0, 2.5}}, backWall));
    out.append(face(p, {{0, 0, 0}, {0, d, 0}, {0, d, 2.5}, {0, 0, 2.5}}, wallShade(plan.wall)));

    const Ink tile = is(plan.floor, u"Areia") ? Ink(0.84, 0.76, 0.61) : Ink(Palette::color(plan.floor));
    const bool plain = is(plan.pattern, u"Liso");
    for (qint64 x = 0; x < plan.width; ++x)
        for (qint64 y = 0; y < plan.depth; ++y) {
            const double fx = double(x), fy = double(y);
            // Any pattern but Liso fades the tiles with an odd x + y slightly, giving a
            // checkerboard.
            const double alpha = plain || (x + y) % 2 == 0 ? 1.0 : 0.96;
            out.append(face(p, {{fx, fy, 0}, {fx + 1, fy, 0}, {fx + 1, fy + 1, 0}, {fx, fy + 1, 0}}, tile.withAlpha(alpha)));
        }

    // The window lies in the x = 0 wall and must follow that wall in the sketch, or the wall would
    // cover it.
    out.append(face(p, {{0, 1, 1}, {0, 2.8, 1}, {0, 2.8, 2.1}, {0, 1, 2.1}}, Ink(0.61, 0.73, 0.72)));
    return out;
}

Sketch cellDiamonds(const Studio &plan, const RoomProjection &p)
{
    Sketch out;
    for (qint64 x = 0; x < plan.width; ++x)
        for (qint64 y = 0; y < plan.depth; ++y) {
            Shape s = Shape::polygon(Diamond::corners(p.cellFrame(x, y)), Ink(1, 1, 1, 0.035));
            s.stroke = Ink(1, 1, 1, 0.14);
            s.width = 1;
            out.append(s);
        }
    return out;
}

Sketch wallPieces(const Studio &plan, const RoomProjection &p, double wallHeight)
{
    Sketch out;
    const Ink wall(Palette::color(plan.wall));
    const Ink door(Palette::color(QStringLiteral("Terracota")));
    const Ink top(Palette::color(QStringLiteral("Branco")));
    const Ink rim(Palette::color(QStringLiteral("Grafite")));
    for (const Partition &piece : plan.wallSegments()) {
        const double X = double(piece.x), Y = double(piece.y);
        const bool vertical = is(piece.axis, u"Vertical");
        const bool horizontal = is(piece.axis, u"Horizontal");
        // A vertical piece stands on the right side of its cell, any other on the bottom side: for
        // cell (2, 3) a vertical one runs from (3, 3) to (3, 4), a horizontal one from (2, 4) to
        // (3, 4).
        const double ax = vertical ? X + 1 : X, ay = vertical ? Y : Y + 1;
        const double bx = X + 1, by = Y + 1;
        const double h = piece.door ? 0.06 : wallHeight;
        out.append(face(p, {{ax, ay, 0}, {bx, by, 0}, {bx, by, h}, {ax, ay, h}}, piece.door ? door : wall,
                        Ink(0, 0, 0, 0.2), 1));
        if (!piece.door) {
            const double tx = vertical ? 0.08 : 0, ty = horizontal ? 0.08 : 0;
            out.append(face(p, {{ax, ay, wallHeight}, {bx, by, wallHeight}, {bx + tx, by + ty, wallHeight},
                                {ax + tx, ay + ty, wallHeight}},
                            top, rim, 0.5));
        }
    }
    return out;
}

// ---- Furniture ---------------------------------------------------------------

QList<PlacedPiece> placePieces(const Studio &plan, const RoomProjection &p)
{
    QList<RoomObject> objects = plan.objects;
    // Rugs all share one order, so this first sort is what keeps them back to front among
    // themselves; the stable sort by order further down preserves that.
    std::stable_sort(objects.begin(), objects.end(),
                     [](const RoomObject &a, const RoomObject &b) { return a.x + a.y < b.x + b.y; });
    QList<PlacedPiece> out;
    out.reserve(objects.size());
    const double u = p.unit;
    for (const RoomObject &o : objects) {
        PlacedPiece piece;
        piece.object = plan.orientedForWorkstation(o);
        piece.anchor = p.point(double(o.x) + 0.5, double(o.y) + 0.5);
        const QPointF centre(piece.anchor.x(), piece.anchor.y() - 0.95 * u);
        piece.frame = QRectF(centre.x() - 1.2 * u, centre.y() - 1.6 * u, 2.4 * u, 3.2 * u);
        // Ends up centred on the anchor: the frame's bottom is 0.65 u below it, so the diamond
        // spans from 0.43 u below to 0.43 u above.
        piece.highlight = QRectF(centre.x() - 0.9 * u, piece.frame.bottom() - 0.22 * u - 0.86 * u, 1.8 * u, 0.86 * u);
        piece.order = RoomOrder::piece(o);
        piece.label = RoomLabels::piece(o);
        out.append(piece);
    }
    std::stable_sort(out.begin(), out.end(), [](const PlacedPiece &a, const PlacedPiece &b) { return a.order < b.order; });
    return out;
}

// ---- Characters --------------------------------------------------------------

QList<RoomFigure> standardFigures(const World &world)
{
    const Studio plan = world.environment();
    const double w = double(plan.width), d = double(plan.depth);
    QList<RoomFigure> out;
    out.append({QStringLiteral("Tu"),
                Appearance(QStringLiteral("Claro"), QStringLiteral("Castanho"), QStringLiteral("Branco"),
                           QStringLiteral("Curto"), false),
                3.0, d - 0.7, {}, false, std::nullopt});
    out.append({QStringLiteral("Arquiteto"), plan.architect, 1.1, 2.8, {}, false, std::nullopt});
    out.append({QStringLiteral("Recursos Humanos"),
                Appearance(QStringLiteral("Mel"), QStringLiteral("Escuro"), QStringLiteral("Lavanda"),
                           QStringLiteral("Comprido"), false),
                w - 0.7, 2.3, {}, false, std::nullopt});
    // At least 1, since the modulo below would otherwise divide by zero. With 4 columns the agent
    // at index 5 wraps to x = 1.5.
    const qint64 columns = std::max<qint64>(1, plan.width);
    for (qsizetype i = 0; i < world.bots.size(); ++i) {
        const Bot &bot = world.bots[i];
        const Appearance look = bot.appearance.value_or(
            Appearance(QStringLiteral("Mel"), QStringLiteral("Escuro"), bot.color, QStringLiteral("Curto"), false));
        out.append({bot.name, look, double(i % columns) + 0.5, d - 0.4, {}, false, bot.id});
    }
    return out;
}

bool selectsFigure(const QString &name) { return is(name, u"Arquiteto") || is(name, u"Recursos Humanos"); }

PlacedFigure placeFigure(const RoomFigure &figure, const RoomProjection &p, QSizeF tagSize)
{
    // The whole frame, tag included, is centred on the raised point. For an 80 high figure and an
    // 18 high tag it is 103 high, so the figure's own middle is 11.5 above that point.
    const QPointF c = p.point(figure.x, figure.y, 0.8);
    const double width = std::max(Figure::width, tagSize.width());
    const double height = Figure::height + 5 + tagSize.height();
    PlacedFigure out;
    out.frame = QRectF(c.x() - width / 2, c.y() - height / 2, width, height);
    out.figure = QRectF(c.x() - Figure::width / 2, out.frame.top(), Figure::width, Figure::height);
    out.tag = QRectF(c.x() - tagSize.width() / 2, out.figure.bottom() + 5, tagSize.width(), tagSize.height());
    return out;
}

// ---- Clicks --------------------------------------------------------------------

bool RoomTarget::contains(QPointF point) const
{
    // Bounding boxes of neighbouring cells overlap, so a plain rectangle test would hit several
    // cells at once.
    return kind == Kind::cell ? Diamond::contains(frame, point) : frame.contains(point);
}

std::optional<RoomTarget> frontTarget(const QList<RoomTarget> &targets, QPointF point)
{
    std::optional<RoomTarget> best;
    // With >= a later target replaces an equal one, matching the paint order.
    for (const RoomTarget &t : targets)
        if (t.contains(point) && (!best || t.order >= best->order))
            best = t;
    return best;
}
