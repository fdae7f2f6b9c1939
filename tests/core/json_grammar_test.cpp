// The checks the reader makes on a value's own text, case by case: the
// number grammar, whole numbers told from their digits alone, halves of
// UTF-16 pairs in escapes, and texts that stop inside a value.
#include "testing.h"

#include "core/json_grammar.h"

#include <cstring>
#include <limits>

using namespace json::grammar;

// A text has to be a number from its first character to its last, so a single blank on either side
// is enough to refuse it, and a point or an exponent mark needs a digit after it.
TEST(JsonGrammar, NumbersFollowTheJsonGrammarExactly)
{
    struct Case {
        const char *text;
        bool number;
    };
    const Case cases[] = {
        {"0", true}, {"-0", true}, {"7", true}, {"-12", true}, {"10", true}, {"0.5", true}, {"-0.25", true},
        {"1e5", true}, {"1E+5", true}, {"1e-5", true}, {"2.5E-3", true}, {"0e0", true},
        {"", false}, {"-", false}, {"+1", false}, {"01", false}, {"-01", false}, {"1.", false}, {".5", false},
        {"1e", false}, {"1e+", false}, {"1.e5", false}, {"0x1", false}, {"1 ", false}, {" 1", false},
        {"1.2.3", false}, {"--1", false}, {"Infinity", false}, {"NaN", false}, {"1e5.0", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isNumber(c.text), c.number) << '"' << c.text << '"';
}

TEST(JsonGrammar, AWholeNumberIsToldFromItsDigits)
{
    struct Case {
        const char *text;
        Whole whole;
        int64_t value;
    };
    constexpr int64_t top = std::numeric_limits<int64_t>::max(), bottom = std::numeric_limits<int64_t>::min();
    // The point moves before the verdict is given: -92233720368547758.08e2 becomes
    // -9223372036854775808, the lowest value that fits. 9223372036854775807.5e1 becomes
    // 92233720368547758075, which has no fraction left and is refused for its size, not for being
    // broken.
    const Case cases[] = {
        {"0", Whole::yes, 0}, {"-0", Whole::yes, 0}, {"42", Whole::yes, 42}, {"-17", Whole::yes, -17},
        {"1e2", Whole::yes, 100}, {"2.0", Whole::yes, 2}, {"120e-1", Whole::yes, 12}, {"0.0001e4", Whole::yes, 1},
        {"0e999999999999", Whole::yes, 0}, {"-0.0e-999", Whole::yes, 0}, {"0.000", Whole::yes, 0},
        {"9223372036854775807", Whole::yes, top}, {"-9223372036854775808", Whole::yes, bottom},
        {"9223372036854775807.0", Whole::yes, top}, {"-92233720368547758.08e2", Whole::yes, bottom},
        {"1.5", Whole::no, 0}, {"1e-1", Whole::no, 0}, {"1e-400", Whole::no, 0}, {"0.5e0", Whole::no, 0},
        {"1.0000000000000000000001", Whole::no, 0}, {"12e-1", Whole::no, 0},
        {"9223372036854775808", Whole::outOfRange, 0}, {"-9223372036854775809", Whole::outOfRange, 0},
        {"1e19", Whole::outOfRange, 0}, {"9223372036854775807.5e1", Whole::outOfRange, 0},
        {"1e999999999999999999", Whole::outOfRange, 0}, {"100000000000000000000000", Whole::outOfRange, 0},
    };
    for (const Case &c : cases) {
        // No row expects -1, so a call that answers yes without writing its result fails the
        // comparison below.
        int64_t n = -1;
        EXPECT_EQ(wholeNumber(c.text, n), c.whole) << c.text;
        // The 0 in the other rows only fills the column: what n holds after a no or an outOfRange
        // is not checked.
        if (c.whole == Whole::yes) {
            EXPECT_EQ(n, c.value) << c.text;
        }
    }
}

TEST(JsonGrammar, AnEscapedHalfOfAPairIsNoText)
{
    struct Case {
        const char *token;
        bool loneHalf;
    };
    const Case cases[] = {
        {R"("\ud83d\ude00")", false}, {R"("a\u00e9b")", false}, {R"("\\ud800")", false}, {R"("plain")", false},
        {R"("\ud800")", true}, {R"("\udc00")", true}, {R"("\ud800x")", true}, {R"("\ud83dx\ude00")", true},
        {R"("\ud83d\ude00\ude00")", true}, {R"("\ud800\n")", true}, {R"("\ud800\u0041")", true},
        {R"("\uD83D\uDE00")", false}, {R"("\uDBFF")", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hasLoneHalf(c.token), c.loneHalf) << c.token;
}

TEST(JsonGrammar, ATextCutShortStopsInsideAValue)
{
    struct Case {
        const char *text;
        bool cut;
    };
    // Being cut means ending with a bracket or a text still open, not being malformed: a bracket
    // too many is not a cut, and neither is an empty text. A bracket inside quotes counts for
    // nothing, so {"k":"}" is still open, and an escaped quote does not close its text.
    const Case cases[] = {
        {R"({"a":[1,2]})", false}, {R"(["a"])", false}, {R"("x")", false}, {"", false}, {R"(["a"]])", false},
        {R"({"a":[1,2])", true}, {R"(["a)", true}, {R"(["a\"])", true}, {R"(["a\\"])", false}, {"[", true},
        {R"({"k":"}")", true}, {R"(["]"])", false}, {R"("ab\)", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cutShort(c.text, std::strlen(c.text)), c.cut) << c.text;
}
