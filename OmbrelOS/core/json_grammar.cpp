/*
 * Scans the raw characters of a token or a whole text by hand, keeping no state between calls. The
 * number functions work on digits alone, so no value is rounded on the way. wholeNumber does not
 * check its input: the text must already have the form isNumber accepts. hasLoneHalf and cutShort
 * are tolerant scans, meant for text that may be malformed.
 */
#include "core/json_grammar.h"

#include <QtGlobal>

#include <algorithm>
#include <string>

namespace json::grammar {

bool isNumber(std::string_view t)
{
    size_t i = 0;
    const size_t n = t.size();
    // Moves i past a run of digits and tells whether there was at least one.
    const auto digits = [&] {
        const size_t from = i;
        while (i < n && t[i] >= '0' && t[i] <= '9')
            ++i;
        return i > from;
    };
    if (i < n && t[i] == '-')
        ++i;
    // A leading zero stands alone: for "01" the scan stops at the 1 and the final comparison
    // fails.
    if (i < n && t[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < n && t[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == n;
}

namespace {

// Reads exactly four characters, so the caller checks the length first. Gives -1 if one is not a
// hex digit.
int hexValue(const char *h)
{
    int v = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = h[i];
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}

} // namespace

bool hasLoneHalf(std::string_view t)
{
    bool afterFirstHalf = false;
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        // A first half is followed at once by the escape of its second.
        if (afterFirstHalf && t[i] != '\\')
            return true;
        if (t[i] != '\\')
            continue;
        // Both characters of another escape are skipped, so the second backslash of a pair is not
        // taken for the start of a new escape.
        if (t[i + 1] != 'u' || i + 6 > t.size()) {
            if (afterFirstHalf)
                return true;
            ++i;
            continue;
        }
        const int code = hexValue(t.data() + i + 2);
        const bool first = code >= 0xD800 && code <= 0xDBFF, second = code >= 0xDC00 && code <= 0xDFFF;
        if ((second && !afterFirstHalf) || (afterFirstHalf && !second))
            return true;
        afterFirstHalf = first;
        // With the loop's own step this passes the six characters of the escape.
        i += 5;
    }
    return afterFirstHalf;
}

// Writes out only when the answer is yes.
Whole wholeNumber(std::string_view t, int64_t &out)
{
    const bool negative = !t.empty() && t.front() == '-';
    if (negative)
        t.remove_prefix(1);
    const size_t e = t.find_first_of("eE");
    std::string_view mantissa = t.substr(0, e);
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view x = t.substr(e + 1);
        const bool down = !x.empty() && x.front() == '-';
        if (!x.empty() && (x.front() == '-' || x.front() == '+'))
            x.remove_prefix(1);
        // The cap keeps a long run of exponent digits from overflowing.
        for (const char d : x)
            exponent = std::min(exponent * 10 + (d - '0'), 1000000000LL);
        exponent = down ? -exponent : exponent;
    }
    // The digits without the point; the value is digits * 10^(exponent - decimals).
    std::string digits;
    long long decimals = 0;
    const size_t point = mantissa.find('.');
    if (point == std::string_view::npos) {
        digits = std::string(mantissa);
    } else {
        digits = std::string(mantissa.substr(0, point)) + std::string(mantissa.substr(point + 1));
        decimals = (long long)(mantissa.size() - point - 1);
    }
    // Zero is settled before the size is looked at, so "0e99" is 0 and not out of range.
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        out = 0;
        return Whole::yes;
    }
    digits.erase(0, first);
    // Digits past the units must all be zeros.
    const long long units = (long long)digits.size() + exponent - decimals; // digits before the point
    if (units < (long long)digits.size()) {
        if (units <= 0 || digits.find_first_not_of('0', size_t(units)) != std::string::npos)
            return Whole::no;
        digits.resize(size_t(units));
    }
    // Checked before the zeros are appended, so a huge exponent never builds a huge string.
    if (units > 19)
        return Whole::outOfRange;
    digits.append(size_t(units - (long long)digits.size()), '0');
    // The negative side reaches one further, to 2^63.
    const uint64_t limit = negative ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1;
    uint64_t value = 0;
    for (const char d : digits) {
        value = value * 10 + uint64_t(d - '0'); // at most 19 digits: no overflow of 64 bits
    }
    if (value > limit)
        return Whole::outOfRange;
    // Negated while unsigned, since 2^63 has no positive int64_t.
    out = negative ? int64_t(0 - value) : int64_t(value);
    return Whole::yes;
}

bool cutShort(const char *p, size_t size)
{
    const char *const end = p + size;
    // Lists and objects share one count; which bracket closes which is not checked.
    qsizetype open = 0;
    while (p < end) {
        const char c = *p++;
        if (c == '"') {
            for (;;) {
                if (p >= end)
                    return true;
                const char d = *p++;
                if (d == '"')
                    break;
                // Skips the escaped character, so an escaped quote does not end the string.
                if (d == '\\')
                    ++p;
            }
        } else if (c == '[' || c == '{') {
            ++open;
        } else if (c == ']' || c == '}') {
            --open;
        }
    }
    return open > 0;
}

} // namespace json::grammar
