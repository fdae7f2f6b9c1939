#include "core/identity.h"

QUuid newId() { return QUuid::createUuid(); }

void uuidChars(const QUuid &id, char out[36])
{
    static const char hex[] = "0123456789ABCDEF";
    uchar raw[16];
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
    return QString::fromLatin1(text, 36);
}

QString uuidText(const std::optional<QUuid> &id) { return id ? uuidText(*id) : QString(); }

namespace {
int hexDigit(char32_t c)
{
    if (c >= '0' && c <= '9')
        return int(c - '0');
    if (c >= 'a' && c <= 'f')
        return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return int(c - 'A' + 10);
    return -1;
}

// The 16 bytes straight from the hex text: loading a world reads tens of
// thousands of identities.
template <class Ch>
std::optional<QUuid> parseShape(const Ch *s, size_t n)
{
    if (n != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-')
        return std::nullopt;
    uchar raw[16];
    size_t at = 0;
    for (int i = 0; i < 16; ++i) {
        if (at == 8 || at == 13 || at == 18 || at == 23)
            ++at;
        const int hi = hexDigit(char32_t(s[at]));
        const int lo = hexDigit(char32_t(s[at + 1]));
        if (hi < 0 || lo < 0)
            return std::nullopt;
        raw[i] = uchar(hi << 4 | lo);
        at += 2;
    }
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
