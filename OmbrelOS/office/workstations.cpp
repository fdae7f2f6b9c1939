// Workstations (a desk with a chair at its seat) on the active plan, the
// chair turned to its desk for drawing, and the looks of characters.
#include "office/grid.h"
#include "records/reference.h"
#include "core/text.h"
#include "office/workstations.h"

namespace {
const QString kUser = QStringLiteral("Tu");
const QString kArchitect = QStringLiteral("Arquiteto");

// The remainder of (rotation + 2) by 4 with the sign of the dividend, for
// any stored rotation (the sum itself may not fit in 64 bits).
qint64 facingRotation(qint64 rotation)
{
    const qint64 positive = ((rotation % 4 + 2) % 4 + 4) % 4; // (rotation + 2) mod 4, in 0..3
    const bool negativeSum = rotation < -2;
    return negativeSum && positive != 0 ? positive - 4 : positive;
}

// The desk and chair a new workstation adds: a desk facing down and its
// chair below it, turned up towards it.
struct Station {
    RoomObject desk;
    RoomObject chair;
};
} // namespace

RoomObject Studio::orientedForWorkstation(const RoomObject &object) const
{
    if (object.kind != Furnishing::chair)
        return object;
    const GridCell at(object.x, object.y);
    for (const RoomObject &o : objects) {
        if (o.kind == Furnishing::desk && seat(o) == at) {
            RoomObject turned = object;
            turned.rotation = facingRotation(o.rotation);
            return turned;
        }
    }
    return object;
}

Appearance Workstations::appearance(const World &world, const QString &name)
{
    if (Text::same(name, kArchitect))
        return world.environment().architect;
    if (world.coreAppearances)
        if (const Appearance *look = Text::findKey(*world.coreAppearances, name))
            return *look;
    for (const Bot &b : world.bots) {
        if (Text::same(b.name, name)) {
            if (b.appearance)
                return *b.appearance;
            break;
        }
    }
    // Unknown characters and world.agents without a look of their own.
    return Appearance(QStringLiteral("Mel"), QStringLiteral("Escuro"),
                      Text::same(name, kUser) ? QStringLiteral("Branco") : QStringLiteral("Lavanda"),
                      QStringLiteral("Curto"), false);
}

QUuid Workstations::addWorkstation(World &world, const std::optional<QString> &name)
{
    const Studio plan = world.environment();

    // Desks are looked up by id; the first object with an id counts.
    const auto seatOf = [&](const QUuid &deskID) -> std::optional<GridCell> {
        const RoomObject *desk = firstWithId(plan.objects, deskID);
        if (!desk)
            return std::nullopt;
        return plan.seat(*desk);
    };

    // The user's seat, and the seats a walk from it reaches today: a new
    // workstation must be reachable from it and must not cut any of them off.
    std::optional<GridCell> user;
    QList<GridCell> linked;
    if (world.workstations) {
        const auto own = world.workstations->constFind(kUser);
        if (own != world.workstations->constEnd())
            user = seatOf(*own);
        if (user) {
            const QSet<GridCell> reach = plan.reachableFrom(*user);
            for (const QUuid &deskID : *world.workstations) {
                const std::optional<GridCell> s = seatOf(deskID);
                if (s && (*s == *user || reach.contains(*s)))
                    linked.append(*s);
            }
        }
    }

    // Every wall or door, whatever its side, rules its cell out.
    QSet<GridCell> walled;
    for (const Partition &p : plan.wallSegments())
        walled.insert(GridCell(p.x, p.y));

    Station station{RoomObject(Furnishing::desk, 0, 0, 0, QStringLiteral("Carvalho")),
                    RoomObject(Furnishing::chair, 0, 1, 2, QStringLiteral("Grafite"))};
    for (qint64 y = 0; y + 1 < plan.depth; ++y) {
        for (qint64 x = 0; x < plan.width; ++x) {
            if (!plan.canPlace(x, y, std::nullopt, Furnishing::desk)
                || !plan.canPlace(x, y + 1, std::nullopt, Furnishing::chair)
                || walled.contains(GridCell(x, y)) || walled.contains(GridCell(x, y + 1)))
                continue;
            station.desk.x = station.chair.x = x;
            station.desk.y = y;
            station.chair.y = y + 1;
            Studio candidate = plan;
            candidate.objects.append(station.desk);
            candidate.objects.append(station.chair);
            if (user) {
                const QSet<GridCell> reach = candidate.reachableFrom(*user);
                const auto reachable = [&](const GridCell &c) { return c == *user || reach.contains(c); };
                if (!reachable(candidate.seat(station.desk))
                    || !std::all_of(linked.cbegin(), linked.cend(), reachable))
                    continue;
            }
            world.studio = std::move(candidate);
            if (name) {
                if (!world.workstations)
                    world.workstations.emplace();
                Text::removeKeys(*world.workstations, *name);
                world.workstations->insert(*name, station.desk.id);
            }
            return station.desk.id;
        }
    }
    throw WorkspaceError(QStringLiteral("Não há espaço acessível para mesa e cadeira. "
                                        "Aumenta a planta ou reorganiza o mobiliário na oficina do Arquiteto."));
}
