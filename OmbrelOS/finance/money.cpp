#include "finance/money.h"

#include <QStringList>

namespace {
constexpr char16_t kEuro = u'\u20AC';
constexpr char16_t kNoBreakSpace = u'\u00A0';
constexpr qint64 kMaxEuros = 1000000000;

bool asciiDigits(QStringView s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Whole euros: ASCII digits only, leading zeros allowed, at most kMaxEuros.
std::optional<qint64> euros(QStringView s)
{
    if (s.isEmpty() || !asciiDigits(s))
        return std::nullopt;
    qint64 n = 0;
    for (QChar c : s) {
        n = n * 10 + (c.unicode() - u'0');
        if (n > kMaxEuros)
            return std::nullopt; // also keeps the arithmetic far from overflow
    }
    return n;
}

// "1.234.567" groups thousands properly: a first group of one to three
// digits, then groups of exactly three.
bool wellGrouped(const QString &integerPart)
{
    const QStringList groups = integerPart.split(u'.', Qt::KeepEmptyParts);
    if (groups.size() == 1)
        return true;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const qsizetype n = groups[i].size();
        const bool sized = i == 0 ? (n >= 1 && n <= 3) : n == 3;
        if (!sized || !asciiDigits(groups[i]))
            return false;
    }
    return true;
}
} // namespace

namespace Money {

std::optional<qint64> parse(const QString &text)
{
    QString s = text.trimmed();
    s.remove(kEuro);
    s.remove(u' ');

    if (s.contains(u',')) {
        const QStringList pieces = s.split(u',', Qt::KeepEmptyParts);
        if (pieces.size() != 2 || !wellGrouped(pieces[0]))
            return std::nullopt;
        s.remove(u'.');
        s.replace(u',', u'.');
    }

    const QStringList pieces = s.split(u'.', Qt::KeepEmptyParts);
    if (pieces.size() > 2)
        return std::nullopt;
    const std::optional<qint64> whole = euros(pieces[0]);
    if (!whole)
        return std::nullopt;
    qint64 cents = 0;
    if (pieces.size() == 2) {
        const QString &fraction = pieces[1];
        if (fraction.isEmpty() || fraction.size() > 2 || !asciiDigits(fraction))
            return std::nullopt;
        cents = fraction.toLongLong();
        if (fraction.size() == 1)
            cents *= 10;
    }
    const qint64 result = *whole * 100 + cents;
    if (result == 0)
        return std::nullopt;
    return result;
}

QString format(qint64 cents)
{
    // The magnitude as unsigned, so the most negative value formats too.
    const quint64 magnitude = cents < 0 ? quint64(0) - quint64(cents) : quint64(cents);
    const QString digits = QString::number(magnitude / 100);
    const unsigned fraction = unsigned(magnitude % 100);

    QString out;
    out.reserve(digits.size() + digits.size() / 3 + 6);
    if (cents < 0)
        out += u'-';
    // Portuguese groups thousands only from five integer digits on.
    const bool group = digits.size() >= 5;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (group && i > 0 && (digits.size() - i) % 3 == 0)
            out += kNoBreakSpace;
        out += digits[i];
    }
    out += u',';
    out += QChar(u'0' + fraction / 10);
    out += QChar(u'0' + fraction % 10);
    out += kNoBreakSpace;
    out += kEuro;
    return out;
}

} // namespace Money
