// The zones calendar files name: each resolved once, a name of the
// system's zone database (links included) by the system's rules, any other
// by the file's own definition, found once its escapes are undone; and the
// moments those zones give.
#include "platform/calendar_read.h"

#include "calendar_text.h"
#include "testing.h"

#include <QTimeZone>

using namespace calendarText;

TEST(CalendarZones, SkippedAndRepeatedHoursAreReadAsTheCalendarFormatSays)
{
    CalendarZones zones;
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
        for (QDateTime at(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC); at.date().year() == 2026; at = at.addSecs(3600 + 60)) {
            const Instant instant = Instant::fromDateTime(at);
            const QDateTime wall = zone->wallClock(instant);
            const QDateTime expected = at.toTimeZone(tz);
            ASSERT_EQ(wall.date(), expected.date()) << at.toString(Qt::ISODate).toStdString();
            ASSERT_EQ(wall.time(), expected.time()) << at.toString(Qt::ISODate).toStdString();
            // Back from the wall clock: the same moment, save in the repeated hour.
            const QDateTime later = expected.addSecs(3600), earlier = expected.addSecs(-3600);
            if (later.offsetFromUtc() == expected.offsetFromUtc() && earlier.offsetFromUtc() == expected.offsetFromUtc()) {
                ASSERT_EQ(zone->instant(wall.date(), wall.time()), instant) << at.toString(Qt::ISODate).toStdString();
                ++checked;
            }
        }
        EXPECT_GT(checked, 8000);
    }
}

TEST(CalendarZones, OtherNamesComeFromTheFilesDefinitionReadOnceOrElseFromLibical)
{
    CalendarZones zones;
    QHash<QByteArray, QByteArray> definitions;
    // A definition as a file carries it: the block alone.
    definitions.insert("Hora da Índia", india.join("\r\n") + "\r\n");
    const std::shared_ptr<const CalendarZone> india = zones.resolve("Hora da Índia", definitions);
    ASSERT_TRUE(india);
    EXPECT_EQ(india->instant(QDate(2026, 3, 5), QTime(14, 30)), utc(2026, 3, 5, 9));
    EXPECT_EQ(india->wallClock(utc(2026, 3, 5, 9)).time(), QTime(14, 30));
    // The same definition again: the same zone, not parsed again.
    EXPECT_EQ(zones.resolve("Hora da Índia", definitions), india);
    EXPECT_EQ(zones.definitionsRead(), 1);
    // Without a definition the name means nothing; libical's spellings of
    // standard names still do.
    EXPECT_FALSE(zones.resolve("Hora da Índia", {}));
    const std::shared_ptr<const CalendarZone> prefixed =
        zones.resolve("/freeassociation.sourceforge.net/Europe/Lisbon", {});
    ASSERT_TRUE(prefixed);
    EXPECT_EQ(prefixed->instant(QDate(2026, 7, 15), QTime(9, 0)), utc(2026, 7, 15, 8));
}

// A name no file defines and the database does not hold as such: a
// standard name behind a publisher's prefix, or a Windows name, is the
// system's zone of that name; a file's own definition of it still rules.
TEST(CalendarZones, PrefixedAndWindowsNamesOfStandardZonesAreTheSystemsZones)
{
    CalendarZones zones;
    struct Case {
        QByteArray tzid;
        std::optional<Instant> nineInJuly; // 15 July 2026 at 09:00 there
    } cases[] = {
        {"/mozilla.org/20070129_1/America/New_York", utc(2026, 7, 15, 13)},
        {"/mozilla.org/20050126_1/Europe/Berlin", utc(2026, 7, 15, 7)},
        {"/softwarestudio.org/Olson_20011030_5/America/Argentina/Buenos_Aires", utc(2026, 7, 15, 12)},
        {"Eastern Standard Time", utc(2026, 7, 15, 13)},
        {"W. Europe Standard Time", utc(2026, 7, 15, 7)},
        {"GMT Standard Time", utc(2026, 7, 15, 8)},
        {"/mozilla.org/20070129_1/Fuso/Inventado", std::nullopt},
        {"Hora Normal Inventada", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tzid.constData());
        const std::shared_ptr<const CalendarZone> zone = zones.resolve(c.tzid, {});
        EXPECT_EQ(zone ? zone->instant(QDate(2026, 7, 15), QTime(9, 0)) : std::nullopt, c.nineInJuly);
    }
    QHash<QByteArray, QByteArray> definitions;
    definitions.insert("Eastern Standard Time", india.join("\r\n").replace("Hora da Índia", "Eastern Standard Time") + "\r\n");
    const std::shared_ptr<const CalendarZone> defined = zones.resolve("Eastern Standard Time", definitions);
    ASSERT_TRUE(defined);
    EXPECT_EQ(defined->instant(QDate(2026, 7, 15), QTime(9, 0)), utc(2026, 7, 15, 3, 30));
}

namespace {
// A zone definition with one offset all year (as Outlook writes a zone
// without summer time).
QList<QByteArray> fixedZone(const QByteArray &tzidLine, const QByteArray &offset)
{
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
TEST(CalendarZones, EachTimeIsReadInTheZoneItsNameResolvesTo)
{
    const QList<QByteArray> brazil2007 =
        zoneWithSummer("Brazil/East", "-0300", "-0200", "20071014T000000", "FREQ=YEARLY;BYMONTH=10;BYDAY=2SU",
                       "20080217T000000", "FREQ=YEARLY;BYMONTH=2;BYDAY=3SU");
    const QList<QByteArray> eastern1987 =
        zoneWithSummer("US/Eastern", "-0500", "-0400", "19870405T020000", "FREQ=YEARLY;BYMONTH=4;BYDAY=1SU",
                       "19671029T020000", "FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU");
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
    CalendarZones zones;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QList<QByteArray> lines = c.zone;
        lines += QList<QByteArray>{"BEGIN:VEVENT", "UID:a", c.start, "END:VEVENT"};
        const std::shared_ptr<const CalendarDocument> document = CalendarFiles::read(calendar(lines), zones);
        ASSERT_EQ(document->events.size(), 1);
        const CalendarTime start = *document->events[0].start;
        EXPECT_EQ(start.zone ? start.zone->instant(start.date, start.time) : std::nullopt, c.expected);
    }
}

TEST(CalendarZones, ZoneDefinitionsAreTakenOutHoweverTheyAreSpelled)
{
    // Lower-case names and a folded TZID line, as some tools write them.
    QList<QByteArray> folded{"begin:vtimezone", "tzid:Hora da", "  Índia", "BEGIN:STANDARD", "DTSTART:19700101T000000",
                             "TZOFFSETFROM:+0530", "TZOFFSETTO:+0530", "END:STANDARD", "end:vtimezone",
                             "BEGIN:VEVENT", "UID:a", "DTSTART;TZID=Hora da Índia:20260305T143000", "END:VEVENT"};
    CalendarZones zones;
    const std::shared_ptr<const CalendarDocument> document = CalendarFiles::read(calendar(folded), zones);
    ASSERT_EQ(document->events.size(), 1);
    const CalendarTime start = *document->events[0].start;
    EXPECT_EQ(start.tzid, QByteArray("Hora da Índia"));
    ASSERT_TRUE(start.zone);
    EXPECT_EQ(start.zone->instant(start.date, start.time), utc(2026, 3, 5, 9));

    // Text that is no calendar gives no events, and stops nothing.
    for (const QByteArray &junk : {QByteArray("BEGIN:VTIMEZONE\r\nTZID:x\r\n"), QByteArray("\0\1\2", 3), QByteArray()})
        EXPECT_TRUE(CalendarFiles::read(junk, zones)->events.isEmpty());
}

// Where a file's zone definitions are: each block by the name it gives,
// its escapes undone and its folds unfolded, the first of a name kept; the
// rest of the text without them.
TEST(CalendarZones, DefinitionsAreFoundByTheNameTheyGive)
{
    const QByteArray plain = "BEGIN:VTIMEZONE\r\nTZID:Hora A\r\nEND:VTIMEZONE\r\n";
    struct Case {
        const char *what;
        QByteArray text;
        QStringList names;
        QByteArray rest;
    } cases[] = {
        {"none", "BEGIN:VEVENT\r\nEND:VEVENT\r\n", {}, "BEGIN:VEVENT\r\nEND:VEVENT\r\n"},
        {"one, between events", "A\r\n" + plain + "B\r\n", {"Hora A"}, "A\r\nB\r\n"},
        {"escaped", "BEGIN:VTIMEZONE\r\nTZID:Kuala Lumpur\\, Singapore\\; \\\\x\r\nEND:VTIMEZONE\r\n",
         {"Kuala Lumpur, Singapore; \\x"}, ""},
        {"folded, in lower case", "begin:vtimezone\r\ntzid:Hora\r\n  B\r\nend:vtimezone\r\n", {"Hora B"}, ""},
        {"named as a parameter line ends", "BEGIN:VTIMEZONE\r\nTZID;X-A=1:Hora C\r\nEND:VTIMEZONE\r\n", {"Hora C"}, ""},
        {"twice: the first counts", plain + "BEGIN:VTIMEZONE\r\nTZID:Hora A\r\nX:2\r\nEND:VTIMEZONE\r\n", {"Hora A"}, ""},
        {"without a name: left to the parser", "BEGIN:VTIMEZONE\r\nX:1\r\nEND:VTIMEZONE\r\n", {},
         "BEGIN:VTIMEZONE\r\nX:1\r\nEND:VTIMEZONE\r\n"},
        {"never ended", "BEGIN:VTIMEZONE\r\nTZID:Hora D\r\n", {}, "BEGIN:VTIMEZONE\r\nTZID:Hora D\r\n"},
        {"LF line ends", "BEGIN:VTIMEZONE\nTZID:Hora E\nEND:VTIMEZONE\nC\n", {"Hora E"}, "C\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ZoneDefinitions found = ZoneDefinitions::takenFrom(c.text);
        QStringList names;
        for (const QByteArray &name : found.blocks.keys())
            names << QString::fromUtf8(name);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(found.rest, c.rest);
    }
    const ZoneDefinitions twice =
        ZoneDefinitions::takenFrom(plain + "BEGIN:VTIMEZONE\r\nTZID:Hora A\r\nX:2\r\nEND:VTIMEZONE\r\n");
    EXPECT_EQ(twice.blocks.value("Hora A"), plain);
}
