#pragma once
// The hash of a value made of several parts (a row's texts, ids and flags),
// for a QHash key or for telling values apart.
//
// Qt's qHashMulti, and its hash of a list or a pair, hash each part without
// the seed they are given, and Qt hashes text without a seed by SipHash:
// on x86-64 with AES that is two to nine times slower than the hash it
// uses with a seed, the more the longer the text (a row of a long list,
// hashed as the list opens, is mostly its text). Here every part is
// hashed with the seed, and a seed of 0 (QT_HASH_SEED=0) is taken as
// another, fixed one: what these hashes key lives in memory only, never on
// disk.
#include <QHashFunctions>
#include <QList>

#include <cstddef>
#include <optional>

namespace Hashing {

// A seed for hashes kept outside a QHash, the same in every run.
inline constexpr size_t fixedSeed = size_t(0x9e3779b97f4a7c15ull);

namespace detail {
inline size_t combine(size_t h, size_t part) noexcept { return h ^ (part + 0x9e3779b9 + (h << 6) + (h >> 2)); }

template <typename T>
size_t one(const T &part, size_t seed) noexcept
{
    return qHash(part, seed);
}
template <typename T>
size_t one(const QList<T> &parts, size_t seed) noexcept
{
    size_t h = combine(seed, size_t(parts.size()));
    for (const T &part : parts)
        h = combine(h, one(part, seed));
    return h;
}
template <typename T>
size_t one(const std::optional<T> &part, size_t seed) noexcept
{
    return part ? combine(seed, one(*part, seed)) : seed;
}
} // namespace detail

template <typename... T>
size_t parts(size_t seed, const T &...part) noexcept
{
    if (seed == 0)
        seed = fixedSeed;
    size_t h = seed;
    ((h = detail::combine(h, detail::one(part, seed))), ...);
    return h;
}

} // namespace Hashing
