/*
 * Compares and searches names by their NFC form, with a shortcut for plain ASCII, which NFC leaves
 * unchanged.
 */
#include "core/text.h"
#include <QTextBoundaryFinder>

namespace Text {
static bool plainAscii(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

QString canonical(const QString &s)
{
    if (plainAscii(s))
        return s;
    return s.normalized(QString::NormalizationForm_C);
}

bool same(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    // Both must be ASCII: the Kelvin sign U+212A is not, yet its NFC form is "K".
    if (plainAscii(a) && plainAscii(b))
        return false;
    return canonical(a) == canonical(b);
}

bool containsFolded(const QString &haystack, const QString &needle)
{
    return canonical(haystack).contains(canonical(needle), Qt::CaseInsensitive);
}

qsizetype graphemes(const QString &s)
{
    // The finder starts at 0, so each step closes one character; an empty text counts 0.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QLocale locale() { return QLocale(QLocale::Portuguese, QLocale::Portugal); }

void installDefaultLocale() { QLocale::setDefault(locale()); }
} // namespace Text
