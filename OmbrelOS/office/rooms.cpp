// Rooms and the wall list derived from them. Plans are small, but the
// coordinates come from stored documents, so every sum is formed in 128 bits
// and never wraps.
#include "records/reference.h"
#include "office/studio.h"

#include <QHash>
#include <QRandomGenerator>
#include <algorithm>

namespace {
using Wide = __int128;

bool inRange(Wide v) { return v >= 0 && v <= std::numeric_limits<qint64>::max(); }

// A random (version 4) id for a derived wall piece. The plan's readers derive
// the wall list very often (the top-down plan once per drawn cell) and never
// keep these ids, so they come from the fast seeded generator rather than
// from the system's entropy source, one call each.
QUuid derivedId()
{
    quint64 bits[2];
    QRandomGenerator::global()->fillRange(bits);
    QUuid id = QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char *>(bits), sizeof bits));
    id.data3 = (id.data3 & 0x0fff) | 0x4000; // version 4
    id.data4[0] = (id.data4[0] & 0x3f) | 0x80; // RFC 4122 variant
    return id;
}

// One wall position: a side of one cell. Two pieces with the same position
// are the same wall; the later one wins.
struct WallKey {
    qint64 x;
    qint64 y;
    QString axis;
    bool operator==(const WallKey &) const = default;
};

size_t qHash(const WallKey &k, size_t seed = 0) noexcept { return qHashMulti(seed, k.x, k.y, k.axis); }

// The wall positions in first-seen order; a replaced piece keeps its slot.
class WallMap {
public:
    explicit WallMap(qsizetype expected)
    {
        slot_.reserve(expected);
        pieces_.reserve(expected);
    }

    void put(const Partition &p)
    {
        const WallKey key{p.x, p.y, p.axis};
        const auto it = slot_.constFind(key);
        if (it != slot_.constEnd()) {
            pieces_[*it] = p;
        } else {
            slot_.insert(key, pieces_.size());
            pieces_.append(p);
        }
    }

    // A closed piece of a room border; positions off the plan's top or left
    // edge (negative) have no piece.
    void border(Wide x, Wide y, const QString &axis)
    {
        if (inRange(x) && inRange(y))
            put(Partition(qint64(x), qint64(y), axis, false, derivedId()));
    }

    QList<Partition> sorted() &&
    {
        std::stable_sort(pieces_.begin(), pieces_.end(), [](const Partition &a, const Partition &b) {
            return Wide(a.x) + a.y < Wide(b.x) + b.y;
        });
        return std::move(pieces_);
    }

private:
    QHash<WallKey, qsizetype> slot_;
    QList<Partition> pieces_;
};

// Whether a piece lies on the border of the room: a horizontal one on its
// top or bottom side, any other on its left or right side.
bool onBorder(const Partition &p, const RoomZone &z)
{
    if (p.axis == Partition::horizontal())
        return (p.y == Wide(z.y) - 1 || p.y == Wide(z.y) + z.depth - 1) && z.x <= p.x && p.x < Wide(z.x) + z.width;
    return (p.x == Wide(z.x) - 1 || p.x == Wide(z.x) + z.width - 1) && z.y <= p.y && p.y < Wide(z.y) + z.depth;
}
} // namespace

bool RoomZone::contains(qint64 cx, qint64 cy) const
{
    return x <= cx && cx < Wide(x) + width && y <= cy && cy < Wide(y) + depth;
}

bool RoomZone::overlaps(const RoomZone &o) const
{
    return x < Wide(o.x) + o.width && o.x < Wide(x) + width && y < Wide(o.y) + o.depth && o.y < Wide(y) + depth;
}

QList<Partition> Studio::wallSegments() const
{
    // Room borders (capped: the capacity is only a hint) and explicit pieces.
    qint64 expected = partitions ? partitions->size() : 0;
    if (zones)
        for (const RoomZone &z : *zones)
            expected += 2 * (std::clamp<qint64>(z.width, 0, 64) + std::clamp<qint64>(z.depth, 0, 64));
    WallMap walls(qsizetype(std::min<qint64>(expected, 4096)));
    if (zones) {
        for (const RoomZone &z : *zones) {
            // A room of negative size has no border at all.
            if (z.width < 0 || z.depth < 0)
                continue;
            const Wide right = Wide(z.x) + z.width - 1;
            const Wide bottom = Wide(z.y) + z.depth - 1;
            // Columns and rows left of or above 0 would only give dropped
            // pieces, so the walk starts at 0.
            for (Wide c = std::max<Wide>(z.x, 0); c <= right; ++c) {
                walls.border(c, Wide(z.y) - 1, Partition::horizontal());
                walls.border(c, bottom, Partition::horizontal());
            }
            for (Wide r = std::max<Wide>(z.y, 0); r <= bottom; ++r) {
                walls.border(Wide(z.x) - 1, r, Partition::vertical());
                walls.border(right, r, Partition::vertical());
            }
        }
    }
    if (partitions)
        for (const Partition &p : *partitions)
            walls.put(p);
    return std::move(walls).sorted();
}

void Studio::addRoom(const RoomZone &z)
{
    if (!zones)
        zones.emplace();
    zones->append(z);
    if (!partitions)
        partitions.emplace();

    Wide dx, dy;
    QString axis;
    if (Wide(z.y) + z.depth < depth) {
        dx = Wide(z.x) + z.width / 2, dy = Wide(z.y) + z.depth - 1, axis = Partition::horizontal();
    } else if (z.y >= 1) {
        dx = Wide(z.x) + z.width / 2, dy = Wide(z.y) - 1, axis = Partition::horizontal();
    } else if (Wide(z.x) + z.width < width) {
        dx = Wide(z.x) + z.width - 1, dy = Wide(z.y) + z.depth / 2, axis = Partition::vertical();
    } else if (z.x >= 1) {
        dx = Wide(z.x) - 1, dy = Wide(z.y) + z.depth / 2, axis = Partition::vertical();
    } else {
        return; // the room spans the whole plan
    }
    // A door beyond the 64-bit range cannot be stored; such a room has none.
    constexpr Wide lo = std::numeric_limits<qint64>::min(), hi = std::numeric_limits<qint64>::max();
    if (dx < lo || dx > hi || dy < lo || dy > hi)
        return;
    const Partition door(qint64(dx), qint64(dy), axis, true);
    partitions->removeIf([&](const Partition &p) { return p.x == door.x && p.y == door.y && p.axis == door.axis; });
    partitions->append(door);
}

void Studio::dissolveRoom(const QUuid &id)
{
    if (!zones)
        return;
    const RoomZone *found = firstWithId(*zones, id);
    if (!found)
        return;
    const RoomZone room = *found;
    zones->removeIf([&](const RoomZone &z) { return z.id == id; });
    if (partitions)
        partitions->removeIf([&](const Partition &p) { return p.door && onBorder(p, room); });
}
