#include "core/date_text.h"

#include "core/text.h"

namespace Text {
QString abbreviatedDate(const QDate &day) { return locale().toString(day, QStringLiteral("d 'de' MMM 'de' yyyy")); }

QString abbreviatedDateTime(const QDateTime &at)
{
    return abbreviatedDate(at.date()) + QStringLiteral(", ") + locale().toString(at.time(), QStringLiteral("HH:mm"));
}
} // namespace Text
