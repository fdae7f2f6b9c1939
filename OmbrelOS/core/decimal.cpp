/*
 * Does decimal arithmetic on strings of digits: a value is a sign, its digits as text and a power
 * of ten. Integers, parsed text, sums and products pass through make, which rounds to the
 * precision and brings the result to a single form, with no leading or trailing zeros and with
 * zero as no digits at all. Equality and printing rely on that form. A result too large becomes
 * not-a-number, which sums and products then pass on.
 */
#include "core/decimal.h"

#include <algorithm>
#include <vector>

namespace {

using i64 = long long;

// Magnitude comparison of two digit strings of the same exponent alignment.
int compareMagnitude(const std::string &a, const std::string &b)
{
    // Neither string may start with a zero: the longer one is then the larger, and at equal length
    // text order is number order.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string addMagnitudes(const std::string &a, const std::string &b)
{
    std::string out;
    out.reserve(std::max(a.size(), b.size()) + 1);
    int carry = 0;
    // Runs on while a carry is left, so the sum may be one digit longer: 99 + 1 gives 100.
    for (size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
        int d = carry;
        if (i < a.size())
            d += a[a.size() - 1 - i] - '0';
        if (i < b.size())
            d += b[b.size() - 1 - i] - '0';
        out.push_back(char('0' + d % 10));
        carry = d / 10;
    }
    std::reverse(out.begin(), out.end());
    return out;
}

// a - b, for a >= b.
std::string subtractMagnitudes(const std::string &a, const std::string &b)
{
    std::string out;
    out.reserve(a.size());
    int borrow = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        int d = (a[a.size() - 1 - i] - '0') - borrow;
        if (i < b.size())
            d -= b[b.size() - 1 - i] - '0';
        // Here d lies between -10 and 9, so adding 10 before the remainder gives the right digit.
        // The result keeps the length of a, as in 100 - 1 = 099; make strips the zeros.
        borrow = d < 0;
        out.push_back(char('0' + (d + 10) % 10));
    }
    std::reverse(out.begin(), out.end());
    return out;
}

std::string multiplyMagnitudes(const std::string &a, const std::string &b)
{
    std::string out(a.size() + b.size(), '0');
    // Each slot collects its column's products before the carries are settled from the right: 12 *
    // 34 collects 0, 3, 10, 8 and ends as 0408.
    std::vector<int> acc(a.size() + b.size(), 0);
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j)
            acc[i + j + 1] += (a[i] - '0') * (b[j] - '0');
    for (size_t k = acc.size(); k-- > 1;) {
        acc[k - 1] += acc[k] / 10;
        acc[k] %= 10;
    }
    for (size_t k = 0; k < acc.size(); ++k)
        out[k] = char('0' + acc[k]);
    return out;
}

} // namespace

Decimal Decimal::make(bool negative, std::string digits, long long exponent)
{
    // Leading zeros carry nothing.
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return Decimal();
    digits.erase(0, first);

    // Keep `precision` significant digits, and no digit below 10^minExponent;
    // what is dropped rounds half away from zero.
    i64 drop = std::max<i64>(0, i64(digits.size()) - precision);
    drop = std::max(drop, minExponent - exponent);
    if (drop > 0) {
        // Dropping more digits than there are leaves less than a tenth of the last place kept, so
        // zero. Dropping exactly all of them still rounds by the first: 7 becomes 1 in that place,
        // 3 becomes zero.
        if (drop > i64(digits.size()))
            return Decimal();
        const bool up = drop <= i64(digits.size()) && digits[digits.size() - drop] >= '5';
        digits.resize(digits.size() - drop);
        exponent += drop;
        if (up)
            digits = addMagnitudes(digits.empty() ? std::string("0") : digits, "1");
        if (digits.empty() || digits.find_first_not_of('0') == std::string::npos)
            return Decimal();
        if (i64(digits.size()) > precision) { // 99..9 rounded up to 100..0
            digits.pop_back();
            ++exponent;
        }
    }
    // Trailing zeros go into the exponent, so one value has one form.
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    // A large value may still fit with zeros written out in the digits.
    if (exponent > maxExponent) {
        // Counts the digits the value would have with its exponent brought down to maxExponent. A
        // value that fits keeps its larger exponent, so m_exponent may exceed maxExponent.
        if (i64(digits.size()) + (exponent - maxExponent) > precision)
            return notANumber();
    }
    Decimal d;
    d.m_negative = negative;
    d.m_digits = std::move(digits);
    d.m_exponent = int(exponent);
    return d;
}

Decimal Decimal::fromInteger(qint64 v)
{
    const bool negative = v < 0;
    // Magnitude of the most negative value without overflow.
    const quint64 m = negative ? quint64(0) - quint64(v) : quint64(v);
    return make(negative, std::to_string(m), 0);
}

Decimal Decimal::notANumber()
{
    Decimal d;
    d.m_nan = true;
    return d;
}

std::optional<Decimal> Decimal::parse(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    std::string digits;
    i64 exponent = 0;
    bool seenDigit = false, seenPoint = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            seenDigit = true;
            // Zeros before the first other digit are not stored, but after the point they still
            // lower the exponent: 0.05 becomes the digit 5 with exponent -2.
            if (digits.empty() && c == u'0') {
                if (seenPoint)
                    --exponent;
            } else if (digits.size() < 400) { // far beyond what rounding looks at
                digits.push_back(char(c.unicode()));
                if (seenPoint)
                    --exponent;
            } else if (!seenPoint) {
                // A whole-number digit that is not stored still counts as a power of ten; one
                // after the point is simply dropped.
                ++exponent;
            }
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!seenDigit)
        return std::nullopt;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            expNegative = text[i++] == u'-';
        i64 e = 0;
        bool any = false;
        for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
            any = true;
            // The cap keeps a long exponent from overflowing, while the loop still reads all its
            // digits.
            e = std::min<i64>(e * 10 + (text[i].unicode() - '0'), 100000);
        }
        if (!any)
            return std::nullopt;
        exponent += expNegative ? -e : e;
    }
    if (i != n)
        return std::nullopt;
    Decimal d = make(negative, std::move(digits), exponent);
    if (d.isZero())
        d.m_negative = false;
    return d;
}

QString Decimal::toString() const
{
    if (m_nan)
        return QStringLiteral("NaN");
    if (m_digits.empty())
        return QStringLiteral("0");
    std::string out;
    if (m_negative)
        out.push_back('-');
    // The digits left of the point: 125 with exponent -1 has 2 and prints 12.5; with exponent -5
    // it has -2, so two zeros follow the point, 0.00125.
    const i64 intDigits = i64(m_digits.size()) + m_exponent;
    if (m_exponent >= 0) {
        out += m_digits;
        out.append(size_t(m_exponent), '0');
    } else if (intDigits > 0) {
        out += m_digits.substr(0, size_t(intDigits));
        out.push_back('.');
        out += m_digits.substr(size_t(intDigits));
    } else {
        out += "0.";
        out.append(size_t(-intDigits), '0');
        out += m_digits;
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

Decimal Decimal::operator-() const
{
    Decimal d = *this;
    // Zero is left alone, since equality compares signs and a negative zero would differ from
    // zero.
    if (!d.m_nan && !d.m_digits.empty())
        d.m_negative = !d.m_negative;
    return d;
}

Decimal operator+(const Decimal &a, const Decimal &b)
{
    if (a.m_nan || b.m_nan)
        return Decimal::notANumber();
    if (a.isZero())
        return b;
    if (b.isZero())
        return a;
    // Align both on the smaller exponent and add exactly; exponents are
    // bounded, so the aligned digits stay a few hundred long at most.
    const int e = std::min(a.m_exponent, b.m_exponent);
    const i64 gap = i64(std::max(a.m_exponent, b.m_exponent)) - e;
    const Decimal &big = a.m_exponent >= b.m_exponent ? a : b;
    const Decimal &small = a.m_exponent >= b.m_exponent ? b : a;
    std::string x = big.m_digits, y = small.m_digits;
    const i64 exponent = e;
    // Zeros bring the operand with the larger exponent down to the smaller one: 12.5 + 0.25 adds
    // 1250 and 25 at exponent -2, giving 1275, which is 12.75.
    x.append(size_t(gap), '0');
    std::string digits;
    bool negative;
    if (a.m_negative == b.m_negative) {
        digits = addMagnitudes(x, y);
        negative = a.m_negative;
    } else if (compareMagnitude(x, y) >= 0) {
        // With opposite signs the larger magnitude gives the sign. Equal magnitudes leave only
        // zeros, which make turns into plain zero.
        digits = subtractMagnitudes(x, y);
        negative = big.m_negative;
    } else {
        digits = subtractMagnitudes(y, x);
        negative = small.m_negative;
    }
    return Decimal::make(negative, std::move(digits), exponent);
}

Decimal operator*(const Decimal &a, const Decimal &b)
{
    if (a.m_nan || b.m_nan)
        return Decimal::notANumber();
    if (a.isZero() || b.isZero())
        return Decimal();
    return Decimal::make(a.m_negative != b.m_negative, multiplyMagnitudes(a.m_digits, b.m_digits),
                         i64(a.m_exponent) + b.m_exponent);
}

bool operator==(const Decimal &a, const Decimal &b)
{
    if (a.m_nan || b.m_nan)
        return a.m_nan && b.m_nan;
    // As each value has one form, 1.50 and 1.5 hold the same digits and exponent and need no
    // arithmetic to compare equal.
    return a.m_negative == b.m_negative && a.m_digits == b.m_digits && (a.m_digits.empty() || a.m_exponent == b.m_exponent);
}

int Decimal::compare(const Decimal &a, const Decimal &b)
{
    // Not-a-number has a fixed place: equal to itself and below every number.
    if (a.m_nan || b.m_nan)
        return a.m_nan == b.m_nan ? 0 : (a.m_nan ? -1 : 1);
    const Decimal d = a - b;
    if (d.isZero())
        return 0;
    return d.m_negative ? -1 : 1;
}
