// Calendar files read into plain values: the zones their times name, each
// resolved once, and the moments those zones give.
#include "platform/calendar_files.h"

#include "testing.h"

#include <QTimeZone>

namespace {

Instant utc(int y, int mo, int d, int h, int mi = 0)
{
    return Instant::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC));
}

QByteArray calendar(const QList<QByteArray> &lines)
{
    QByteArray out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    for (const QByteArray &l : lines)
        out += l + "\r\n";
    return out + "END:VCALENDAR\r\n";
}

const QList<QByteArray> kIndia{"BEGIN:VTIMEZONE", "TZID:Hora da Índia", "BEGIN:STANDARD", "DTSTART:19700101T000000",
                               "TZOFFSETFROM:+0530", "TZOFFSETTO:+0530", "END:STANDARD", "END:VTIMEZONE"};

} // namespace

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
    definitions.insert("Hora da Índia", kIndia.join("\r\n") + "\r\n");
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
    EXPECT_EQ(start.tzid, QByteArray("Hora da Índia"));
    ASSERT_TRUE(start.zone);
    EXPECT_EQ(start.zone->instant(start.date, start.time), utc(2026, 3, 5, 9));

    // Text that is no calendar gives no events, and stops nothing.
    for (const QByteArray &junk : {QByteArray("BEGIN:VTIMEZONE\r\nTZID:x\r\n"), QByteArray("\0\1\2", 3), QByteArray()})
        EXPECT_TRUE(CalendarFiles::read(junk, zones)->events.isEmpty());
}
