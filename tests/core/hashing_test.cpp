#include "core/hashing.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <optional>

namespace {

// A part that notes the seed it is hashed with: text hashed without one is
// hashed by Qt's slow hash.
struct Part {
    int value = 0;
};
QList<size_t> seen;
size_t qHash(const Part &p, size_t seed = 0)
{
    seen.append(seed);
    return size_t(p.value) ^ seed;
}

} // namespace

TEST(Hashing, EveryPartIsHashedWithTheSeedGivenAndNeverWithoutOne)
{
    const size_t seed = 12345;
    const struct Case {
        const char *what;
        std::function<size_t(size_t)> hash;
        qsizetype parts;
    } cases[] = {
        {"parts side by side", [](size_t s) { return Hashing::parts(s, Part{1}, Part{2}, 3, QStringLiteral("x")); }, 2},
        {"a list's items", [](size_t s) { return Hashing::parts(s, QList<Part>{{1}, {2}, {3}}); }, 3},
        {"an optional's value", [](size_t s) { return Hashing::parts(s, std::optional<Part>(Part{4})); }, 1},
    };
    for (const Case &c : cases) {
        seen.clear();
        c.hash(seed);
        EXPECT_EQ(seen, QList<size_t>(c.parts, seed)) << c.what;
        // A seed of 0 (Qt's when QT_HASH_SEED=0) is taken as another.
        seen.clear();
        c.hash(0);
        ASSERT_EQ(seen.size(), c.parts) << c.what;
        EXPECT_NE(seen.first(), 0u) << c.what;
        EXPECT_EQ(c.hash(0), c.hash(0)) << c.what;
    }
}

TEST(Hashing, ValuesThatDifferInAnyPartOrInTheirOrderHashApart)
{
    const size_t seed = Hashing::fixedSeed;
    const QString text = QStringLiteral("Procedimento de entrega");
    const size_t base = Hashing::parts(seed, text, QString(), true, 7);
    EXPECT_EQ(base, Hashing::parts(seed, QString(text), QString(), true, 7));
    EXPECT_NE(base, Hashing::parts(seed, text, QString(), false, 7));
    EXPECT_NE(base, Hashing::parts(seed, text + u'.', QString(), true, 7));
    EXPECT_NE(base, Hashing::parts(seed, QString(), text, true, 7));
    EXPECT_NE(base, Hashing::parts(seed, text, QString(), true, 8));
    // A list's items are not a list of other lengths' run together.
    EXPECT_NE(Hashing::parts(seed, QStringList{QStringLiteral("ab"), QString()}),
              Hashing::parts(seed, QStringList{QStringLiteral("ab")}));
    EXPECT_NE(Hashing::parts(seed, std::optional<QString>()), Hashing::parts(seed, std::optional<QString>(QString())));
}
