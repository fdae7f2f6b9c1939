/*
 * Checks the conversion between typed amounts and whole cents in both directions, using tables of
 * inputs and expected results. Parsing yields no value for text it refuses, and formatting gives
 * the Portuguese form with no-break spaces. A last loop feeds formatted amounts back into the
 * parser.
 */
#include "testing.h"

#include "finance/money.h"

#include <limits>

TEST(Money, ParseAcceptsTypedAmountsAndRefusesEverythingElse)
{
    // Before a comma, dots must mark full groups of three: "1.234,56" gives 123456, but "12.34,5"
    // is refused. Without a comma, "12.5" is a decimal and "1.234" is refused. Zero is refused as
    // well. The upper limit applies to the whole euros, so "1000000000,99" passes and "1000000001"
    // does not; leading zeros do not count towards it.
    const struct {
        QString input;
        std::optional<qint64> cents;
    } cases[] = {
        {u"12"_qs, 1200},
        {u"12,5"_qs, 1250},
        {u"12.5"_qs, 1250},
        {u"12,50"_qs, 1250},
        {u"12.50"_qs, 1250},
        {u"12,05"_qs, 1205},
        {u"1.234,56"_qs, 123456},
        {u"1234,56"_qs, 123456},
        {u"1.234.567,89"_qs, 123456789},
        {u"1.234,5"_qs, 123450},
        {u"1 234,56 €"_qs, 123456},
        {u"€ 1 234,56"_qs, 123456},
        {u"€12"_qs, 1200},
        {u"12 , 50"_qs, 1250},
        {u"1.234"_qs, std::nullopt},
        {u"1.234.567"_qs, std::nullopt},
        {u"12,345"_qs, std::nullopt},
        {u"12.34,5"_qs, std::nullopt},
        {u"1234.567,00"_qs, std::nullopt},
        {u".234,56"_qs, std::nullopt},
        {u"1,5.0"_qs, 150},
        {u"1,234.56"_qs, std::nullopt},
        {u"1,2,3"_qs, std::nullopt},
        {u"0,01"_qs, 1},
        {u"0,00"_qs, std::nullopt},
        {u"0"_qs, std::nullopt},
        {u""_qs, std::nullopt},
        {u"   "_qs, std::nullopt},
        {u"-5"_qs, std::nullopt},
        {u"+5"_qs, std::nullopt},
        {u"-0"_qs, std::nullopt},
        {u"1e3"_qs, std::nullopt},
        {u"0012"_qs, 1200},
        {u",50"_qs, std::nullopt},
        {u".5"_qs, std::nullopt},
        {u"12,"_qs, std::nullopt},
        {u"12."_qs, std::nullopt},
        {u"1000000000"_qs, 100000000000},
        {u"1000000000,99"_qs, 100000000099},
        {u"1000000001"_qs, std::nullopt},
        {u"1.000.000.001,00"_qs, std::nullopt},
        {u"12345678901234567890"_qs, std::nullopt},
        {u"12,50\u00A0€"_qs, std::nullopt},
        // Trimming takes every kind of blank and line break at the ends only.
        {u"\u00A0\t12,50\u2028\n"_qs, 1250},
        {u"\u202F12"_qs, 1200},
        {u"1\u00A0234,56"_qs, std::nullopt},
        {u"１２"_qs, std::nullopt}, // full-width digits are not ASCII digits
        {u"0000000000000000000012"_qs, 1200},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Money::parse(c.input), c.cents) << c.input.toStdString();
}

TEST(Money, FormatIsThePortugueseCurrencyForm)
{
    // Grouping starts at five whole digits: 123456 gives 1234,56, while 1234567 gives 12 345,67.
    // The qint64 minimum is included because its magnitude does not fit in a qint64, so plain
    // negation would overflow.
    const struct {
        qint64 cents;
        QString text;
    } cases[] = {
        {0, u"0,00\u00A0€"_qs},
        {5, u"0,05\u00A0€"_qs},
        {-1250, u"-12,50\u00A0€"_qs},
        {100, u"1,00\u00A0€"_qs},
        {99999, u"999,99\u00A0€"_qs},
        {123456, u"1234,56\u00A0€"_qs},
        {1234567, u"12\u00A0345,67\u00A0€"_qs},
        {123456789, u"1\u00A0234\u00A0567,89\u00A0€"_qs},
        {-123456789, u"-1\u00A0234\u00A0567,89\u00A0€"_qs},
        {100000000099, u"1\u00A0000\u00A0000\u00A0000,99\u00A0€"_qs},
        {std::numeric_limits<qint64>::min(), u"-92\u00A0233\u00A0720\u00A0368\u00A0547\u00A0758,08\u00A0€"_qs},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Money::format(c.cents), c.text) << c.cents;

    // The no-break spaces must go first, since the parser refuses them inside the text. Zero and
    // negative amounts are left out because parsing rejects them.
    for (qint64 cents : {qint64(1), qint64(1205), qint64(123456), qint64(100000000099)})
        EXPECT_EQ(Money::parse(Money::format(cents).remove(u'\u00A0')), cents);
}
