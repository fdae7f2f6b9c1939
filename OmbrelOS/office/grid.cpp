// Walking on an office plan: which cells a character may stand on, the
// shortest walk between two cells around furniture and closed walls, and
// the seat in front of a desk.
#include "office/grid.h"

#include <QHash>
#include <QSet>

namespace {
// Rugs and chairs are walked over; every other piece blocks its one cell.
bool blocksFloor(Furnishing kind) { return kind != Furnishing::rug && kind != Furnishing::chair; }

// A cell one step away, or none when the step would leave the integer
// range (such a cell lies off every plan).
std::optional<GridCell> step(const GridCell &c, int dx, int dy)
{
    GridCell n = c;
    if (__builtin_add_overflow(c.x, dx, &n.x) || __builtin_add_overflow(c.y, dy, &n.y))
        return std::nullopt;
    return n;
}

// The closed side of a cell: its bottom side (horizontal) or right side.
struct ClosedSide {
    qint64 x;
    qint64 y;
    bool horizontal;
    bool operator==(const ClosedSide &) const = default;
};

size_t qHash(const ClosedSide &s, size_t seed = 0) noexcept { return qHashMulti(seed, s.x, s.y, s.horizontal); }

// What a walk on one plan needs, gathered once per route: the blocked cells
// and the closed walls (doors and pieces of unknown axis never block).
class Floor {
public:
    explicit Floor(const Studio &plan) : width_(plan.width), depth_(plan.depth)
    {
        for (const RoomObject &o : plan.objects)
            if (blocksFloor(o.kind))
                blocked_.insert(GridCell(o.x, o.y));
        const QString horizontal = Partition::horizontal(), vertical = Partition::vertical();
        for (const Partition &p : plan.wallSegments()) {
            if (p.door)
                continue;
            if (p.axis == horizontal)
                closed_.insert({p.x, p.y, true});
            else if (p.axis == vertical)
                closed_.insert({p.x, p.y, false});
        }
    }

    bool walkable(const GridCell &c) const
    {
        return c.x >= 0 && c.y >= 0 && c.x < width_ && c.y < depth_ && !blocked_.contains(c);
    }

    // Whether a closed wall lies between two 4-neighbours.
    bool walled(const GridCell &a, const GridCell &b) const
    {
        if (a.x == b.x)
            return closed_.contains({a.x, std::min(a.y, b.y), true});
        return closed_.contains({std::min(a.x, b.x), a.y, false});
    }

private:
    qint64 width_;
    qint64 depth_;
    QSet<GridCell> blocked_;
    QSet<ClosedSide> closed_;
};
} // namespace

bool Studio::walkable(const GridCell &c) const
{
    if (c.x < 0 || c.y < 0 || c.x >= width || c.y >= depth)
        return false;
    for (const RoomObject &o : objects)
        if (o.x == c.x && o.y == c.y && blocksFloor(o.kind))
            return false;
    return true;
}

namespace {
// Breadth-first search from `from` over walkable cells, crossing no closed
// wall, until `target` is reached (or everything reachable, without one).
// Each reached cell maps to the first cell that reached it, which settles
// ties by the neighbour order; `from` maps to itself.
QHash<GridCell, GridCell> search(const Studio &plan, const Floor &floor, const GridCell &from, const GridCell *target)
{
    QList<GridCell> queue{from};
    QHash<GridCell, GridCell> cameFrom;
    cameFrom.reserve(qsizetype(std::clamp<qint64>(plan.width, 1, 64) * std::clamp<qint64>(plan.depth, 1, 64)));
    cameFrom.insert(from, from);
    static constexpr int moves[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (qsizetype next = 0; next < queue.size(); ++next) {
        const GridCell current = queue.at(next);
        for (const auto &m : moves) {
            const std::optional<GridCell> n = step(current, m[0], m[1]);
            if (!n || cameFrom.contains(*n) || !floor.walkable(*n) || floor.walled(current, *n))
                continue;
            cameFrom.insert(*n, current);
            if (target && *n == *target)
                return cameFrom;
            queue.append(*n);
        }
    }
    return cameFrom;
}
} // namespace

QList<GridCell> Studio::route(const GridCell &from, const GridCell &to) const
{
    if (from == to)
        return {};
    const Floor floor(*this);
    if (!floor.walkable(to))
        return {};
    const QHash<GridCell, GridCell> cameFrom = search(*this, floor, from, &to);
    if (!cameFrom.contains(to))
        return {};
    QList<GridCell> walk{to};
    for (GridCell c = cameFrom.value(to, from); c != from; c = cameFrom.value(c, from))
        walk.append(c);
    std::reverse(walk.begin(), walk.end());
    return walk;
}

QSet<GridCell> Studio::reachableFrom(const GridCell &from) const
{
    QSet<GridCell> cells;
    const QHash<GridCell, GridCell> cameFrom = search(*this, Floor(*this), from, nullptr);
    for (auto it = cameFrom.keyBegin(); it != cameFrom.keyEnd(); ++it)
        if (*it != from)
            cells.insert(*it);
    return cells;
}

GridCell Studio::seat(const RoomObject &o) const
{
    // The remainder keeps the sign of the rotation; wrap it into 0..3.
    static constexpr int offsets[4][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
    const int r = int((o.rotation % 4 + 4) % 4);
    // An object on the last representable column or row has its seat off
    // every plan; keep it there rather than wrap around.
    const GridCell at(o.x, o.y);
    return step(at, offsets[r][0], offsets[r][1]).value_or(at);
}
