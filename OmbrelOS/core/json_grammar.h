#pragma once
// What the reader checks on a value's own text, where the parser's answer
// alone cannot tell: the grammar of a number, whether a number is whole
// (from its digits, never through a double), a \u escape of half a UTF-16
// pair, whether a text stops inside a string, list or object, and the
// blanks and escapes around tokens.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace json::grammar {

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool isNumber(std::string_view t);

// Whether a JSON number's text is a whole number, and which, from its
// digits alone.
enum class Whole { yes, no, outOfRange };
Whole wholeNumber(std::string_view t, int64_t &out);

// Whether a string token the parser refused holds a \u escape of half a
// UTF-16 pair without its other half: text that is no UTF-8, rather than a
// badly written escape.
bool hasLoneHalf(std::string_view t);

// Whether the text ends inside a text or inside a list or object.
bool cutShort(const char *p, size_t size);

// The blanks JSON allows between tokens.
inline bool isBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// A token as the parser gives it, without the blanks after it.
inline std::string_view withoutBlanks(std::string_view t)
{
    while (!t.empty() && isBlank(t.back()))
        t.remove_suffix(1);
    return t;
}

// Whether a backslash lies in [from, to): a key or text with an escape.
inline bool hasEscape(const char *from, const char *to)
{
    for (; from < to; ++from)
        if (*from == '\\')
            return true;
    return false;
}

} // namespace json::grammar
