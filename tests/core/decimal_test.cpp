/*
 * These tests fix the behaviour of Decimal: which texts it reads, how it writes them back, and how
 * sums and products round once they need more than 38 digits. Most checks go through text, parsing
 * the operands with d() and comparing toString(), so an expected value is spelled out digit by
 * digit with no binary floating point in between. The last test covers the ends of the range,
 * where too large a value becomes not-a-number and too small a one becomes zero.
 */
#include "testing.h"

#include "core/decimal.h"

#include <limits>

namespace {
// Text that cannot be parsed records a failure naming it and yields not-a-number, so the rest of
// the test still runs instead of reading an empty optional.
Decimal d(const char *text)
{
    const std::optional<Decimal> v = Decimal::parse(QString::fromLatin1(text));
    EXPECT_TRUE(v.has_value()) << text;
    return v.value_or(Decimal::notANumber());
}
} // namespace

TEST(Decimal, ReadsPlainTextAndWritesItBackWithoutTrailingZeros)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"0", "0"},         {"-0", "0"},          {"12.50", "12.5"},  {"+7", "7"},       {"5.", "5"},
        {".5", "0.5"},      {"-3", "-3"},         {"1000", "1000"},   {"1e3", "1000"},   {"2.5E-2", "0.025"},
        {"0.000100", "0.0001"}, {"000123.4500", "123.45"},
        {"12345678901234567890123456789012345678", "12345678901234567890123456789012345678"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(d(c.in).toString(), QString::fromLatin1(c.out)) << c.in;

    // The whole text must be one number: surrounding spaces, a decimal comma, a second sign or
    // point, and an exponent without digits on both sides are each refused.
    for (const char *bad : {"", "-", ".", "+-1", "1-2", "2+", "1.2.3", " 1", "1 ", "1,5", "e3", "1e", "abc", "0x10"})
        EXPECT_FALSE(Decimal::parse(QString::fromLatin1(bad))) << bad;
}

TEST(Decimal, SumsAndProductsAreExactWithin38Digits)
{
    // Binary doubles get these wrong.
    EXPECT_EQ((d("0.1") + d("0.2")).toString(), QStringLiteral("0.3"));
    EXPECT_EQ((d("1.1") * d("1.1")).toString(), QStringLiteral("1.21"));
    EXPECT_EQ((d("1.5") + d("2")).toString(), QStringLiteral("3.5"));
    EXPECT_EQ((d("10") - d("10.01")).toString(), QStringLiteral("-0.01"));
    EXPECT_EQ((d("-2.5") * d("4")).toString(), QStringLiteral("-10"));
    EXPECT_EQ((d("-2.5") * d("-4")).toString(), QStringLiteral("10"));
    EXPECT_EQ((d("1.50") + d("-1.5")).toString(), QStringLiteral("0"));
    // Equality goes by value, so the number of decimals written does not matter.
    EXPECT_EQ(d("1.50"), d("1.5"));
    // The lowest qint64 has no positive counterpart in that type, so its sign cannot simply be
    // flipped there to get the digits.
    EXPECT_EQ(Decimal::fromInteger(std::numeric_limits<qint64>::min()).toString(),
              QStringLiteral("-9223372036854775808"));

    // 38 nines plus one carries into a 39th digit, which rounds away.
    const Decimal nines = d("99999999999999999999999999999999999999");
    EXPECT_EQ((nines + d("1")).toString(), QStringLiteral("100000000000000000000000000000000000000"));
    // Products longer than 38 digits round half away from zero.
    EXPECT_EQ((d("1234567890123456789.0123456789") * d("1000000000.5")).toString(),
              QStringLiteral("1234567890740740734074074073.4061728395"));
    // The exact product ends in .48925925053. With 29 digits before the point, 9 decimals fit in
    // 38 digits, and the remaining 53 rounds ...250 to ...251, away from zero although the value
    // is negative.
    EXPECT_EQ((d("-12345678901234567890123456789.123456789") * d("7.77")).toString(),
              QStringLiteral("-95925925062592592506259259251.489259251"));
    // The finest step is 1e-128. Half a step, 5e-129, rounds up to a whole one, while 4e-129 in
    // the next check falls to zero.
    EXPECT_EQ((d("0.5") * d("1e-128")).toString(), QString(QStringLiteral("0.") + QString(127, u'0') + u'1'));
    EXPECT_EQ((d("0.4") * d("1e-128")).toString(), QStringLiteral("0"));
    // A tiny term still decides the rounding of a long sum.
    EXPECT_EQ((d("1") + d("1e-40")).toString(), QStringLiteral("1"));
    EXPECT_EQ((d("0.5") + d("-0.25")).toString(), QStringLiteral("0.25"));
}

TEST(Decimal, BeyondTheRangeIsNotANumberAndStaysSo)
{
    const Decimal huge = d("1e164");
    EXPECT_FALSE(huge.isNaN());
    // 1e164 still fits, but ten times that does not. The next check shows that adding to the
    // result does not make it a number again.
    EXPECT_TRUE((huge * d("10")).isNaN());
    EXPECT_TRUE((huge * d("10") + d("1")).isNaN());
    EXPECT_EQ(Decimal::notANumber().toString(), QStringLiteral("NaN"));
    EXPECT_TRUE(d("1e200").isNaN());
    // Too small is treated differently from too large: it rounds to zero and remains a number.
    EXPECT_TRUE(d("1e-200").isZero());
    EXPECT_EQ(Decimal::compare(d("-1"), d("0.5")), -1);
    EXPECT_EQ(Decimal::compare(d("2"), d("2.000")), 0);
}
