#pragma once
#include <QLocale>
#include <QString>

// Stored names compare by Unicode canonical equivalence: "ç" written as one
// code point or as "c" plus a combining cedilla is the same name. Nothing
// else is folded: case and surrounding blanks still count.
namespace Text {
QString canonical(const QString &s);                    // NFC form
bool same(const QString &a, const QString &b);          // canonical equivalence
// Case-insensitive containment over NFC forms, for search fields.
bool containsFolded(const QString &haystack, const QString &needle);
// Number of user-perceived characters.
qsizetype graphemes(const QString &s);

// European Portuguese, whatever the machine's locale.
QLocale locale();
void installDefaultLocale();
} // namespace Text

// Maps keyed by stored names, looked up by canonical equivalence.
#include <QMap>

namespace Text {
// The value of the first key that is the same name as `name`, or null.
template <class V>
const V *findKey(const QMap<QString, V> &map, const QString &name)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (same(it.key(), name))
            return &it.value();
    return nullptr;
}

// Removes every key that is the same name as `name`.
template <class V>
void removeKeys(QMap<QString, V> &map, const QString &name)
{
    map.removeIf([&](typename QMap<QString, V>::iterator it) { return same(it.key(), name); });
}
} // namespace Text
