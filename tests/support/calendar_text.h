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

} // namespace calendarText
