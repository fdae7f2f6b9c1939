#pragma once
#include <QString>
#include <QStringView>
#include <optional>
#include <string>

// A base-10 number of up to 38 significant digits: exact sums and products
// of amounts typed as text, without the binary fractions of a double.
// Results beyond 38 digits round half away from zero; a magnitude of
// 10^165 or more (beyond 38 digits times 10^127) is not a number, which every later
// operation keeps.
class Decimal {
public:
    static constexpr int precision = 38;
    static constexpr int maxExponent = 127;
    static constexpr int minExponent = -128;

    Decimal() = default; // zero
    static Decimal fromInteger(qint64 v);
    static Decimal notANumber();

    // Plain decimal text with "." as the separator: an optional sign,
    // digits with at most one point and at least one digit ("5.", ".5"),
    // and an optional exponent ("1e3", "2.5E-2"). Anything else, surrounding
    // blanks included, gives nothing.
    static std::optional<Decimal> parse(QStringView text);

    // Plain text: a leading "-" when negative, "." before the decimals, no
    // grouping, no exponent, no trailing zeros ("3.5", "-12", "0.001",
    // "1000"); "NaN" for not a number.
    QString toString() const;

    bool isNaN() const { return m_nan; }
    bool isZero() const { return !m_nan && m_digits.empty(); }
    bool isNegative() const { return m_negative; }

    Decimal operator-() const;
    friend Decimal operator+(const Decimal &a, const Decimal &b);
    friend Decimal operator-(const Decimal &a, const Decimal &b) { return a + (-b); }
    friend Decimal operator*(const Decimal &a, const Decimal &b);
    Decimal &operator+=(const Decimal &b) { return *this = *this + b; }
    Decimal &operator*=(const Decimal &b) { return *this = *this * b; }
    // Equal values compare equal whatever their written form (1.50 == 1.5).
    // Not a number equals only itself.
    friend bool operator==(const Decimal &a, const Decimal &b);
    // -1, 0 or 1; not a number sorts before every number.
    static int compare(const Decimal &a, const Decimal &b);

private:
    // value = (negative ? -1 : 1) * digits * 10^exponent; digits hold ASCII
    // '0'..'9', most significant first, without leading or trailing zeros
    // (empty for zero).
    static Decimal make(bool negative, std::string digits, long long exponent);

    bool m_negative = false;
    bool m_nan = false;
    std::string m_digits;
    int m_exponent = 0;
};
