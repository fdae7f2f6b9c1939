/*
 * Finishes the welcome flow on a freshly seeded world and checks that the space it adds is not
 * personal, so it can still be archived.
 */
#include "testing.h"

#include "app/welcome.h"
#include "world/campus.h"

TEST(Welcome, TheFirstActivityNeverBecomesASecondPersonalOffice)
{
    World w = ProductSeed::world();
    Welcome::finish(w, {QStringLiteral("Ana"), QStringLiteral("Atelier"), QString(), QStringLiteral("sun.max")}, true);
    ASSERT_EQ(w.spaces->size(), 2);
    const CampusSpace added = w.spaces->last();
    EXPECT_EQ(added.symbol, QStringLiteral("sun.max"));
    // The optional has to hold false; an empty one fails here too.
    EXPECT_EQ(added.personal, std::optional<bool>(false));

    // It can be removed like any other space; the seeded office stays.
    EXPECT_NO_THROW(Campus::archiveSpace(added.id, w));
    EXPECT_EQ(w.spaces->size(), 1);
    EXPECT_EQ(w.spaces->first().personal, std::optional<bool>(true));
}
