#pragma once
// Dates as the user reads them, in European Portuguese whatever the
// machine's locale.
#include <QDateTime>
#include <QString>

namespace Text {
// The abbreviated date style, in the local time zone: "5 de dez. de 2026";
// with the shortened time: "5 de dez. de 2026, 09:07".
QString abbreviatedDate(const QDate &day);
QString abbreviatedDateTime(const QDateTime &at);
} // namespace Text
