/*
 * Pins the office palette: which names each of its two lists offers and in which order, and which
 * colour a name resolves to. The lists and the colour lookup are checked apart, because the lookup
 * knows names that neither list holds, such as Mel and Loiro.
 */
#include "testing.h"

#include "office/palette.h"

TEST(Palette, ListsHoldTheirNamesInOrder)
{
    // QStringList equality compares length and order too, so adding or moving a name fails here.
    EXPECT_EQ(Palette::finishes(), (QStringList{"Carvalho", "Nogueira", "Lavanda", "Lima", "Azul", "Branco", "Terracota"}));
    EXPECT_EQ(Palette::surfaces(),
              (QStringList{"Areia", QStringLiteral("Sálvia"), "Lavanda", "Terracota", "Azul", "Grafite", "Branco", "Carvalho"}));
    EXPECT_FALSE(Palette::finishes().contains(QStringLiteral("Areia")));
    EXPECT_FALSE(Palette::surfaces().contains(QStringLiteral("Nogueira")));
}

TEST(Palette, ColourOfAName)
{
    using Palette::Rgb;
    // A match needs the exact letters: a different case, a dropped accent or a trailing space
    // gives the fallback, and so does a null name, while a decomposed accent still matches.
    struct Case { QString name; Rgb rgb; } cases[] = {
        {QStringLiteral("Areia"), {0.76, 0.73, 0.64}},
        {QStringLiteral("Sálvia"), {0.52, 0.64, 0.56}},
        {QStringLiteral("Sa\u0301lvia"), {0.52, 0.64, 0.56}}, // decomposed accent, same name
        {QStringLiteral("Lilás"), {0.65, 0.55, 0.80}},
        {QStringLiteral("Lavanda"), {0.65, 0.55, 0.80}},
        {QStringLiteral("Terracota"), {0.77, 0.43, 0.32}},
        {QStringLiteral("Azul"), {0.39, 0.62, 0.77}},
        {QStringLiteral("Grafite"), {0.20, 0.23, 0.28}},
        {QStringLiteral("Escuro"), {0.20, 0.23, 0.28}},
        {QStringLiteral("Escuro pele"), {0.42, 0.28, 0.22}},
        {QStringLiteral("Lima"), {0.76, 0.88, 0.43}},
        {QStringLiteral("Castanho"), {0.65, 0.45, 0.29}},
        {QStringLiteral("Carvalho"), {0.65, 0.45, 0.29}},
        {QStringLiteral("Nogueira"), {0.36, 0.25, 0.20}},
        {QStringLiteral("Claro"), {0.94, 0.78, 0.65}},
        {QStringLiteral("Mel"), {0.78, 0.55, 0.37}},
        {QStringLiteral("Loiro"), {0.91, 0.76, 0.40}},
        {QStringLiteral("Branco"), Palette::fallback},
        {QStringLiteral("areia"), Palette::fallback},
        {QStringLiteral("Salvia"), Palette::fallback},
        {QStringLiteral("Azul "), Palette::fallback},
        {QString(), Palette::fallback},
        {QStringLiteral("Fúcsia"), Palette::fallback},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Palette::color(c.name), c.rgb) << c.name.toStdString();
    // The table compares misses with the constant itself, so only this line ties it to numbers.
    EXPECT_EQ(Palette::fallback, (Rgb{0.92, 0.92, 0.87}));
}
