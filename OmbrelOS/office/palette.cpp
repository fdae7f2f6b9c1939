/*
 * Resolves a stored colour name to an RGB value by scanning one constant table, and hands out the
 * fixed name lists the editors offer. The lists and the table are separate, so a listed name
 * without a row, as Branco is, still resolves, through the fallback.
 */
#include "office/palette.h"
#include "core/text.h"

namespace Palette {
namespace {
struct Row {
    const char16_t *name;
    Rgb rgb;
};
// Names are written precomposed (NFC), so a canonical argument compares
// with plain equality.
constexpr Row rows[] = {
    {u"Areia", {0.76, 0.73, 0.64}},
    {u"Sálvia", {0.52, 0.64, 0.56}},
    {u"Lavanda", {0.65, 0.55, 0.80}},
    {u"Lilás", {0.65, 0.55, 0.80}},
    {u"Terracota", {0.77, 0.43, 0.32}},
    {u"Azul", {0.39, 0.62, 0.77}},
    {u"Grafite", {0.20, 0.23, 0.28}},
    {u"Escuro", {0.20, 0.23, 0.28}},
    {u"Lima", {0.76, 0.88, 0.43}},
    {u"Carvalho", {0.65, 0.45, 0.29}},
    {u"Castanho", {0.65, 0.45, 0.29}},
    {u"Nogueira", {0.36, 0.25, 0.20}},
    {u"Claro", {0.94, 0.78, 0.65}},
    {u"Mel", {0.78, 0.55, 0.37}},
    {u"Escuro pele", {0.42, 0.28, 0.22}},
    {u"Loiro", {0.91, 0.76, 0.40}},
};
} // namespace

const QStringList &finishes()
{
    // Built once on the first call, so the returned reference stays valid for later callers.
    static const QStringList list{
        QStringLiteral("Carvalho"), QStringLiteral("Nogueira"), QStringLiteral("Lavanda"), QStringLiteral("Lima"),
        QStringLiteral("Azul"), QStringLiteral("Branco"), QStringLiteral("Terracota"),
    };
    return list;
}

const QStringList &surfaces()
{
    static const QStringList list{
        QStringLiteral("Areia"), QStringLiteral("Sálvia"), QStringLiteral("Lavanda"), QStringLiteral("Terracota"),
        QStringLiteral("Azul"), QStringLiteral("Grafite"), QStringLiteral("Branco"), QStringLiteral("Carvalho"),
    };
    return list;
}

Rgb color(const QString &name)
{
    const QString n = Text::canonical(name);
    // The whole name must match, so Escuro pele never lands on Escuro; synonyms such as Lavanda
    // and Lilás need a row each.
    for (const Row &row : rows)
        if (n == QStringView(row.name))
            return row.rgb;
    return fallback;
}

} // namespace Palette
