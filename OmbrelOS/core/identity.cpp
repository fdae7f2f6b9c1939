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
template <class Ch>
std::optional<QUuid> parseShape(const Ch *s, size_t n)
{
    if (n != 36)
        return std::nullopt;
    char buf[37];
    for (size_t i = 0; i < 36; ++i) {
        const auto c = s[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-')
                return std::nullopt;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return std::nullopt;
        }
        buf[i] = char(c);
    }
    buf[36] = 0;
    return QUuid::fromString(QLatin1StringView(buf, 36));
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
