/*
 * Places figures, labels, clicks and wall pieces on the screen from a plan and a projection,
 * keeping no state between calls. `figureCentre` goes from cell to screen and `clickedCell` back
 * again: both start at the projection's point (0, 0) and step `unit` across and 0.48 of it down,
 * so a change of that factor in one must be made in the other.
 */
#include "office/living_scene.h"

#include "core/text.h"
#include "office/office_life.h"
#include "world/world.h"

#include <cmath>

bool LivingScene::seated(const QString &status)
{
    return Text::same(status, OfficeStatus::atDesk()) || Text::same(status, OfficeStatus::inMeeting());
}

bool LivingScene::facingAway(const World &world, const Studio &plan, const QString &name, const QString &status)
{
    if (!seated(status) || !world.workstations)
        return false;
    const QUuid *id = Text::findKey(*world.workstations, name);
    if (!id)
        return false;
    for (const RoomObject &o : plan.objects)
        if (o.id == *id) {
            // C++ keeps the sign of the remainder, so a rotation of 7 gives 3 and faces away,
            // while -1 stays -1 and does not.
            const qint64 r = o.rotation % 4;
            return r == 0 || r == 3;
        }
    return false;
}

QPointF LivingScene::figureCentre(const RoomProjection &p, double x, double y, bool seated)
{
    const QPointF origin = p.point(0, 0);
    return QPointF(origin.x() + (x - y) * p.unit,
                   origin.y() + (x + y + 1) * p.unit * 0.48 - p.unit * (seated ? 0.85 : 0.7));
}

QPointF LivingScene::labelCentre(const RoomProjection &p, const RoomZone &zone)
{
    const QPointF corner = p.point(double(zone.x), double(zone.y));
    return QPointF(corner.x(), corner.y() - 8);
}

std::optional<GridCell> LivingScene::clickedCell(const RoomProjection &p, QPointF point)
{
    // The negated test also stops a NaN unit, which `p.unit <= 0` would let through to the
    // divisions.
    if (!(p.unit > 0))
        return std::nullopt;
    const QPointF origin = p.point(0, 0);
    const double u = (point.x() - origin.x()) / p.unit;
    const double v = (point.y() - origin.y()) / (p.unit * 0.48);
    // The inverse of u = x - y, v = x + y. With a unit of 30, a click 30 right of and 57.6 below
    // the origin has u = 1, v = 4, so 2.5 and 1.5 floor to cell (2, 1). Flooring, unlike a cast,
    // keeps points just outside the plan in negative cells.
    const double fx = std::floor((u + v) / 2), fy = std::floor((v - u) / 2);
    // 2^63 is the first double beyond a signed 64-bit integer.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(fx) || !std::isfinite(fy) || fx < -limit || fx >= limit || fy < -limit || fy >= limit)
        return std::nullopt;
    return GridCell(qint64(fx), qint64(fy));
}

Sketch LivingScene::wallPieces(const Studio &plan, const RoomProjection &p, double wallHeight)
{
    Sketch out;
    const Ink wall(Palette::color(plan.wall));
    const Ink door(Palette::color(QStringLiteral("Terracota")));
    const Ink top(Palette::color(QStringLiteral("Branco")));
    const auto at = [&p](double x, double y, double z) { return p.point(x, y, z); };
    for (const Partition &piece : plan.wallSegments()) {
        const bool vertical = Text::same(piece.axis, Partition::vertical());
        const double bx = double(piece.x) + 1, by = double(piece.y) + 1;
        // A piece lies on the far edge of its cell: at (2, 4) a horizontal one runs from (2, 5) to
        // (3, 5), a vertical one from (3, 4) to (3, 5). Whatever axis is not vertical is drawn as
        // horizontal.
        const double ax = vertical ? bx : double(piece.x), ay = vertical ? double(piece.y) : by;
        const double h = piece.door ? 0.06 : wallHeight;
        Shape face = Shape::polygon({at(ax, ay, 0), at(bx, by, 0), at(bx, by, h), at(ax, ay, h)}, piece.door ? door : wall);
        face.stroke = Ink(0, 0, 0, 0.18);
        face.width = 1;
        out.append(face);
        if (!piece.door) {
            const double dx = vertical ? 0.06 : 0, dy = vertical ? 0 : 0.06;
            out.append(Shape::polygon({at(ax, ay, h), at(bx, by, h), at(bx + dx, by + dy, h), at(ax + dx, ay + dy, h)}, top));
        }
    }
    return out;
}
