#pragma once
// Calendar folders on disk, as desktop calendar tools keep them, made in a
// temporary folder that goes away with the fixture.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "calendar/services/bridge.h"
#include "calendar/services/folder_calendar_store.h"
#include "platform/memory_preferences.h"
#include "until.h"

namespace fixture {

// A VCALENDAR around the given lines (joined with CRLF, as the format asks).
inline QByteArray ics(const QStringList &lines)
{
    QStringList all{QStringLiteral("BEGIN:VCALENDAR"), QStringLiteral("VERSION:2.0"),
                    QStringLiteral("PRODID:-//Teste//PT")};
    all += lines;
    all << QStringLiteral("END:VCALENDAR");
    return all.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

inline QStringList vevent(const QString &uid, const QStringList &lines)
{
    QStringList out{QStringLiteral("BEGIN:VEVENT"), QStringLiteral("UID:") + uid,
                    QStringLiteral("DTSTAMP:20251201T000000Z")};
    out += lines;
    out << QStringLiteral("END:VEVENT");
    return out;
}

// A zone definition as calendar servers write it beside the events: the
// zone's standard offset ("+0530") and, when given, its summer offset, kept
// from the last Sunday of March to the last Sunday of October.
inline QStringList vtimezone(const QString &tzid, const QString &standard, const QString &summer = {})
{
    QStringList out{QStringLiteral("BEGIN:VTIMEZONE"), QStringLiteral("TZID:") + tzid,
                    QStringLiteral("BEGIN:STANDARD"), QStringLiteral("DTSTART:19701025T020000"),
                    QStringLiteral("TZOFFSETFROM:") + (summer.isEmpty() ? standard : summer),
                    QStringLiteral("TZOFFSETTO:") + standard};
    if (!summer.isEmpty())
        out << QStringLiteral("RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU");
    out << QStringLiteral("END:STANDARD");
    if (!summer.isEmpty())
        out << QStringLiteral("BEGIN:DAYLIGHT") << QStringLiteral("DTSTART:19700329T010000")
            << QStringLiteral("TZOFFSETFROM:") + standard << QStringLiteral("TZOFFSETTO:") + summer
            << QStringLiteral("RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU") << QStringLiteral("END:DAYLIGHT");
    out << QStringLiteral("END:VTIMEZONE");
    return out;
}

// A calendar that libical takes seconds to parse (tens of thousands of
// unreadable exclusions in one event: its parser walks the event's whole
// list of properties to drop each one), as crafted files do.
inline QByteArray slowToParse()
{
    QByteArray out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:lento@teste\r\nSUMMARY:Lento\r\n"
                     "DTSTART:20260105T100000Z\r\n";
    for (int i = 0; i < 40000; ++i)
        out += "EXDATE:nada\r\n";
    return out + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

class CalendarFolders {
public:
    CalendarFolders() { root = dir.path() + QStringLiteral("/calendars"); QDir().mkpath(root); }
    ~CalendarFolders()
    {
        // Read-only folders must open again for the temporary folder to go.
        for (const QString &f : readOnly)
            QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString calendar(const QString &id, const QString &title = {})
    {
        const QString path = root + QLatin1Char('/') + id;
        QDir().mkpath(path);
        if (!title.isEmpty())
            write(id, QStringLiteral("displayname"), title.toUtf8() + "\n");
        return path;
    }
    QString write(const QString &calendarID, const QString &file, const QByteArray &content)
    {
        const QString path = root + QLatin1Char('/') + calendarID + QLatin1Char('/') + file;
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
        return path;
    }
    void makeReadOnly(const QString &calendarID)
    {
        const QString path = root + QLatin1Char('/') + calendarID;
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                        QFileDevice::ExeGroup);
        readOnly << path;
    }

    // The calendars of the acceptance scenario, around 1 January 2026 (Lisbon):
    // - "trabalho" (Trabalho): a daily stand-up from 2 December 2025 at 09:00,
    //   without 3 January, with 5 January moved to 14:00; a meeting in New
    //   York's time; an event without a title;
    // - "feriados" (Feriados, read-only): New Year's Day, all day;
    // - "pessoal" (Pessoal): a dinner, a calendar no space chose.
    void acceptance()
    {
        calendar(QStringLiteral("trabalho"), QStringLiteral("Trabalho"));
        write(QStringLiteral("trabalho"), QStringLiteral("standup.ics"),
              ics(vevent(QStringLiteral("standup@teste"),
                         {QStringLiteral("SUMMARY:Reunião diária"),
                          QStringLiteral("DTSTART;TZID=Europe/Lisbon:20251202T090000"),
                          QStringLiteral("DTEND;TZID=Europe/Lisbon:20251202T093000"), QStringLiteral("RRULE:FREQ=DAILY"),
                          QStringLiteral("EXDATE;TZID=Europe/Lisbon:20260103T090000")})
                  + vevent(QStringLiteral("standup@teste"),
                           {QStringLiteral("SUMMARY:Reunião diária (mudada)"),
                            QStringLiteral("RECURRENCE-ID;TZID=Europe/Lisbon:20260105T090000"),
                            QStringLiteral("DTSTART;TZID=Europe/Lisbon:20260105T140000"),
                            QStringLiteral("DTEND;TZID=Europe/Lisbon:20260105T143000")})));
        write(QStringLiteral("trabalho"), QStringLiteral("nova-iorque.ics"),
              ics(vevent(QStringLiteral("ny@teste"), {QStringLiteral("SUMMARY:Chamada"),
                                                      QStringLiteral("DTSTART;TZID=America/New_York:20260110T100000"),
                                                      QStringLiteral("DURATION:PT1H")})));
        write(QStringLiteral("trabalho"), QStringLiteral("sem-titulo.ics"),
              ics(vevent(QStringLiteral("vazio@teste"), {QStringLiteral("DTSTART:20260112T120000Z"),
                                                         QStringLiteral("DTEND:20260112T130000Z")})));
        calendar(QStringLiteral("feriados"), QStringLiteral("Feriados"));
        write(QStringLiteral("feriados"), QStringLiteral("ano-novo.ics"),
              ics(vevent(QStringLiteral("ano-novo@teste"),
                         {QStringLiteral("SUMMARY:Ano Novo"), QStringLiteral("DTSTART;VALUE=DATE:20260101"),
                          QStringLiteral("DTEND;VALUE=DATE:20260102")})));
        makeReadOnly(QStringLiteral("feriados"));
        calendar(QStringLiteral("pessoal"), QStringLiteral("Pessoal"));
        write(QStringLiteral("pessoal"), QStringLiteral("jantar.ics"),
              ics(vevent(QStringLiteral("jantar@teste"), {QStringLiteral("SUMMARY:Jantar"),
                                                          QStringLiteral("DTSTART:20260102T200000Z"),
                                                          QStringLiteral("DTEND:20260102T220000Z")})));
    }

    // Remembers the user's grant, as an earlier access request would have.
    void grant(bool on = true) { preferences.set(Setting::calendarAccess, on ? Consent::granted : Consent::refused); }

    QTemporaryDir dir;
    QString root;
    QStringList readOnly;
    // The settings the stores made on these folders keep their answer in.
    MemoryPreferences preferences;
};

// One occurrence as a calendar store gives it; the calendar's title is its
// id with a capital.
inline CalendarEvent occurrence(const QString &calendarID, const QString &itemID, const QString &title, Instant start,
                                Instant end)
{
    CalendarEvent e;
    e.calendarID = calendarID;
    e.calendarTitle = calendarID.left(1).toUpper() + calendarID.mid(1);
    e.itemID = itemID;
    e.title = title;
    e.start = start;
    e.end = end;
    return e;
}

// Turns the event loop until the bridge's fetch has arrived; when it has
// not within `ms`, the test fails saying so and stops. A file the program
// wrote itself may start one more fetch as the folder watcher reports it,
// a turn after the first has ended: that one is waited for too.
inline bool fetched(const CalendarBridge &bridge, int ms = 5000, Here at = {})
{
    drive::until(
        [&] {
            if (bridge.loading())
                return false;
            QCoreApplication::processEvents();
            return !bridge.loading();
        },
        ms, "the calendars' fetch", at);
    return !bridge.loading();
}

} // namespace fixture
