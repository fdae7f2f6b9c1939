/*
 * Makes random identities and converts them to and from their 36-character text. Both uuidText
 * forms end in uuidChars, and both parseUuid forms in one template that reads UTF-16 or bytes
 * without converting the text first. Malformed text gives nullopt and never a partly filled
 * identity.
 */
#include "core/identity.h"

#include <array>

QUuid newId() { return QUuid::createUuid(); }

void uuidChars(const QUuid &id, char out[36])
{
    static const char hex[] = "0123456789ABCDEF";
    uchar raw[16];
    // The first three fields are native integers; shifting out the highest byte first gives the
    // same text whatever the machine's byte order.
    for (int i = 0; i < 4; ++i)
        raw[i] = uchar(id.data1 >> (24 - 8 * i));
    raw[4] = uchar(id.data2 >> 8);
    raw[5] = uchar(id.data2);
    raw[6] = uchar(id.data3 >> 8);
    raw[7] = uchar(id.data3);
    for (int i = 0; i < 8; ++i)
        raw[8 + i] = id.data4[i];
    int o = 0;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out[o++] = '-';
        out[o++] = hex[raw[i] >> 4];
        out[o++] = hex[raw[i] & 15];
    }
}

QString uuidText(const QUuid &id)
{
    char text[36];
    uuidChars(id, text);
    // The length is passed because uuidChars writes no terminating zero.
    return QString::fromLatin1(text, 36);
}

QString uuidText(const std::optional<QUuid> &id) { return id ? uuidText(*id) : QString(); }

namespace {
// The value of each hex digit, 0xFF for any other character: a table
// rather than comparisons, whose branches a run of random digits defeats.
constexpr auto hexDigits = [] {
    std::array<uchar, 256> t{};
    for (auto &x : t)
        x = 0xFF;
    for (int c = '0'; c <= '9'; ++c)
        t[size_t(c)] = uchar(c - '0');
    for (int c = 'a'; c <= 'f'; ++c)
        t[size_t(c)] = uchar(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c)
        t[size_t(c)] = uchar(c - 'A' + 10);
    return t;
}();

template <class Ch>
uchar hexDigit(Ch c)
{
    // Without the cast, a byte above 0x7F could be negative where char is signed and index before
    // the table.
    if constexpr (sizeof(Ch) == 1)
        return hexDigits[uchar(c)];
    else
        return c < 256 ? hexDigits[size_t(c)] : uchar(0xFF);
}

// The 16 bytes straight from the hex text: loading a world reads tens of
// thousands of identities.
template <class Ch>
std::optional<QUuid> parseShape(const Ch *s, size_t n)
{
    // The length is tested first, so the dash tests and the reads below stay inside the text.
    if (n != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-')
        return std::nullopt;
    // Where each byte's first digit lies, stepping over the dashes at 8, 13, 18 and 23.
    static constexpr uchar at[16] = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
    uchar raw[16];
    uchar bad = 0;
    for (int i = 0; i < 16; ++i) {
        const uchar hi = hexDigit(s[at[i]]);
        const uchar lo = hexDigit(s[at[i] + 1]);
        bad |= hi | lo;
        raw[i] = uchar(hi << 4 | (lo & 15));
    }
    // Digits are at most 15, so only an 0xFF from the table sets the high bits: "7G" gives 0x07 |
    // 0xFF and is refused. One test after the loop covers all 32 digits.
    if (bad & 0xF0)
        return std::nullopt;
    return QUuid(uint(raw[0]) << 24 | uint(raw[1]) << 16 | uint(raw[2]) << 8 | raw[3], ushort(raw[4] << 8 | raw[5]),
                 ushort(raw[6] << 8 | raw[7]), raw[8], raw[9], raw[10], raw[11], raw[12], raw[13], raw[14], raw[15]);
}
} // namespace

std::optional<QUuid> parseUuid(QStringView text)
{
    return parseShape(text.utf16(), size_t(text.size()));
}

std::optional<QUuid> parseUuid(const char *utf8, size_t length)
{
    return parseShape(utf8, length);
}
