#pragma once
// One cell of an office plan's floor grid. Any pair of integers is a cell;
// cells off the plan are simply never walkable. The walking operations on a
// plan (`Studio::walkable`, `Studio::route`, `Studio::seat`) are declared
// with the plan and defined in grid.cpp.
#include "office/studio.h"

#include <QHashFunctions>

struct GridCell {
    qint64 x; // column
    qint64 y; // row

    constexpr GridCell(qint64 x, qint64 y) : x(x), y(y) {}

    bool operator==(const GridCell &) const = default;
};

inline size_t qHash(const GridCell &c, size_t seed = 0) noexcept { return qHashMulti(seed, c.x, c.y); }
