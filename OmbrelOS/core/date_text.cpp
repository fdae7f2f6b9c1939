/*
 * Builds date texts from the locale that locale() gives, except the short weekdays, which come
 * from a fixed table. The overloads for an instant reduce it to a day or a time and share the same
 * patterns.
 */
#include "core/date_text.h"

#include "core/text.h"

namespace Text {
// The quotes keep "de" literal; unquoted, its d would be read as the day number.
QString abbreviatedDate(const QDate &day) { return locale().toString(day, QStringLiteral("d 'de' MMM 'de' yyyy")); }

QString abbreviatedDate(Instant at) { return abbreviatedDate(Days::localDate(at)); }

QString abbreviatedDateTime(const QDateTime &at)
{
    // Date and time must come from one local reading: 23:30 UTC, one hour ahead, is 00:30 on the
    // next day.
    const QDateTime local = at.toLocalTime();
    return abbreviatedDate(local.date()) + QStringLiteral(", ") + shortTime(local.time());
}

QString abbreviatedDateTime(Instant at) { return abbreviatedDateTime(at.toDateTime()); }

QString shortTime(const QTime &time) { return locale().toString(time, QStringLiteral("HH:mm")); }

QString shortTime(Instant at) { return shortTime(at.toDateTime().time()); }

QString completeDate(const QDate &day) { return locale().toString(day, QLocale::LongFormat); }

QString completeDate(Instant at) { return completeDate(Days::localDate(at)); }

QString monthAndYear(const QDate &day) { return locale().toString(day, QStringLiteral("MMMM 'de' yyyy")); }

QString weekday(const QDate &day) { return locale().toString(day, QStringLiteral("ddd")); }

QString shortWeekday(const QDate &day)
{
    // Monday comes first because dayOfWeek() gives 1 for it; an invalid day gives 0, hence the
    // check before indexing.
    static const QStringList names{QStringLiteral("seg."), QStringLiteral("ter."), QStringLiteral("qua."),
                                   QStringLiteral("qui."), QStringLiteral("sex."), QStringLiteral("sáb."),
                                   QStringLiteral("dom.")};
    return day.isValid() ? names.at(day.dayOfWeek() - 1) : QString();
}
} // namespace Text
