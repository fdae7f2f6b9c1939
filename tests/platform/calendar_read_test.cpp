// Calendar file text read into plain values: every calendar of a file,
// the texts as the file holds them, the extra dates with their lengths,
// and nothing of libical's complaints on standard error.
#include "platform/calendar_wire.h"

#include "calendar_text.h"
#include "google_export.h"
#include "testing.h"

#include <QTemporaryDir>
#include <QTemporaryFile>
#include <unistd.h>

using namespace calendarText;

TEST(CalendarRead, EveryCalendarOfAFileIsRead)
{
    const QByteArray a = calendar({event("a")}), b = calendar({event("b"), event("c")});
    struct Case {
        const char *what;
        QByteArray text;
        QStringList uids;
    } cases[] = {
        {"one calendar", a, {"a"}},
        {"two calendars", a + b, {"a", "b", "c"}},
        {"a calendar and loose events", a + event("d") + event("e"), {"a", "d", "e"}},
        {"a lone event", event("f"), {"f"}},
        // An old export's empty line before each continuation line.
        {"empty lines in folded properties",
         "BEGIN:VCALENDAR\r\nVERSION\r\n\r\n :2.0\r\nBEGIN:VEVENT\r\nUID\r\n\r\n :g\r\nDTSTART\r\n\r\n ;VALUE=DATE\r\n"
         " :20260105\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
         {"g"}},
    };
    CalendarZones zones;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(uids(*CalendarFiles::read(c.text, zones)), c.uids);
    }
}

TEST(CalendarRead, TextsKeepTheBlanksTheFileHolds)
{
    const QByteArray text = calendar({event("a", {"SUMMARY:  Reunião", "DESCRIPTION:notas  ", "LOCATION: Sala 2 ",
                                                  "SUMMARY;LANGUAGE=pt:x"}),
                                      event("b", {"SUMMARY:\r\n  dobrada", "LOCATION;X-A=\"a:b\": aspas"}),
                                      event("c", {"SUMMARY:Sem brancos", "DESCRIPTION:a\\\\ "}),
                                      event("d", {"SUMMARY:", "LOCATION:"})});
    CalendarZones zones;
    const std::shared_ptr<const CalendarDocument> document = CalendarFiles::read(text, zones);
    ASSERT_EQ(document->events.size(), 4);
    EXPECT_EQ(document->events[0].title, QStringLiteral("  Reunião"));
    EXPECT_EQ(document->events[0].notes, QStringLiteral("notas  "));
    EXPECT_EQ(document->events[0].location, QStringLiteral(" Sala 2 "));
    EXPECT_EQ(document->events[1].title, QStringLiteral(" dobrada")); // the fold takes one blank
    EXPECT_EQ(document->events[1].location, QStringLiteral(" aspas"));
    EXPECT_EQ(document->events[2].title, QStringLiteral("Sem brancos"));
    EXPECT_EQ(document->events[2].notes, QStringLiteral("a\\ "));
    // Empty texts stay empty: present, not missing.
    EXPECT_EQ(document->events[3].title, QString());
    EXPECT_EQ(document->events[3].location, QString());
    EXPECT_FALSE(document->events[3].notes);
}

TEST(CalendarRead, AnRdatePeriodKeepsItsOwnEndOrLength)
{
    const QByteArray text = calendar({event("a", {"DTEND:20260105T110000Z", "RDATE;VALUE=PERIOD:20260107T150000Z/20260107T170000Z",
                                                  "RDATE;VALUE=PERIOD:20260108T090000Z/PT30M", "RDATE:20260109T100000Z"})});
    CalendarZones zones;
    const std::shared_ptr<const CalendarDocument> document = CalendarFiles::read(text, zones);
    ASSERT_EQ(document->events.size(), 1);
    const QList<CalendarExtraDate> &extra = document->events[0].extraDates;
    ASSERT_EQ(extra.size(), 3);
    EXPECT_EQ(extra[0].start.time, QTime(15, 0));
    ASSERT_TRUE(extra[0].end);
    EXPECT_EQ(extra[0].end->time, QTime(17, 0));
    ASSERT_TRUE(extra[1].duration);
    EXPECT_EQ(extra[1].duration->seconds, 1800);
    EXPECT_FALSE(extra[2].end || extra[2].duration);
}

// What the reading helper sends is what reading in this process gives;
// bytes out of form give nothing, never a crash.
TEST(CalendarRead, LibicalWarningsStayOffStandardError)
{
    QTemporaryFile capture;
    ASSERT_TRUE(capture.open());
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(capture.handle(), STDERR_FILENO);
    CalendarZones zones;
    const QByteArray bad = "END:VEVENT\r\nBEGIN:VCALENDAR\r\nEND:VEVENT\r\nEND:VCALENDAR\r\nEND:VCALENDAR\r\n";
    CalendarFiles::read(bad, zones);
    CalendarFiles::decode(CalendarFiles::transfer(bad, zones, Days::local(2026, 1, 1)), zones);
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    EXPECT_EQ(capture.size(), 0) << capture.readAll().toStdString();
}

// A folder's first load holds the text of every file it reads at once: each
// takes a buffer of its own size, and a file past the limit still shows as
// too large.
TEST(CalendarRead, AFileIsReadIntoABufferOfItsOwnSize)
{
    QTemporaryDir dir;
    struct Case {
        const char *what;
        qsizetype size;
        qsizetype read;
    } cases[] = {
        {"an ordinary event", 2000, 2000},
        {"empty", 0, 0},
        {"at the limit", qsizetype(CalendarFiles::maxBytes), qsizetype(CalendarFiles::maxBytes)},
        {"past the limit", qsizetype(CalendarFiles::maxBytes) + 4096, qsizetype(CalendarFiles::maxBytes) + 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile file(dir.filePath(QString::fromLatin1(c.what)));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(QByteArray(c.size, 'x'));
        file.seek(0);
        const QByteArray text = CalendarFiles::readFrom(file);
        EXPECT_EQ(text.size(), c.read);
        EXPECT_LE(text.capacity(), c.read + 64);
        EXPECT_EQ(CalendarFiles::readable(text), c.size <= CalendarFiles::maxBytes);
    }
}

// A large text read piece by piece gives what it gives read whole: every
// event in its order, with its times, zones, rules and changes; a text that
// is not made of whole components is read whole.
TEST(CalendarRead, ALargeTextReadInPiecesGivesWhatItGivesWhole)
{
    const QByteArray zoned = calendar(india + QList<QByteArray>{
                                                  event("a", {"DTSTART;TZID=Hora da Índia:20260105T090000"}).trimmed(),
                                                  event("b", {"RRULE:FREQ=DAILY;COUNT=3"}).trimmed()});
    struct Case {
        const char *what;
        QByteArray text;
        qsizetype size;     // of a piece
        qsizetype atLeast;  // pieces
        qsizetype atMost;
    } cases[] = {
        {"a Google export", fixture::googleExport(1500), 32 << 10, 10, 40},
        {"several calendars, each with its zones, and loose events", zoned + zoned + event("c") + event("d"), 300, 4, 12},
        {"a small text", zoned, 1 << 20, 1, 1},
        {"a component left open", zoned.chopped(qsizetype(qstrlen("END:VCALENDAR\r\n"))), 300, 1, 1},
        {"text outside every component", "?\r\n" + zoned + zoned, 300, 1, 1},
        {"a calendar inside an event", calendar({"BEGIN:VEVENT", "UID:x", calendar({event("y").trimmed()}).trimmed(),
                                                  "END:VEVENT", event("z").trimmed()}),
         30, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QList<QByteArray> pieces = CalendarFiles::pieces(c.text, c.size);
        EXPECT_GE(pieces.size(), c.atLeast);
        EXPECT_LE(pieces.size(), c.atMost);
        CalendarZones zones;
        QStringList inPieces;
        for (const QByteArray &p : pieces)
            inPieces += described(*CalendarFiles::read(p, zones));
        EXPECT_EQ(inPieces, described(*CalendarFiles::read(c.text, zones)));
    }
}
