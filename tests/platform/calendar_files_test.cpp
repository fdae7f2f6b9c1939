// Calendar files read into plain values: the zones their times name, each
// resolved once, and the moments those zones give.
#include "platform/calendar_files.h"
#include "platform/calendar_reader.h"

#include "calendar_fixtures.h"
#include "testing.h"

#include <QElapsedTimer>
#include <QTemporaryFile>
#include <QThread>
#include <QTimeZone>
#include <thread>
#include <unistd.h>

namespace {

// Expected moments are built from UTC fields, so the tables below do not depend on the zone of the
// machine that runs them.
Instant utc(int y, int mo, int d, int h, int mi = 0)
{
    return Instant::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC));
}

// Every entry gets its own CRLF, so an entry may be a single line or a whole component. One that
// already ends in CRLF, as the result of event() does, leaves an empty line behind it, which the
// reader has to pass over.
QByteArray calendar(const QList<QByteArray> &lines)
{
    QByteArray out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    for (const QByteArray &l : lines)
        out += l + "\r\n";
    return out + "END:VCALENDAR\r\n";
}

// Both offsets are +0530, so this zone has one offset all year: 14:30 on its wall clock is 09:00
// UTC on any date the tests use.
const QList<QByteArray> kIndia{"BEGIN:VTIMEZONE", "TZID:Hora da Índia", "BEGIN:STANDARD", "DTSTART:19700101T000000",
                               "TZOFFSETFROM:+0530", "TZOFFSETTO:+0530", "END:STANDARD", "END:VTIMEZONE"};

} // namespace

TEST(CalendarZones, SkippedAndRepeatedHoursAreReadAsTheCalendarFormatSays)
{
    CalendarZones zones;
    // New York follows the same two rules as Lisbon: 02:30 on 8 March does not exist and is read
    // at -5, giving 07:30 UTC; 01:30 on 1 November comes twice and is read at -4, giving 05:30
    // UTC.
    struct Case {
        const char *what;
        QByteArray zone;
        QDate date;
        QTime time;
        Instant expected;
    } cases[] = {
        {"winter", "Europe/Lisbon", QDate(2026, 1, 15), QTime(9, 0), utc(2026, 1, 15, 9)},
        {"summer", "Europe/Lisbon", QDate(2026, 7, 15), QTime(9, 0), utc(2026, 7, 15, 8)},
        // The hour lost on 29 March: read with the offset before it.
        {"lost hour", "Europe/Lisbon", QDate(2026, 3, 29), QTime(1, 30), utc(2026, 3, 29, 1, 30)},
        {"first hour of summer", "Europe/Lisbon", QDate(2026, 3, 29), QTime(2, 0), utc(2026, 3, 29, 1)},
        // The hour lived twice on 25 October: its first time, in summer time.
        {"repeated hour", "Europe/Lisbon", QDate(2026, 10, 25), QTime(1, 30), utc(2026, 10, 25, 0, 30)},
        {"after the repeat", "Europe/Lisbon", QDate(2026, 10, 25), QTime(2, 30), utc(2026, 10, 25, 2, 30)},
        {"lost hour in New York", "America/New_York", QDate(2026, 3, 8), QTime(2, 30), utc(2026, 3, 8, 7, 30)},
        {"repeated hour in New York", "America/New_York", QDate(2026, 11, 1), QTime(1, 30), utc(2026, 11, 1, 5, 30)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // With no definitions passed, the rules of these names can only come from the system's
        // zone database.
        const std::shared_ptr<const CalendarZone> zone = zones.resolve(c.zone, {});
        ASSERT_TRUE(zone);
        EXPECT_EQ(zone->instant(c.date, c.time), c.expected);
    }
}

// Readings taken one after the other, as a load takes them, across a whole
// year and both changes of offset: every one as the system's database says.
TEST(CalendarZones, ASystemZoneAgreesWithTheDatabaseHourByHour)
{
    CalendarZones zones;
    for (const char *name : {"Europe/Lisbon", "America/New_York", "Australia/Sydney"}) {
        SCOPED_TRACE(name);
        const QTimeZone tz(name);
        const std::shared_ptr<const CalendarZone> zone = zones.resolve(name, {});
        ASSERT_TRUE(zone);
        int checked = 0;
        // Steps of 61 minutes shift the minute along with the hour (00:00, 01:01, 02:02), so the
        // readings do not all fall on full hours. A year of 525600 minutes gives 8617 readings for
        // each zone.
        for (QDateTime at(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC); at.date().year() == 2026; at = at.addSecs(3600 + 60)) {
            const Instant instant = Instant::fromDateTime(at);
            const QDateTime wall = zone->wallClock(instant);
            const QDateTime expected = at.toTimeZone(tz);
            ASSERT_EQ(wall.date(), expected.date()) << at.toString(Qt::ISODate).toStdString();
            ASSERT_EQ(wall.time(), expected.time()) << at.toString(Qt::ISODate).toStdString();
            // Back from the wall clock: the same moment, save in the repeated hour.
            const QDateTime later = expected.addSecs(3600), earlier = expected.addSecs(-3600);
            // An offset that differs an hour before or after means a change is near. That leaves
            // out both passes of the repeated hour, where one wall time stands for two moments and
            // the way back could give the other one. The hours around the spring change are left
            // out with them.
            if (later.offsetFromUtc() == expected.offsetFromUtc() && earlier.offsetFromUtc() == expected.offsetFromUtc()) {
                ASSERT_EQ(zone->instant(wall.date(), wall.time()), instant) << at.toString(Qt::ISODate).toStdString();
                ++checked;
            }
        }
        // Keeps the condition above from quietly skipping the comparison: of the 8617 readings
        // only the few near the two changes may go unchecked.
        EXPECT_GT(checked, 8000);
    }
}

TEST(CalendarZones, OtherNamesComeFromTheFilesDefinitionReadOnceOrElseFromLibical)
{
    CalendarZones zones;
    // Keyed by the zone's name as times refer to it, with the text of its definition as the value.
    QHash<QByteArray, QByteArray> definitions;
    // A definition as a file carries it: the block alone.
    definitions.insert("Hora da Índia", kIndia.join("\r\n") + "\r\n");
    const std::shared_ptr<const CalendarZone> india = zones.resolve("Hora da Índia", definitions);
    ASSERT_TRUE(india);
    EXPECT_EQ(india->instant(QDate(2026, 3, 5), QTime(14, 30)), utc(2026, 3, 5, 9));
    EXPECT_EQ(india->wallClock(utc(2026, 3, 5, 9)).time(), QTime(14, 30));
    // The same definition again: the same zone, not parsed again.
    EXPECT_EQ(zones.resolve("Hora da Índia", definitions), india);
    // Two calls, one parse. The comparison above is between shared pointers, so it asks for the
    // very same object and not merely for an equal zone.
    EXPECT_EQ(zones.definitionsRead(), 1);
    // Without a definition the name means nothing; libical's spellings of
    // standard names still do.
    EXPECT_FALSE(zones.resolve("Hora da Índia", {}));
    // The database name stands behind a prefix here. The July time checked below is 09:00 in
    // Lisbon and 08:00 UTC, so the zone found must know summer time; a bare winter offset would
    // give 09:00.
    const std::shared_ptr<const CalendarZone> prefixed =
        zones.resolve("/freeassociation.sourceforge.net/Europe/Lisbon", {});
    ASSERT_TRUE(prefixed);
    EXPECT_EQ(prefixed->instant(QDate(2026, 7, 15), QTime(9, 0)), utc(2026, 7, 15, 8));
}

namespace {
// A zone definition with one offset all year (as Outlook writes a zone
// without summer time).
QList<QByteArray> fixedZone(const QByteArray &tzidLine, const QByteArray &offset)
{
    // The caller passes the whole TZID line, not just the name, so that a case can spell TEXT
    // escapes exactly as a file holds them. Both observances start at the same moment with the
    // same offset, so it makes no difference which of them applies.
    return {"BEGIN:VTIMEZONE", tzidLine, "BEGIN:STANDARD", "DTSTART:16010101T000000", "TZOFFSETFROM:" + offset,
            "TZOFFSETTO:" + offset, "END:STANDARD", "BEGIN:DAYLIGHT", "DTSTART:16010101T000000",
            "TZOFFSETFROM:" + offset, "TZOFFSETTO:" + offset, "END:DAYLIGHT", "END:VTIMEZONE"};
}

// A definition with summer time, as older exports carry a zone's rules of
// their day.
QList<QByteArray> zoneWithSummer(const QByteArray &tzid, const QByteArray &standard, const QByteArray &summer,
                                 const QByteArray &summerStart, const QByteArray &summerRule,
                                 const QByteArray &standardStart, const QByteArray &standardRule)
{
    // The two observances mirror each other: daylight goes from the standard offset to the summer
    // one, standard goes back, and each repeats yearly by its own rule from its own start.
    return {"BEGIN:VTIMEZONE", "TZID:" + tzid, "BEGIN:DAYLIGHT", "TZOFFSETFROM:" + standard, "TZOFFSETTO:" + summer,
            "DTSTART:" + summerStart, "RRULE:" + summerRule, "END:DAYLIGHT", "BEGIN:STANDARD",
            "TZOFFSETFROM:" + summer, "TZOFFSETTO:" + standard, "DTSTART:" + standardStart, "RRULE:" + standardRule,
            "END:STANDARD", "END:VTIMEZONE"};
}
} // namespace

// The zone a time names: a standard name (a link of the zone database
// included) follows the system's rules whatever the file's own definition
// says; any other name its definition, found once its TEXT escapes are
// undone; a name that is no plain database name is never looked up there.
TEST(CalendarFiles, EachTimeIsReadInTheZoneItsNameResolvesTo)
{
    // By these rules summer time runs from October to February, so 10:00 on 10 December would be
    // read at -2, as 12:00 UTC. The case expects 13:00, which only the database's -3 gives.
    const QList<QByteArray> brazil2007 =
        zoneWithSummer("Brazil/East", "-0300", "-0200", "20071014T000000", "FREQ=YEARLY;BYMONTH=10;BYDAY=2SU",
                       "20080217T000000", "FREQ=YEARLY;BYMONTH=2;BYDAY=3SU");
    // By these rules summer time starts on the first Sunday of April, so 10:00 on 20 March would
    // be read at -5, as 15:00 UTC. The case expects 14:00, which only the database's -4 gives.
    const QList<QByteArray> eastern1987 =
        zoneWithSummer("US/Eastern", "-0500", "-0400", "19870405T020000", "FREQ=YEARLY;BYMONTH=4;BYDAY=1SU",
                       "19671029T020000", "FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU");
    // Each expected moment tells which source was used. The two Tokyo names carry a definition of
    // +3, so 10:00 is 07:00 UTC, where the database's +9 would give 01:00. Custom-1, read as a
    // POSIX rule, would be one hour ahead of UTC and give 09:00 instead of 07:00. GB is defined as
    // +0, yet 09:00 in July has to come out as 08:00. In the first two cases TZID holds escaped
    // TEXT while DTSTART holds a quoted parameter without escapes, so the names match only after
    // unescaping.
    struct Case {
        const char *what;
        QList<QByteArray> zone; // the file's own definition, if any
        QByteArray start;       // the DTSTART line
        Instant expected;
    } cases[] = {
        {"an Outlook name with a comma", fixedZone("TZID:Kuala Lumpur\\, Singapore", "+0800"),
         "DTSTART;TZID=\"Kuala Lumpur, Singapore\":20260115T213000", utc(2026, 1, 15, 13, 30)},
        {"escapes of every kind", fixedZone("TZID:Hora\\; a\\\\b", "+0100"), "DTSTART;TZID=\"Hora; a\\b\":20260115T100000",
         utc(2026, 1, 15, 9)},
        // December 2025: no summer time since 2019, whatever the 2007 rules said.
        {"a link with stale rules", brazil2007, "DTSTART;TZID=Brazil/East:20251210T100000", utc(2025, 12, 10, 13)},
        // 20 March: summer time since 2007, not yet under the rules of 1987.
        {"another link with stale rules", eastern1987, "DTSTART;TZID=US/Eastern:20260320T100000", utc(2026, 3, 20, 14)},
        {"a link without a definition", {}, "DTSTART;TZID=Asia/Calcutta:20260115T100000", utc(2026, 1, 15, 4, 30)},
        {"a link named in summer", fixedZone("TZID:GB", "+0000"), "DTSTART;TZID=GB:20260715T090000", utc(2026, 7, 15, 8)},
        // Names the database must not be asked about: their definitions rule.
        {"a name that climbs out", fixedZone("TZID:../../../usr/share/zoneinfo/Asia/Tokyo", "+0300"),
         "DTSTART;TZID=../../../usr/share/zoneinfo/Asia/Tokyo:20260115T100000", utc(2026, 1, 15, 7)},
        {"a path", fixedZone("TZID:/usr/share/zoneinfo/Asia/Tokyo", "+0300"),
         "DTSTART;TZID=/usr/share/zoneinfo/Asia/Tokyo:20260115T100000", utc(2026, 1, 15, 7)},
        {"a name with no file that reads as a rule", fixedZone("TZID:Custom-1", "+0300"),
         "DTSTART;TZID=Custom-1:20260115T100000", utc(2026, 1, 15, 7)},
    };
    // Shared by all the cases. Their zone names all differ, so no case can be answered with a
    // definition left by an earlier one.
    CalendarZones zones;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QList<QByteArray> lines = c.zone;
        // The definition, if there is one, comes ahead of the event that names it.
        lines += QList<QByteArray>{"BEGIN:VEVENT", "UID:a", c.start, "END:VEVENT"};
        const std::shared_ptr<const CalendarDocument> document = CalendarFiles::read(calendar(lines), zones);
        ASSERT_EQ(document->events.size(), 1);
        const CalendarTime start = *document->events[0].start;
        // A name that resolved to nothing leaves the zone null. Using nullopt then makes the
        // comparison fail with the case's name instead of following a null pointer.
        EXPECT_EQ(start.zone ? start.zone->instant(start.date, start.time) : std::nullopt, c.expected);
    }
}

TEST(CalendarFiles, ZoneDefinitionsAreTakenOutHoweverTheyAreSpelled)
{
    // Lower-case names and a folded TZID line, as some tools write them.
    QList<QByteArray> folded{"begin:vtimezone", "tzid:Hora da", "  Índia", "BEGIN:STANDARD", "DTSTART:19700101T000000",
                             "TZOFFSETFROM:+0530", "TZOFFSETTO:+0530", "END:STANDARD", "end:vtimezone",
                             "BEGIN:VEVENT", "UID:a", "DTSTART;TZID=Hora da Índia:20260305T143000", "END:VEVENT"};
    CalendarZones zones;
    const std::shared_ptr<const CalendarDocument> document = CalendarFiles::read(calendar(folded), zones);
    ASSERT_EQ(document->events.size(), 1);
    const CalendarTime start = *document->events[0].start;
    // The continuation line begins with two blanks. Unfolding takes the first and the second
    // belongs to the name, so exactly one space stands before the last word.
    EXPECT_EQ(start.tzid, QByteArray("Hora da Índia"));
    ASSERT_TRUE(start.zone);
    EXPECT_EQ(start.zone->instant(start.date, start.time), utc(2026, 3, 5, 9));

    // Text that is no calendar gives no events, and stops nothing.
    for (const QByteArray &junk : {QByteArray("BEGIN:VTIMEZONE\r\nTZID:x\r\n"), QByteArray("\0\1\2", 3), QByteArray()})
        EXPECT_TRUE(CalendarFiles::read(junk, zones)->events.isEmpty());
}

namespace {
// Keeps the order of the document, so comparing with a list checks the order of the events as well
// as their presence.
QStringList uids(const CalendarDocument &document)
{
    QStringList out;
    for (const CalendarComponent &c : document.events)
        out << c.uid;
    return out;
}

// The start is fixed and in UTC, so no zone is involved unless a case adds one. Extra lines follow
// DTSTART as given, without escaping or folding. The result is a complete component, usable as a
// loose event or as an entry of calendar().
QByteArray event(const QByteArray &uid, const QList<QByteArray> &lines = {})
{
    QByteArray out = "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTART:20260105T100000Z\r\n";
    for (const QByteArray &l : lines)
        out += l + "\r\n";
    return out + "END:VEVENT\r\n";
}
} // namespace

TEST(CalendarFiles, EveryCalendarOfAFileIsRead)
{
    // The cases join these texts end to end, so one END:VCALENDAR is followed directly by another
    // BEGIN. A reader that stopped after the first component would return only "a" for the second
    // and third cases.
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

TEST(CalendarFiles, TextsKeepTheBlanksTheFileHolds)
{
    // The blanks stand before, after and on both sides of the values, and in one value right after
    // a fold. Event "a" also has a second SUMMARY with a language parameter; its title must stay
    // that of the first.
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
    // The colon in the quoted parameter does not start the value; the one after the closing quote
    // does, and the blank behind it is part of the text.
    EXPECT_EQ(document->events[1].location, QStringLiteral(" aspas"));
    EXPECT_EQ(document->events[2].title, QStringLiteral("Sem brancos"));
    // The file holds two backslashes and a blank. Undoing the escape leaves one backslash, and the
    // blank after it must survive that step.
    EXPECT_EQ(document->events[2].notes, QStringLiteral("a\\ "));
    // Empty texts stay empty: present, not missing.
    EXPECT_EQ(document->events[3].title, QString());
    EXPECT_EQ(document->events[3].location, QString());
    // Event "d" has no DESCRIPTION line, so its notes hold nothing at all, while its empty SUMMARY
    // and LOCATION lines give texts of length zero.
    EXPECT_FALSE(document->events[3].notes);
}

TEST(CalendarFiles, AnRdatePeriodKeepsItsOwnEndOrLength)
{
    // One event with the three forms of RDATE: a period with an end, a period with a length, and a
    // plain moment. The event itself lasts one hour, a length that none of the extra dates shares.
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
    // PT30M is 30 times 60 seconds. The length is kept as a length and not turned into an end.
    EXPECT_EQ(extra[1].duration->seconds, 1800);
    // A plain RDATE stays without end and length here; the event's own hour is not copied into it.
    EXPECT_FALSE(extra[2].end || extra[2].duration);
}

// What the reading helper sends is what reading in this process gives;
// bytes out of form give nothing, never a crash.
TEST(CalendarFiles, ATransferredDocumentIsTheDocumentRead)
{
    // The text brings together what a transfer has to carry: a zone defined in the file, a rule
    // with an end, an excluded date, an extra period, and a second component with the same UID
    // that cancels the occurrence of 19 March and starts on a bare date.
    QList<QByteArray> lines = kIndia;
    lines += QList<QByteArray>{"BEGIN:VEVENT", "UID:a", "SUMMARY: Índia", "DTSTART;TZID=Hora da Índia:20260305T143000",
                               "DURATION:PT30M", "RRULE:FREQ=WEEKLY;BYDAY=TH,FR;UNTIL=20260601T000000Z",
                               "EXDATE;TZID=Hora da Índia:20260312T143000", "RDATE;VALUE=PERIOD:20260320T100000Z/PT2H",
                               "END:VEVENT", "BEGIN:VEVENT", "UID:a", "RECURRENCE-ID;TZID=Hora da Índia:20260319T143000",
                               "DTSTART;VALUE=DATE:20260319", "STATUS:CANCELLED", "SEQUENCE:3", "END:VEVENT"};
    const QByteArray text = calendar(lines);
    // The same object serves the direct reading and the decoding. The zones are compared as
    // pointers below, which works only if both sides draw them from one CalendarZones.
    CalendarZones zones;
    const std::shared_ptr<const CalendarDocument> here = CalendarFiles::read(text, zones);
    const QByteArray bytes = CalendarFiles::transfer(text, zones, Days::local(2026, 3, 1));
    const std::shared_ptr<const CalendarDocument> there = CalendarFiles::decode(bytes, zones);
    // decode answers input it cannot accept with null, so this has to hold before anything is
    // followed through the pointer.
    ASSERT_TRUE(there);
    ASSERT_EQ(there->events.size(), here->events.size());
    for (qsizetype i = 0; i < here->events.size(); ++i) {
        const CalendarComponent &a = here->events[i], &b = there->events[i];
        EXPECT_EQ(a.uid, b.uid);
        EXPECT_EQ(a.title, b.title);
        EXPECT_EQ(a.cancelled, b.cancelled);
        EXPECT_EQ(a.sequence, b.sequence);
        // Only the presence of a rule is compared here; what it yields is compared by walking it
        // further down.
        EXPECT_EQ(bool(a.rule), bool(b.rule));
        // Both components have a DTSTART line, which is what allows start to be dereferenced
        // without a check.
        EXPECT_EQ(a.start->date, b.start->date);
        EXPECT_EQ(a.start->time, b.start->time);
        EXPECT_EQ(a.start->isDate, b.start->isDate);
        EXPECT_EQ(a.start->zone, b.start->zone); // the same zone, resolved once
        EXPECT_EQ(a.extraDates.size(), b.extraDates.size());
        EXPECT_EQ(a.exclusions.size(), b.exclusions.size());
    }
    // The rule walks the same way on both sides.
    auto walkA = here->events[0].rule->walk(*here->events[0].start, std::nullopt);
    auto walkB = there->events[0].rule->walk(*there->events[0].start, std::nullopt);
    // The rule asks for Thursdays and Fridays, and 5 March 2026 is a Thursday, so five steps are
    // enough to pass from one week into the next.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(walkA->next()->date, walkB->next()->date);

    // From no bytes at all to just one missing: every cut has to be noticed, including the last,
    // where nearly the whole document is there.
    for (qsizetype cut : {qsizetype(0), qsizetype(3), bytes.size() / 2, bytes.size() - 1})
        EXPECT_FALSE(CalendarFiles::decode(bytes.left(cut), zones)) << cut;
    // A copy is damaged, since QByteArray detaches when written to; bytes stays whole for the last
    // check of the test.
    QByteArray lying = bytes;
    lying[lying.size() / 3] = char(0xff);
    // The length still fits and only one byte has changed, so the outcome depends on what that
    // byte meant. The result is therefore left unchecked.
    CalendarFiles::decode(lying, zones); // anything but a crash
    // One byte too many is refused just as one too few is: the document must end where the data
    // ends.
    EXPECT_FALSE(CalendarFiles::decode(bytes + "x", zones));
}

TEST(CalendarFiles, LibicalWarningsStayOffStandardError)
{
    QTemporaryFile capture;
    ASSERT_TRUE(capture.open());
    // Anything stdio still holds goes out first; otherwise text written before the test could land
    // in the capture and be counted against it.
    std::fflush(stderr);
    // The swap is made on the descriptor and not on the stream, so it also catches C code that
    // writes to standard error by itself. The duplicate is the way back to the real one.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(capture.handle(), STDERR_FILENO);
    CalendarZones zones;
    // END lines without a matching BEGIN stand before, inside and after the calendar, which gives
    // the parser something to complain about at each point.
    const QByteArray bad = "END:VEVENT\r\nBEGIN:VCALENDAR\r\nEND:VEVENT\r\nEND:VCALENDAR\r\nEND:VCALENDAR\r\n";
    CalendarFiles::read(bad, zones);
    // The direct reading above and the way through transfer and decode are separate calls, and
    // both have to stay silent.
    CalendarFiles::decode(CalendarFiles::transfer(bad, zones, Days::local(2026, 1, 1)), zones);
    // Flushed while the descriptor still points at the capture, so that late output is counted and
    // not sent to the real standard error.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // Checked only after standard error is back, so a failure message appears where it can be read
    // instead of going into the capture.
    EXPECT_EQ(capture.size(), 0) << capture.readAll().toStdString();
}

namespace {
// A zone whose changes repeat every hour: libical works out every one of
// them, for minutes.
QByteArray hourlyZone()
{
    // Both rules repeat hourly from 1970 without COUNT or UNTIL. Up to the event in 2026 that
    // makes roughly 490,000 changes for each observance, from a definition of a few lines.
    return calendar({"BEGIN:VTIMEZONE", "TZID:Cada hora", "BEGIN:STANDARD", "DTSTART:19700101T000000", "TZOFFSETFROM:+0100",
                     "TZOFFSETTO:+0000", "RRULE:FREQ=HOURLY", "END:STANDARD", "BEGIN:DAYLIGHT", "DTSTART:19700101T000030",
                     "TZOFFSETFROM:+0000", "TZOFFSETTO:+0100", "RRULE:FREQ=HOURLY", "END:DAYLIGHT", "END:VTIMEZONE",
                     "BEGIN:VEVENT", "UID:z", "DTSTART;TZID=Cada hora:20260105T100000", "END:VEVENT"});
}
// A rule no day can match: libical looks for the next step, second by second.
QByteArray neverMatches()
{
    // Month 2 with day 30 asks for 30 February. With neither COUNT nor UNTIL, nothing in the rule
    // ends the search.
    return calendar({event("r", {"RRULE:FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30"})});
}
} // namespace

TEST(CalendarReader, AFileOverItsBudgetIsSkippedAndTheOthersAreRead)
{
    const QByteArray ordinary = calendar({event("a"), event("b")});
    CalendarReader::Options options;
    // The two-event text has to fit into these 300 ms, while each slow text has to exceed them.
    options.budgetMs = 300;
    struct Case {
        const char *what;
        QByteArray slow;
    } cases[] = {
        {"slow to parse", fixture::slowToParse()},
        {"a zone that changes every hour", hourlyZone()},
        {"a rule that never matches", neverMatches()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CalendarZones zones;
        // Stays false throughout, so a file that is not read can only have run out of its budget.
        const std::atomic_bool never = false;
        QElapsedTimer took;
        took.start();
        // The slow text stands between two ordinary ones, so the third result shows that reading
        // goes on after a skip. The results keep the order of the input, one for each text.
        const QList<CalendarReader::Result> results =
            CalendarReader::readAll({ordinary, c.slow, ordinary, QByteArray("nada")}, Days::local(2026, 1, 1), zones, never, options);
        // Bounds the whole call, not one file. It leaves ample room above the budget of 300 ms but
        // none for a slow text that is read to its end.
        EXPECT_LT(took.elapsed(), 5000);
        ASSERT_EQ(results.size(), 4);
        using O = CalendarReader::Result::Outcome;
        EXPECT_EQ(pluck(results, &CalendarReader::Result::outcome), (QList<O>{O::read, O::skipped, O::read, O::read}));
        EXPECT_EQ(uids(*results[0].document), (QStringList{"a", "b"}));
        // A skipped file still comes with a document, one without events, so the pointer can be
        // followed as it can for a file that was read.
        EXPECT_TRUE(results[1].document->events.isEmpty());
        EXPECT_EQ(uids(*results[2].document), (QStringList{"a", "b"}));
        // Text that is no calendar counts as read, with no events; only the outcome tells it from
        // a skipped file.
        EXPECT_TRUE(results[3].document->events.isEmpty());
    }
}

TEST(CalendarReader, StopsWhenToldAndSaysWhenNoHelperRuns)
{
    CalendarZones zones;
    std::atomic_bool stop = false;
    CalendarReader::Options options;
    // A budget of a minute cannot be what ends the call within the three seconds allowed below;
    // only the flag can.
    options.budgetMs = 60000;
    QElapsedTimer took;
    took.start();
    // readAll blocks this thread, so another one has to set the flag. The 200 ms let the slow text
    // get under way first.
    std::thread teller([&] {
        QThread::msleep(200);
        stop = true;
    });
    const QList<CalendarReader::Result> stopped =
        CalendarReader::readAll({fixture::slowToParse(), calendar({event("a")})}, Days::local(2026, 1, 1), zones, stop, options);
    // Joined before any check: the thread refers to the local stop, and destroying a std::thread
    // that is still joinable ends the program.
    teller.join();
    EXPECT_LT(took.elapsed(), 3000);
    using O = CalendarReader::Result::Outcome;
    // The ordinary second text is reported as stopped too, so the flag ends the whole call and not
    // just the file being read.
    EXPECT_EQ(pluck(stopped, &CalendarReader::Result::outcome), (QList<O>{O::stopped, O::stopped}));

    // With a program that cannot be started, the result must say unavailable, which keeps it apart
    // from a file that was read and found empty.
    options.program = QStringLiteral("/nao/existe");
    // A fresh flag is needed because stop is already true and would end this call before the
    // missing program could matter.
    const std::atomic_bool never = false;
    EXPECT_EQ(pluck(CalendarReader::readAll({calendar({event("a")})}, Days::local(2026, 1, 1), zones, never, options),
                    &CalendarReader::Result::outcome),
              QList<O>{O::unavailable});
}
