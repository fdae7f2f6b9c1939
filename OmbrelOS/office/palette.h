#pragma once
// The colour names the editors offer and the one function that turns any
// stored colour name into the colour it is drawn with. Fixed in the
// program; nothing of it is stored.
#include <QStringList>

namespace Palette {

// An opaque sRGB colour, components 0..1.
struct Rgb {
    double r = 0;
    double g = 0;
    double b = 0;
    bool operator==(const Rgb &) const = default;
};

// Finishes of furniture and outfits: "Carvalho", "Nogueira", "Lavanda",
// "Lima", "Azul", "Branco", "Terracota".
const QStringList &finishes();
// Floors and walls: "Areia", "Sálvia", "Lavanda", "Terracota", "Azul",
// "Grafite", "Branco", "Carvalho".
const QStringList &surfaces();

// The colour of a name, compared by canonical equivalence (case, accents
// and blanks count); any unknown name, "Branco" among them, is off-white.
Rgb color(const QString &name);
inline constexpr Rgb fallback{0.92, 0.92, 0.87};

} // namespace Palette
