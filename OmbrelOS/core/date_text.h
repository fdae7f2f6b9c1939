#pragma once
// Dates as the user reads them, in European Portuguese whatever the
// machine's locale. Every screen and report writes its dates through these,
// so one moment reads the same wherever it is shown.
#include "core/instant.h"

#include <QDateTime>
#include <QString>

namespace Text {
// The abbreviated date style: "5 de dez. de 2026"; an instant is read on its
// day in the local time zone.
QString abbreviatedDate(const QDate &day);
QString abbreviatedDate(Instant at);
// With the shortened time: "5 de dez. de 2026, 09:07".
QString abbreviatedDateTime(const QDateTime &at);
QString abbreviatedDateTime(Instant at);
// The shortened time alone: "09:07".
QString shortTime(const QTime &time);
QString shortTime(Instant at);
// The complete date style, weekday first: "sábado, 5 de dezembro de 2026".
QString completeDate(const QDate &day);
QString completeDate(Instant at);
// A month with its year: "dezembro de 2026".
QString monthAndYear(const QDate &day);
// The day's weekday as a calendar's column names it: "sábado"; and
// abbreviated, for a column too narrow for that: "sáb.".
QString weekday(const QDate &day);
QString shortWeekday(const QDate &day);
} // namespace Text
