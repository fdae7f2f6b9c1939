#pragma once
// Calendar file text for the tests of the calendar file pieces: a calendar
// around content lines, an event, the UIDs a document read, and moments in
// UTC.
#include "core/calendar_file.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>

namespace calendarText {

inline Instant utc(int y, int mo, int d, int h, int mi = 0)
{
    return Instant::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC));
}

// A VCALENDAR around the lines, joined with CRLF.
inline QByteArray calendar(const QList<QByteArray> &lines)
{
    QByteArray out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    for (const QByteArray &l : lines)
        out += l + "\r\n";
    return out + "END:VCALENDAR\r\n";
}

// An event of the given UID, starting on 5 January 2026 at 10:00 UTC.
inline QByteArray event(const QByteArray &uid, const QList<QByteArray> &lines = {})
{
    QByteArray out = "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTART:20260105T100000Z\r\n";
    for (const QByteArray &l : lines)
        out += l + "\r\n";
    return out + "END:VEVENT\r\n";
}

inline QStringList uids(const CalendarDocument &document)
{
    QStringList out;
    for (const CalendarComponent &c : document.events)
        out << c.uid;
    return out;
}

// A zone a file defines, at +05:30 all year.
inline const QList<QByteArray> india{"BEGIN:VTIMEZONE", "TZID:Hora da Índia", "BEGIN:STANDARD", "DTSTART:19700101T000000",
                                     "TZOFFSETFROM:+0530", "TZOFFSETTO:+0530", "END:STANDARD", "END:VTIMEZONE"};

inline QString timeText(const std::optional<CalendarTime> &t)
{
    if (!t)
        return QStringLiteral("-");
    return t->date.toString(Qt::ISODate) + QLatin1Char(' ') + t->time.toString(Qt::ISODate)
         + (t->isDate ? QStringLiteral(" date") : QString()) + (t->utc ? QStringLiteral(" utc") : QString())
         + QStringLiteral(" [") + QString::fromUtf8(t->tzid) + (t->zone ? QStringLiteral("+zone]") : QStringLiteral("]"));
}

inline QString textOf(const std::optional<QString> &t) { return t ? QLatin1Char('"') + *t + QLatin1Char('"') : QStringLiteral("-"); }

// Everything a document holds, the first steps of its rules included.
inline QStringList described(const CalendarDocument &document)
{
    QStringList out;
    for (const CalendarComponent &c : document.events) {
        QStringList e{c.uid, timeText(c.recurrenceId), timeText(c.start), timeText(c.end), textOf(c.title), textOf(c.notes),
                      textOf(c.location), QString::number(c.cancelled), QString::number(c.sequence)};
        if (c.duration)
            e << QStringLiteral("%1%2d%3s").arg(c.duration->negative ? "-" : "").arg(c.duration->days).arg(c.duration->seconds);
        for (const CalendarExtraDate &x : c.extraDates)
            e << QStringLiteral("rdate ") + timeText(x.start) + QLatin1Char('/') + timeText(x.end)
                     + (x.duration ? QStringLiteral("/%1s").arg(x.duration->seconds) : QString());
        for (const CalendarTime &x : c.exclusions)
            e << QStringLiteral("exdate ") + timeText(x);
        for (const std::shared_ptr<const RecurrenceRule> &rule : c.rules) {
            e << QStringLiteral("rule");
            if (c.start && c.start->valid())
                if (std::unique_ptr<RecurrenceWalk> walk = rule->walk(*c.start, std::nullopt))
                    for (int i = 0; i < 4; ++i)
                        if (const std::optional<CalendarTime> step = walk->next())
                            e << QStringLiteral("step ") + step->date.toString(Qt::ISODate) + QLatin1Char(' ')
                                     + step->time.toString(Qt::ISODate);
        }
        out << e.join(QStringLiteral(" | "));
    }
    return out;
}

} // namespace calendarText
