#include "testing.h"

#include "core/boxed.h"

#include <QList>
#include <QString>

namespace {
struct Book {
    QString name;
    QList<int> entries;
};
} // namespace

// Copies share the value until one is changed; the change goes to the
// one changed alone, whichever of the two it is.
TEST(Boxed, ACopyKeepsItsValueWhenTheOtherIsChanged)
{
    Boxed<Book> original = Book{QStringLiteral("livro"), {1, 2}};
    Boxed<Book> copy = original;
    ASSERT_EQ(&*copy, &*original);

    original.edit().entries.append(3);
    original.edit().name = QStringLiteral("mudado");
    EXPECT_EQ(copy->name, QStringLiteral("livro"));
    EXPECT_EQ(copy->entries, (QList<int>{1, 2}));
    EXPECT_EQ(original->entries, (QList<int>{1, 2, 3}));

    Boxed<Book> second = copy;
    second.edit().entries.clear();
    EXPECT_EQ(copy->entries, (QList<int>{1, 2}));
    EXPECT_TRUE(second->entries.isEmpty());

    // Emptied or replaced, the copy still holds its own.
    Boxed<Book> third = copy;
    third = std::nullopt;
    EXPECT_FALSE(third.has_value());
    EXPECT_EQ(copy->name, QStringLiteral("livro"));
}

// Reading, through a holder that may change or not, never copies the value
// while a copy shares it; changing one that nothing shares does not either.
TEST(Boxed, ReadingNeverCopiesAndAValueOfItsOwnIsChangedInPlace)
{
    Boxed<Book> mine = Book{QStringLiteral("livro"), {1, 2, 3}};
    const Boxed<Book> copy = mine;
    const Book *shared = &*copy;

    EXPECT_EQ(mine->entries.size(), 3);
    EXPECT_EQ((*mine).name, QStringLiteral("livro"));
    EXPECT_EQ(mine.value_or(Book()).entries.size(), 3);
    EXPECT_EQ(&*mine, shared);
    EXPECT_EQ(mine.operator->(), shared);

    Boxed<Book> alone = Book{QStringLiteral("só"), {}};
    const Book *own = &*alone;
    alone.edit().entries.append(1);
    EXPECT_EQ(&*alone, own);

    Boxed<Book> absent;
    EXPECT_FALSE(absent);
    EXPECT_TRUE(absent.value_or(Book{QStringLiteral("vazio"), {}}).name == QStringLiteral("vazio"));
    absent.emplace().name = QStringLiteral("novo");
    EXPECT_EQ(absent->name, QStringLiteral("novo"));
}
