/*
 * Creates record ids, writes them as text and reads them back. Both parseUuid overloads hand their
 * characters to one template, so UTF-16 and byte input obey the same rules.
 */
#include "records/identity.h"

QUuid newId() { return QUuid::createUuid(); }

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

namespace {
template <class Ch>
std::optional<QUuid> parseShape(const Ch *s, size_t n)
{
    // Checked before any character is read; it also rules out braces and surrounding spaces.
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
        // Only ASCII gets this far, so narrowing from UTF-16 loses nothing.
        buf[i] = char(c);
    }
    buf[36] = 0;
    const QUuid id = QUuid::fromString(QLatin1StringView(buf, 36));
    // A null id can mean failure or the all-zero text, so only that text may yield it.
    if (id.isNull() && QLatin1StringView(buf, 36) != QLatin1StringView("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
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
