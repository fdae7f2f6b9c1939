/*
 * Tests a calendar store that reads folders of .ics files: what it lists, which occurrences it
 * gives for a window, when it reads a file again, how it saves, asks for access and announces
 * changes. A test writes files through the fixture, builds a store on the same root and
 * preferences, fetches by calendar id and window, then narrows the answer with only() and turns it
 * into text with describe(). The first argument of vevent() comes back as itemID, so a series can
 * be found in a shared folder. parseCount() adds up over a store's life. Expected times hold where
 * local time keeps Lisbon's clock.
 */
#include "testing.h"
#include "calendar_fixtures.h"
#include "calendar/occurrences.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimeZone>
#include <QTimer>
#include <algorithm>
#include <thread>

namespace {
using fixture::ics;
using fixture::vevent;
using fixture::vtimezone;

// Wall-clock time in the machine's zone, cut to the minute: two starts within the same minute give
// the same text. An expectation such as 10:00 for 20260105T100000Z holds because Lisbon is on UTC
// in January.
QString local(Instant i) { return i.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")); }

// Gives one line per event in the order received, so comparing two lists checks order and number
// as well as times. An event without a title shows as <sem>, which sets it apart from one whose
// title is empty text.
QStringList describe(const QList<CalendarEvent> &events)
{
    return pluck(events, [](const CalendarEvent &e) -> QString {
        return local(e.start) + QLatin1Char(' ') + e.title.value_or(QStringLiteral("<sem>"));
    });
}

// Keeps the order of the events it is given; tests that take value(1) of the result count on the
// store having sorted them by start.
QList<CalendarEvent> only(const QList<CalendarEvent> &events, const QString &itemID)
{
    QList<CalendarEvent> out;
    std::copy_if(events.begin(), events.end(), std::back_inserter(out), [&](const CalendarEvent &e) { return e.itemID == itemID; });
    return out;
}


// Access is granted and the sample calendars are in place before a test body runs, so a test that
// wants another state changes it afterwards. The fixture holds no store: a test builds its own,
// and with it kept files and counts start from nothing.
class FolderStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folders.grant();
        folders.acceptance();
    }

    // The window's two ends are computed from this member, and members are initialised in the
    // order they are declared, so it has to stay above them. The window runs from 17 November 2025
    // to 15 February 2026, 90 days.
    const Instant around = Days::local(2026, 1, 1);
    const Instant from = Days::addDays(around, -45);
    const Instant to = Days::addDays(around, 45);
    fixture::CalendarFolders folders;
};
} // namespace

TEST_F(FolderStoreTest, ListsEachFolderAsACalendarWithItsNameAndWhetherItIsWritable)
{
    // A folder whose name starts with a dot lies in the root like the others but must not turn up
    // in the list.
    QDir().mkpath(folders.root + QStringLiteral("/.escondida"));
    FolderCalendarStore store(folders.root, folders.preferences);
    const QList<CalendarInfo> calendars = store.calendars();
    // The three lists compared here are read side by side: place 0 is feriados, the one calendar
    // that cannot be written. Ids and titles differ by a capital letter, and it is the id that
    // events() goes by.
    EXPECT_EQ(pluck(calendars, &CalendarInfo::id),
              (QList<QString>{QStringLiteral("feriados"), QStringLiteral("pessoal"), QStringLiteral("trabalho")}));
    EXPECT_EQ(pluck(calendars, &CalendarInfo::title),
              (QList<QString>{QStringLiteral("Feriados"), QStringLiteral("Pessoal"), QStringLiteral("Trabalho")}));
    EXPECT_EQ(pluck(calendars, &CalendarInfo::writable), (QList<bool>{false, true, true}));

    // The store was built while access was granted. It must notice the withdrawal on its next call
    // and give nothing, rather than what it had listed before.
    folders.grant(false);
    EXPECT_TRUE(store.calendars().isEmpty());
    EXPECT_TRUE(store.events({QStringLiteral("trabalho")}, from, to).isEmpty());
}

TEST_F(FolderStoreTest, ExpandsASeriesWithItsExceptionAndMovedOccurrenceInsideTheWindow)
{
    FolderCalendarStore store(folders.root, folders.preferences);
    const QList<CalendarEvent> all = store.events({QStringLiteral("trabalho"), QStringLiteral("feriados")}, from, to);
    // Two calendars are fetched together, and their events must come merged by start, not one
    // calendar after the other. Events with the same start pass, as neither is less than the
    // other.
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](const CalendarEvent &a, const CalendarEvent &b) { return a.start < b.start; }));

    const QList<CalendarEvent> standup = only(all, QStringLiteral("standup@teste"));
    // 2 December to 14 February, less 3 January; 5 January moved, not lost.
    ASSERT_EQ(standup.size(), 30 + 31 + 14 - 1);
    // The size was asserted just before, so first() and last() have something to return.
    const QStringList seen = describe(standup);
    EXPECT_EQ(seen.first(), QStringLiteral("2025-12-02 09:00 Reunião diária"));
    EXPECT_EQ(seen.last(), QStringLiteral("2026-02-14 09:00 Reunião diária"));
    EXPECT_TRUE(seen.contains(QStringLiteral("2026-01-02 09:00 Reunião diária")));
    // The 3rd is excluded and leaves nothing behind. The 5th is gone from its 09:00 slot too, but
    // comes back at 14:00, which is looked for next.
    EXPECT_FALSE(seen.contains(QStringLiteral("2026-01-03 09:00 Reunião diária")));
    EXPECT_FALSE(seen.contains(QStringLiteral("2026-01-05 09:00 Reunião diária")));
    const auto moved = std::find_if(standup.begin(), standup.end(), [](const CalendarEvent &e) {
        return local(e.start) == QStringLiteral("2026-01-05 14:00");
    });
    ASSERT_NE(moved, standup.end());
    EXPECT_EQ(moved->title, QStringLiteral("Reunião diária (mudada)"));
    // A moved occurrence stays tied to the slot its rule gave it, 09:00, though it now starts at
    // 14:00. This tells which occurrence of the series it stands in for.
    EXPECT_EQ(moved->originalStart, Days::local(2026, 1, 5, 9));
    EXPECT_EQ(moved->end.seconds - moved->start.seconds, 1800);
    for (const CalendarEvent &e : standup) {
        EXPECT_EQ(e.calendarID, QStringLiteral("trabalho"));
        EXPECT_EQ(e.calendarTitle, QStringLiteral("Trabalho"));
        EXPECT_FALSE(e.allDay);
        // Occurrences of a series carry their original start whether they were moved or not; a
        // single event, such as the New York one below, has none.
        ASSERT_TRUE(e.originalStart);
    }
    // Summer time keeps the wall-clock hour: the series is read in its zone.
    const QList<CalendarEvent> summer = store.events({QStringLiteral("trabalho")}, Days::local(2026, 4, 1), Days::local(2026, 4, 2));
    // On 1 April Lisbon is an hour ahead of UTC. Steps of exactly 24 hours from December would put
    // this occurrence at 10:00, so the check catches a series expanded in UTC.
    EXPECT_EQ(describe(only(summer, QStringLiteral("standup@teste"))), QStringList{QStringLiteral("2026-04-01 09:00 Reunião diária")});

    const QList<CalendarEvent> ny = only(all, QStringLiteral("ny@teste"));
    ASSERT_EQ(ny.size(), 1);
    // 15:00 UTC is 10:00 in New York in January. Comparing instants instead of local text leaves
    // the machine's zone out of this check.
    EXPECT_EQ(ny[0].start, Instant::fromDateTime(QDateTime(QDate(2026, 1, 10), QTime(15, 0), Qt::UTC)));
    EXPECT_EQ(ny[0].end.seconds - ny[0].start.seconds, 3600);
    EXPECT_FALSE(ny[0].originalStart);

    const QList<CalendarEvent> untitled = only(all, QStringLiteral("vazio@teste"));
    ASSERT_EQ(untitled.size(), 1);
    EXPECT_FALSE(untitled[0].title);

    const QList<CalendarEvent> newYear = only(all, QStringLiteral("ano-novo@teste"));
    ASSERT_EQ(newYear.size(), 1);
    EXPECT_TRUE(newYear[0].allDay);
    EXPECT_EQ(newYear[0].start, Days::local(2026, 1, 1));
    // An all-day event ends at the midnight after its last day: one day runs from 1 January 00:00
    // to 2 January 00:00.
    EXPECT_EQ(newYear[0].end, Days::local(2026, 1, 2));
    EXPECT_EQ(newYear[0].calendarTitle, QStringLiteral("Feriados"));
}

TEST_F(FolderStoreTest, ACalendarIdIsOnlyLookedUpAmongTheListedFolders)
{
    // A folder beside the root that a crafted id could reach as a path.
    QDir().mkpath(folders.dir.path() + QStringLiteral("/fora"));
    // The file holds a valid event inside the window, so an empty answer means that the id was not
    // accepted, not that there was nothing to find.
    QFile outside(folders.dir.path() + QStringLiteral("/fora/x.ics"));
    outside.open(QIODevice::WriteOnly);
    outside.write(ics(vevent(QStringLiteral("fora@teste"), {QStringLiteral("DTSTART:20260101T100000Z")})));
    outside.close();

    FolderCalendarStore store(folders.root, folders.preferences);
    // Taken as paths, some of these would lead to real folders: trabalho/../pessoal ends in a
    // listed calendar, and the full path ends in the folder made above. Ids are matched against
    // the listed names instead, and case counts: Trabalho is a title, trabalho the id.
    for (const QString &id : QStringList{QStringLiteral("../fora"), folders.dir.path() + QStringLiteral("/fora"),
                              QStringLiteral("trabalho/../pessoal"), QStringLiteral("trabalho/"), QStringLiteral("."),
                              QStringLiteral(""), QStringLiteral("Trabalho")})
        EXPECT_TRUE(store.events({id}, from, to).isEmpty()) << id.toStdString();
    // No file was parsed, so the ids are turned down before reading and not filtered out of the
    // result afterwards.
    EXPECT_EQ(store.parseCount(), 0);
}

TEST_F(FolderStoreTest, ExpansionStaysInsideTheAskedWindowAndIsBounded)
{
    folders.calendar(QStringLiteral("antigo"));
    // Daily since 1900, every second since 2000, and a counted rule whose
    // 46 000 starts before the window are counted, not given: each asked
    // for one day.
    folders.write(QStringLiteral("antigo"), QStringLiteral("diario.ics"),
                  ics(vevent(QStringLiteral("d@teste"), {QStringLiteral("DTSTART:19000101T080000Z"),
                                                         QStringLiteral("DTEND:19000101T081500Z"),
                                                         QStringLiteral("RRULE:FREQ=DAILY")})));
    folders.write(QStringLiteral("antigo"), QStringLiteral("segundos.ics"),
                  ics(vevent(QStringLiteral("s@teste"), {QStringLiteral("DTSTART:20000101T000000Z"),
                                                         QStringLiteral("RRULE:FREQ=SECONDLY")})));
    folders.write(QStringLiteral("antigo"), QStringLiteral("contado.ics"),
                  ics(vevent(QStringLiteral("c@teste"), {QStringLiteral("DTSTART:19000101T080000Z"),
                                                         QStringLiteral("RRULE:FREQ=DAILY;COUNT=100000000")})));
    FolderCalendarStore store(folders.root, folders.preferences);
    // From 1 January 1900 to 7 January 2026 there are 46 027 days, so the daily series reaches
    // this day with its 46 028th start. The counted series gets there with the same number, far
    // short of its 100 000 000.
    const Instant dayFrom = Days::local(2026, 1, 7);
    const Instant dayTo = Days::local(2026, 1, 8);
    const QList<CalendarEvent> events = store.events({QStringLiteral("antigo")}, dayFrom, dayTo);

    EXPECT_EQ(describe(only(events, QStringLiteral("d@teste"))), QStringList{QStringLiteral("2026-01-07 08:00 <sem>")});
    const QList<CalendarEvent> seconds = only(events, QStringLiteral("s@teste"));
    // A day has 86 400 of these starts, and some 820 million come before it. The expansion must
    // still reach the day, give something from it and stop at its limit of steps; how many it
    // gives is left open.
    EXPECT_FALSE(seconds.isEmpty());
    EXPECT_LE(seconds.size(), CalendarOccurrences::maxSteps);
    EXPECT_EQ(describe(only(events, QStringLiteral("c@teste"))), QStringList{QStringLiteral("2026-01-07 08:00 <sem>")});
    for (const CalendarEvent &e : events) {
        EXPECT_LT(e.start, dayTo);
        // The end may equal dayFrom: the events of s@teste have neither end nor duration and last
        // no time, so one at midnight starts and ends on the very edge of the window.
        EXPECT_GE(e.end, dayFrom);
    }
}

TEST_F(FolderStoreTest, RulesKeepTheirPatternWhenTheExpansionJumpsToTheWindow)
{
    // The name is the event's id as well as the label of a failure, so it must differ between
    // cases, or only() would mix their occurrences.
    struct Case {
        QString name;
        QStringList lines;
        QStringList expected;
    };
    // 5 January 2026 is a Monday. Every fifth day from 1 December reaches it after 35 days; a jump
    // landing on anything but a multiple of five would shift the whole pattern. COUNT=1 is spent
    // on Friday 9 January, so the start on Tuesday the 6th comes on top of it. In the last case
    // the rule counts out the 5th, 6th and 7th; the excluded 6th still uses up one of the three,
    // so the 8th does not appear.
    const Case cases[] = {
        {QStringLiteral("weekly on two days since 2020"),
         {QStringLiteral("DTSTART;TZID=Europe/Lisbon:20200106T090000"), QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=MO,WE")},
         {QStringLiteral("2026-01-05 09:00 <sem>"), QStringLiteral("2026-01-07 09:00 <sem>"),
          QStringLiteral("2026-01-12 09:00 <sem>"), QStringLiteral("2026-01-14 09:00 <sem>")}},
        {QStringLiteral("ended before the window"),
         {QStringLiteral("DTSTART:20200101T090000Z"), QStringLiteral("RRULE:FREQ=DAILY;UNTIL=20251231T235959Z")},
         {}},
        {QStringLiteral("yearly all-day since 1980"),
         {QStringLiteral("DTSTART;VALUE=DATE:19800110"), QStringLiteral("RRULE:FREQ=YEARLY")},
         {QStringLiteral("2026-01-10 00:00 <sem>")}},
        {QStringLiteral("floating time, every fifth day"),
         {QStringLiteral("DTSTART:20251201T180000"), QStringLiteral("RRULE:FREQ=DAILY;INTERVAL=5")},
         {QStringLiteral("2026-01-05 18:00 <sem>"), QStringLiteral("2026-01-10 18:00 <sem>"),
          QStringLiteral("2026-01-15 18:00 <sem>")}},
        // The first start is the first occurrence, whether or not the rule
        // gives it; a count counts the rule's own.
        {QStringLiteral("first start off its rule"),
         {QStringLiteral("DTSTART;TZID=Europe/Lisbon:20260107T090000"), QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=MO")},
         {QStringLiteral("2026-01-07 09:00 <sem>"), QStringLiteral("2026-01-12 09:00 <sem>")}},
        {QStringLiteral("first start off a counted rule"),
         {QStringLiteral("DTSTART:20260106T100000Z"), QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=FR;COUNT=1")},
         {QStringLiteral("2026-01-06 10:00 <sem>"), QStringLiteral("2026-01-09 10:00 <sem>")}},
        {QStringLiteral("first start off its rule, excluded"),
         {QStringLiteral("DTSTART:20260107T100000Z"), QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=MO"),
          QStringLiteral("EXDATE:20260107T100000Z")},
         {QStringLiteral("2026-01-12 10:00 <sem>")}},
        {QStringLiteral("first day off its rule"),
         {QStringLiteral("DTSTART;VALUE=DATE:20260110"), QStringLiteral("RRULE:FREQ=MONTHLY;BYMONTHDAY=1")},
         {QStringLiteral("2026-01-10 00:00 <sem>")}},
        {QStringLiteral("extra dates and a whole excluded day"),
         {QStringLiteral("DTSTART:20260105T100000Z"), QStringLiteral("RRULE:FREQ=DAILY;COUNT=3"),
          QStringLiteral("EXDATE;VALUE=DATE:20260106"), QStringLiteral("RDATE:20260112T100000Z")},
         {QStringLiteral("2026-01-05 10:00 <sem>"), QStringLiteral("2026-01-07 10:00 <sem>"),
          QStringLiteral("2026-01-12 10:00 <sem>")}},
    };
    folders.calendar(QStringLiteral("regras"));
    int n = 0;
    for (const Case &c : cases)
        folders.write(QStringLiteral("regras"), QStringLiteral("r%1.ics").arg(n++), ics(vevent(c.name, c.lines)));
    FolderCalendarStore store(folders.root, folders.preferences);
    // The cases share one folder and one fetch. The window closes at midnight on 16 January, so
    // the 15th at 18:00 is in, while the monthly rule's next start, 1 February, is out.
    const QList<CalendarEvent> events = store.events({QStringLiteral("regras")}, Days::local(2026, 1, 5), Days::local(2026, 1, 16));
    for (const Case &c : cases)
        EXPECT_EQ(describe(only(events, c.name)), c.expected) << c.name.toStdString();
}

// Rules libical 3 spun on past the reading's budget, so that their files
// gave nothing at all: each series keeps its first start and its own.
TEST_F(FolderStoreTest, ASeriesOfAnyShapeKeepsItsFirstStartAndItsOwnStarts)
{
    struct Case {
        QString name;
        QStringList lines;
        QStringList expected;
    };
    // In the first case BYMONTHDAY=-1 thins a daily rule down to one day a month. In the second, a
    // month offers four times in order: the 13th at 06:00 and 18:00, the 17th at 06:00 and 18:00.
    // Position 3 is the 17th at 06:00; position -3, counted from the end, is the 13th at 18:00.
    // The first start, 1 December at 10:00, is none of these and is kept all the same.
    const Case cases[] = {
        {QStringLiteral("the last day of each month, by the day"),
         {QStringLiteral("DTSTART;TZID=Europe/Lisbon:20251215T100000"), QStringLiteral("RRULE:FREQ=DAILY;BYMONTHDAY=-1")},
         {QStringLiteral("2025-12-15 10:00 <sem>"), QStringLiteral("2025-12-31 10:00 <sem>"),
          QStringLiteral("2026-01-31 10:00 <sem>")}},
        {QStringLiteral("positions among the times of a month"),
         {QStringLiteral("DTSTART;TZID=Europe/Lisbon:20251201T100000"),
          QStringLiteral("RRULE:FREQ=MONTHLY;BYMONTHDAY=13,17;BYHOUR=6,18;BYSETPOS=3,-3")},
         {QStringLiteral("2025-12-01 10:00 <sem>"), QStringLiteral("2025-12-13 18:00 <sem>"),
          QStringLiteral("2025-12-17 06:00 <sem>"), QStringLiteral("2026-01-13 18:00 <sem>"),
          QStringLiteral("2026-01-17 06:00 <sem>")}},
    };
    folders.calendar(QStringLiteral("formas"));
    int n = 0;
    for (const Case &c : cases)
        folders.write(QStringLiteral("formas"), QStringLiteral("f%1.ics").arg(n++), ics(vevent(c.name, c.lines)));
    FolderCalendarStore store(folders.root, folders.preferences);
    // The window opens on the day of the second case's first start and closes at the midnight
    // after 31 January, the last start expected of the first case.
    const QList<CalendarEvent> events = store.events({QStringLiteral("formas")}, Days::local(2025, 12, 1), Days::local(2026, 2, 1));
    for (const Case &c : cases)
        EXPECT_EQ(describe(only(events, c.name)), c.expected) << c.name.toStdString();
}

// Files as calendar servers write them, each with the definitions of the
// zones it names: what occurs when, read through the folder store.
TEST_F(FolderStoreTest, EveryRuleHoldsInFilesThatCarryTheirZones)
{
    const QStringList lisbon = vtimezone(QStringLiteral("Europe/Lisbon"), QStringLiteral("+0000"), QStringLiteral("+0100"));
    // With this offset 14:30 is 09:00 UTC, and on 5 March local time is the same. The name has
    // spaces and an accent, which must match between the definition and the event that uses it.
    const QStringList india = vtimezone(QStringLiteral("Hora da Índia"), QStringLiteral("+0530"));
    // Holds the whole file as bytes, since a case may carry zone definitions or be damaged; the
    // name serves as file name and, in the readable files, as event id.
    struct File {
        QString name;
        QByteArray text;
    };
    // The weekly rule counts out 2, 9, 16, 23 and 30 March and 6 April; without the 9th and 23rd
    // and with 1 April added, five are left. In nova-iorque, 10:00 is 14:00 UTC by the system's
    // rules, where the file's +0300 would make it 07:00. In us-eastern the file's own rules would
    // still be on winter time and give 15:00 instead of 14:00. In ate, 20:00 on 2 March is 01:00
    // UTC on the 3rd.
    const File files[] = {
        // Weekly from 2 March, six times, across the change to summer time on
        // 29 March: 9 March excluded, 16 March moved, 23 March cancelled,
        // 1 April added.
        {QStringLiteral("semanal"),
         ics(lisbon
             + vevent(QStringLiteral("semanal"),
                      {QStringLiteral("SUMMARY:Equipa"), QStringLiteral("DTSTART;TZID=Europe/Lisbon:20260302T090000"),
                       QStringLiteral("DTEND;TZID=Europe/Lisbon:20260302T100000"), QStringLiteral("RRULE:FREQ=WEEKLY;COUNT=6"),
                       QStringLiteral("EXDATE;TZID=Europe/Lisbon:20260309T090000"),
                       QStringLiteral("RDATE;TZID=Europe/Lisbon:20260401T120000")})
             + vevent(QStringLiteral("semanal"), {QStringLiteral("SUMMARY:Revisão"),
                                                  QStringLiteral("RECURRENCE-ID;TZID=Europe/Lisbon:20260316T090000"),
                                                  QStringLiteral("DTSTART;TZID=Europe/Lisbon:20260316T150000"),
                                                  QStringLiteral("DTEND;TZID=Europe/Lisbon:20260316T160000")})
             + vevent(QStringLiteral("semanal"), {QStringLiteral("RECURRENCE-ID;TZID=Europe/Lisbon:20260323T090000"),
                                                  QStringLiteral("DTSTART;TZID=Europe/Lisbon:20260323T090000"),
                                                  QStringLiteral("STATUS:CANCELLED")}))},
        // A zone no system knows by that name: its definition decides.
        {QStringLiteral("india"),
         ics(india + vevent(QStringLiteral("india"), {QStringLiteral("SUMMARY:Chamada"),
                                                      QStringLiteral("DTSTART;TZID=Hora da Índia:20260305T143000"),
                                                      QStringLiteral("DURATION:PT30M")}))},
        // A standard name keeps the system's rules, whatever the file says.
        {QStringLiteral("nova-iorque"),
         ics(vtimezone(QStringLiteral("America/New_York"), QStringLiteral("+0300"))
             + vevent(QStringLiteral("nova-iorque"), {QStringLiteral("SUMMARY:Fornecedor"),
                                                      QStringLiteral("DTSTART;TZID=America/New_York:20260310T100000")}))},
        // An end in UTC is read on the series' own clock: 00:30 UTC on 4 March
        // is 19:30 in New York on the 3rd, before that day's occurrence.
        {QStringLiteral("ate"),
         ics(vevent(QStringLiteral("ate"), {QStringLiteral("SUMMARY:Turno"),
                                            QStringLiteral("DTSTART;TZID=America/New_York:20260302T200000"),
                                            QStringLiteral("RRULE:FREQ=DAILY;UNTIL=20260304T003000Z")}))},
        {QStringLiteral("flutuante"),
         ics(vevent(QStringLiteral("flutuante"), {QStringLiteral("SUMMARY:Jantar"), QStringLiteral("DTSTART:20260312T200000")}))},
        {QStringLiteral("dias"),
         ics(vevent(QStringLiteral("dias"), {QStringLiteral("SUMMARY:Feira"), QStringLiteral("DTSTART;VALUE=DATE:20260320"),
                                             QStringLiteral("DTEND;VALUE=DATE:20260322")}))},
        // Outlook's zone names hold commas: escaped where the zone is
        // defined, quoted where an event names it.
        {QStringLiteral("kuala-lumpur"),
         ics(QStringList{QStringLiteral("BEGIN:VTIMEZONE"), QStringLiteral("TZID:Kuala Lumpur\\, Singapore"),
                         QStringLiteral("BEGIN:STANDARD"), QStringLiteral("DTSTART:16010101T000000"),
                         QStringLiteral("TZOFFSETFROM:+0800"), QStringLiteral("TZOFFSETTO:+0800"), QStringLiteral("END:STANDARD"),
                         QStringLiteral("BEGIN:DAYLIGHT"), QStringLiteral("DTSTART:16010101T000000"),
                         QStringLiteral("TZOFFSETFROM:+0800"), QStringLiteral("TZOFFSETTO:+0800"), QStringLiteral("END:DAYLIGHT"),
                         QStringLiteral("END:VTIMEZONE")}
             + vevent(QStringLiteral("kuala-lumpur"),
                      {QStringLiteral("SUMMARY:Regional"), QStringLiteral("DTSTART;TZID=\"Kuala Lumpur, Singapore\":20260310T213000"),
                       QStringLiteral("DTEND;TZID=\"Kuala Lumpur, Singapore\":20260310T223000")}))},
        // A link of the zone database with the rules of 1987 (summer time
        // from April): the system's rules say summer time from 8 March.
        {QStringLiteral("us-eastern"),
         ics(QStringList{QStringLiteral("BEGIN:VTIMEZONE"), QStringLiteral("TZID:US/Eastern"), QStringLiteral("BEGIN:DAYLIGHT"),
                         QStringLiteral("TZOFFSETFROM:-0500"), QStringLiteral("TZOFFSETTO:-0400"),
                         QStringLiteral("DTSTART:19870405T020000"), QStringLiteral("RRULE:FREQ=YEARLY;BYMONTH=4;BYDAY=1SU"),
                         QStringLiteral("END:DAYLIGHT"), QStringLiteral("BEGIN:STANDARD"), QStringLiteral("TZOFFSETFROM:-0400"),
                         QStringLiteral("TZOFFSETTO:-0500"), QStringLiteral("DTSTART:19671029T020000"),
                         QStringLiteral("RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU"), QStringLiteral("END:STANDARD"),
                         QStringLiteral("END:VTIMEZONE")}
             + vevent(QStringLiteral("us-eastern"), {QStringLiteral("SUMMARY:Antigo"),
                                                     QStringLiteral("DTSTART;TZID=US/Eastern:20260310T100000")}))},
        // Unknown zone: read as the user's local time.
        {QStringLiteral("desconhecido"),
         ics(vevent(QStringLiteral("desconhecido"), {QStringLiteral("SUMMARY:Sem fuso"),
                                                     QStringLiteral("DTSTART;TZID=Fuso/Inventado:20260313T110000")}))},
        {QStringLiteral("estragado"), QByteArray("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:nada\r\n")},
    };
    folders.calendar(QStringLiteral("fusos"));
    for (const File &f : files)
        folders.write(QStringLiteral("fusos"), f.name + QStringLiteral(".ics"), f.text);
    FolderCalendarStore store(folders.root, folders.preferences);
    const QList<CalendarEvent> events = store.events({QStringLiteral("fusos")}, Days::local(2026, 3, 1), Days::local(2026, 4, 15));

    struct Case {
        QString item;
        QStringList occurrences; // local start, title
        // Left out, the length is not checked. Zero is a real expectation: a timed event with
        // neither end nor duration lasts no time.
        std::optional<double> minutes = std::nullopt; // of the first
    };
    const Case cases[] = {
        {QStringLiteral("semanal"),
         {QStringLiteral("2026-03-02 09:00 Equipa"), QStringLiteral("2026-03-16 15:00 Revisão"),
          QStringLiteral("2026-03-30 09:00 Equipa"), QStringLiteral("2026-04-01 12:00 Equipa"),
          QStringLiteral("2026-04-06 09:00 Equipa")},
         60},
        {QStringLiteral("india"), {QStringLiteral("2026-03-05 09:00 Chamada")}, 30},
        {QStringLiteral("nova-iorque"), {QStringLiteral("2026-03-10 14:00 Fornecedor")}, 0},
        {QStringLiteral("ate"), {QStringLiteral("2026-03-03 01:00 Turno")}},
        {QStringLiteral("flutuante"), {QStringLiteral("2026-03-12 20:00 Jantar")}},
        {QStringLiteral("dias"), {QStringLiteral("2026-03-20 00:00 Feira")}, 2 * 24 * 60},
        {QStringLiteral("kuala-lumpur"), {QStringLiteral("2026-03-10 13:30 Regional")}, 60},
        {QStringLiteral("us-eastern"), {QStringLiteral("2026-03-10 14:00 Antigo")}},
        {QStringLiteral("desconhecido"), {QStringLiteral("2026-03-13 11:00 Sem fuso")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item.toStdString());
        QList<CalendarEvent> mine = only(events, c.item);
        std::sort(mine.begin(), mine.end(), [](const CalendarEvent &a, const CalendarEvent &b) { return a.start < b.start; });
        EXPECT_EQ(describe(mine), c.occurrences);
        // The comparison before this does not stop the test when it fails, so the list may be
        // empty here and must not be indexed then.
        if (c.minutes && !mine.isEmpty()) {
            EXPECT_EQ((mine[0].end.seconds - mine[0].start.seconds) / 60, *c.minutes);
        }
    }
    // value() gives a default event when the list is too short, so a missing occurrence shows up
    // as a failed check and not as a bad index. The same holds for the next one.
    EXPECT_TRUE(only(events, QStringLiteral("dias")).value(0).allDay);
    // The moved occurrence keeps the start the series gave it.
    EXPECT_EQ(only(events, QStringLiteral("semanal")).value(1).originalStart, Days::local(2026, 3, 16, 9));
    // Five from the weekly series and one from each of the other eight readable files.
    EXPECT_EQ(events.size(), 13); // nothing from the damaged file

    // One definition parsed per zone, however many files carry it (India's
    // and Kuala Lumpur's); standard names, links included, need none.
    folders.write(QStringLiteral("fusos"), QStringLiteral("india-2.ics"),
                  ics(india + vevent(QStringLiteral("india-2"), {QStringLiteral("DTSTART;TZID=Hora da Índia:20260306T143000")})));
    EXPECT_EQ(describe(only(store.events({QStringLiteral("fusos")}, Days::local(2026, 3, 1), Days::local(2026, 4, 15)),
                            QStringLiteral("india-2"))),
              QStringList{QStringLiteral("2026-03-06 09:00 <sem>")});
    // The count covers both fetches: the second file for India brought its own copy of the
    // definition, and the number is still 2.
    EXPECT_EQ(store.zoneDefinitionsRead(), 2);
}

TEST_F(FolderStoreTest, ParsesEachFileOnceAndAgainOnlyWhenItChanges)
{
    FolderCalendarStore store(folders.root, folders.preferences);
    // pessoal is not asked for, so its file is missing from the counts below.
    const QList<QString> ids{QStringLiteral("trabalho"), QStringLiteral("feriados")};
    store.events(ids, from, to);
    EXPECT_EQ(store.parseCount(), 4);
    // Reading and expanding are separate steps, and the window matters to the second alone: a file
    // kept from one fetch serves a window it was not first read for.
    store.events(ids, Days::local(2026, 3, 1), Days::local(2026, 3, 2)); // another window, same files
    EXPECT_EQ(store.parseCount(), 4);

    // Rewritten in place, even to the same size: read again, alone.
    folders.write(QStringLiteral("trabalho"), QStringLiteral("nova-iorque.ics"),
                  ics(vevent(QStringLiteral("ny@teste"), {QStringLiteral("SUMMARY:Chamadb"),
                                                          QStringLiteral("DTSTART;TZID=America/New_York:20260110T100000"),
                                                          QStringLiteral("DURATION:PT1H")})));
    // A stale copy would still answer here, as the file's name and the event's id are unchanged.
    // The title checked below tells the two texts apart by its last letter.
    QList<CalendarEvent> events = store.events(ids, from, to);
    EXPECT_EQ(store.parseCount(), 5);
    EXPECT_EQ(only(events, QStringLiteral("ny@teste")).value(0).title, QStringLiteral("Chamadb"));

    // A new file is read; a removed one disappears without a read.
    folders.write(QStringLiteral("trabalho"), QStringLiteral("novo.ics"),
                  ics(vevent(QStringLiteral("novo@teste"), {QStringLiteral("SUMMARY:Novo"), QStringLiteral("DTSTART:20260120T100000Z")})));
    QFile::remove(folders.root + QStringLiteral("/trabalho/sem-titulo.ics"));
    events = store.events(ids, from, to);
    // Five and the new file make six. The removed file costs no read, yet its event has to go, so
    // what is kept must be held against the files still in the folder.
    EXPECT_EQ(store.parseCount(), 6);
    EXPECT_EQ(only(events, QStringLiteral("novo@teste")).size(), 1);
    EXPECT_TRUE(only(events, QStringLiteral("vazio@teste")).isEmpty());
    // Leads from an event back to the file it came from. File name and event id need not agree, as
    // novo.ics and novo@teste show.
    EXPECT_EQ(store.sourceFile(QStringLiteral("trabalho"), QStringLiteral("novo@teste")),
              folders.root + QStringLiteral("/trabalho/novo.ics"));
}

TEST_F(FolderStoreTest, SkipsOversizedAndMalformedFiles)
{
    // The description alone is maxBytes long, so with the lines around it the file is over the
    // limit, whatever that limit is set to.
    QByteArray big = ics(vevent(QStringLiteral("grande@teste"),
                                {QStringLiteral("SUMMARY:Grande"), QStringLiteral("DTSTART:20260101T100000Z"),
                                 QStringLiteral("DESCRIPTION:") + QString(CalendarFiles::maxBytes, QLatin1Char('x'))}));
    folders.write(QStringLiteral("pessoal"), QStringLiteral("grande.ics"), big);
    folders.write(QStringLiteral("pessoal"), QStringLiteral("lixo.ics"), QByteArray("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:nada\r\n"));
    // The length is passed because the first byte is zero: measured as a C string, the text would
    // have no bytes, and the case would no longer try binary content.
    folders.write(QStringLiteral("pessoal"), QStringLiteral("binario.ics"), QByteArray("\0\1\2BEGIN", 8));

    FolderCalendarStore store(folders.root, folders.preferences);
    const QList<CalendarEvent> events = store.events({QStringLiteral("pessoal")}, from, to);
    // A bad file must not cost the calendar its good ones: the dinner from the sample files is
    // still given.
    EXPECT_EQ(describe(events), QStringList{QStringLiteral("2026-01-02 20:00 Jantar")});
    // The three are the dinner, lixo.ics and binario.ics. A malformed file counts as read, since
    // it takes parsing to find it malformed.
    EXPECT_EQ(store.parseCount(), 3); // the oversized file is never read
}

TEST_F(FolderStoreTest, AnnouncesChangesInTheFolders)
{
    FolderCalendarStore store(folders.root, folders.preferences);
    store.calendars(); // starts watching what it lists
    int changes = 0;
    QObject::connect(&store, &CalendarStore::changed, [&] { ++changes; });
    folders.write(QStringLiteral("trabalho"), QStringLiteral("outro.ics"),
                  ics(vevent(QStringLiteral("outro@teste"), {QStringLiteral("DTSTART:20260120T100000Z")})));
    drive::until([&] { return changes > 0; }, 2000, "a change of the folder");

    // Set back to zero so that the second wait needs a signal of its own.
    changes = 0;
    // This folder did not exist when calendars() was called, and making it changes the root, not
    // the calendars already listed, so the root has to be watched as well.
    folders.calendar(QStringLiteral("nova"));
    drive::until([&] { return changes > 0; }, 2000, "a change of the folder");
}

TEST_F(FolderStoreTest, AsksOnceAndRemembersTheAnswer)
{
    struct Case {
        std::optional<bool> grant; // absent: no one to ask
        QString root;
        CalendarAnswer answer;
        bool authorized;
        Consent remembered;
    };
    // A failure is not an answer: in the last two rows, a missing root and no one to ask, the
    // consent stays unasked, so a later request can still put the question. The first two rows
    // record what was answered, refusal included.
    const Case cases[] = {
        {true, folders.root, CalendarAnswer::granted, true, Consent::granted},
        {false, folders.root, CalendarAnswer::refused, false, Consent::refused},
        {true, folders.root + QStringLiteral("/nao-existe"), CalendarAnswer::failed, false, Consent::unasked},
        {std::nullopt, folders.root, CalendarAnswer::failed, false, Consent::unasked},
    };
    for (const Case &c : cases) {
        // The cases share one set of preferences, and SetUp left access granted there. Without
        // this reset the answer of one case would decide the next.
        folders.preferences.set(Setting::calendarAccess, Consent::unasked);
        int asked = 0;
        CalendarFolders::Prompt prompt;
        // Without a grant the prompt stays as default-constructed, and the store is built with no
        // one to ask.
        if (c.grant)
            prompt = [&asked, grant = *c.grant](const QString &, std::function<void(bool)> answer) {
                ++asked;
                // The prompt answers at once, while requestAccess() may still be running, so the
                // store has to put off its own callback for the check after the request to hold.
                answer(grant);
            };
        FolderCalendarStore store(c.root, folders.preferences, prompt);
        std::optional<CalendarAnswer> got;
        store.requestAccess([&](CalendarAnswer a) { got = a; });
        // A caller can count on requestAccess() returning before its callback runs, and so may
        // finish its own setup after the call.
        EXPECT_FALSE(got) << "answered from inside the call";
        drive::until([&] { return got.has_value(); }, 2000, "the events");
        EXPECT_EQ(*got, c.answer);
        EXPECT_EQ(store.authorized(), c.authorized);
        EXPECT_EQ(folders.preferences.get(Setting::calendarAccess), c.remembered);
        // In the row with the missing root there is a prompt ready to grant, yet it must not be
        // called: with no folder to open, the question would be pointless.
        EXPECT_EQ(asked, c.answer == CalendarAnswer::failed ? 0 : 1);
        // Another store of the same program sees the remembered answer.
        EXPECT_EQ(FolderCalendarStore(c.root, folders.preferences).authorized(), c.authorized);
    }

    // Once granted, a later request answers without asking; a refusal is
    // asked again, there being no other place to change it.
    int asked = 0;
    // The prompt takes this by reference, so setting it below changes the next answer. The last of
    // the cases above left the consent unasked, which is why the first request here has to ask.
    bool grant = true;
    FolderCalendarStore store(folders.root, folders.preferences, [&](const QString &, std::function<void(bool)> answer) {
        ++asked;
        answer(grant);
    });
    // Waits for the callback and hands its answer back as a return value, so that the requests
    // below run strictly one after the other.
    auto request = [&] {
        std::optional<CalendarAnswer> got;
        store.requestAccess([&](CalendarAnswer a) { got = a; });
        drive::until([&] { return got.has_value(); }, 2000, "the events");
        return got;
    };
    EXPECT_EQ(request(), CalendarAnswer::granted);
    EXPECT_EQ(request(), CalendarAnswer::granted);
    EXPECT_EQ(asked, 1);
    // Access is taken away beneath a store that is in use. The tally from here: one question for
    // the first grant, none for the request after it, one for the refusal and one for the grant
    // that follows, three in all.
    folders.grant(false);
    grant = false;
    EXPECT_EQ(request(), CalendarAnswer::refused);
    grant = true;
    EXPECT_EQ(request(), CalendarAnswer::granted);
    EXPECT_EQ(asked, 3);
}

TEST_F(FolderStoreTest, OccurrencesTakeTheLengthTheirFileGivesThem)
{
    struct Case {
        QString name;
        QStringList lines;
        QStringList occurrences; // local start, minutes
    };
    // A period brings its own length, 45 minutes in periodo-duracao, while a plain added date
    // takes the event's, 30 minutes. P1DT24H adds up its parts: one day and 24 hours make two
    // days, 2880 minutes. The cap of 52704000 minutes is 36 600 days, or a hundred times 366, and
    // it is the same for timed and all-day events.
    const Case cases[] = {
        // An added meeting of two hours, beside a weekly one of one hour.
        {QStringLiteral("periodo"),
         {QStringLiteral("DTSTART;TZID=Europe/Lisbon:20260105T090000"), QStringLiteral("DURATION:PT1H"),
          QStringLiteral("RRULE:FREQ=WEEKLY;COUNT=2"),
          QStringLiteral("RDATE;VALUE=PERIOD;TZID=Europe/Lisbon:20260107T150000/20260107T170000")},
         {QStringLiteral("2026-01-05 09:00 60"), QStringLiteral("2026-01-07 15:00 120"), QStringLiteral("2026-01-12 09:00 60")}},
        {QStringLiteral("periodo-duracao"),
         {QStringLiteral("DTSTART:20260105T100000Z"), QStringLiteral("DTEND:20260105T103000Z"),
          QStringLiteral("RDATE;VALUE=PERIOD:20260108T100000Z/PT45M"), QStringLiteral("RDATE:20260109T100000Z")},
         {QStringLiteral("2026-01-05 10:00 30"), QStringLiteral("2026-01-08 10:00 45"), QStringLiteral("2026-01-09 10:00 30")}},
        // Lengths beyond all reason last a hundred years, timed or all day.
        {QStringLiteral("enorme"),
         {QStringLiteral("DTSTART:20260105T100000Z"), QStringLiteral("DURATION:P999999999999999999W")},
         {QStringLiteral("2026-01-05 10:00 52704000")}},
        // Whole days written in hours or seconds, as older exports do.
        {QStringLiteral("dia-em-horas"), {QStringLiteral("DTSTART;VALUE=DATE:20260106"), QStringLiteral("DURATION:PT24H")},
         {QStringLiteral("2026-01-06 00:00 1440")}},
        {QStringLiteral("dias-em-segundos"),
         {QStringLiteral("DTSTART;VALUE=DATE:20260107"), QStringLiteral("DURATION:PT172800S")},
         {QStringLiteral("2026-01-07 00:00 2880")}},
        {QStringLiteral("dia-e-horas"), {QStringLiteral("DTSTART;VALUE=DATE:20260108"), QStringLiteral("DURATION:P1DT24H")},
         {QStringLiteral("2026-01-08 00:00 2880")}},
        {QStringLiteral("enorme-dias"),
         {QStringLiteral("DTSTART;VALUE=DATE:20260106"), QStringLiteral("DURATION:P99999999D")},
         {QStringLiteral("2026-01-06 00:00 52704000")}},
    };
    // The name holds letters outside ASCII, so the id asked for has to match the folder's name as
    // it comes back from the disk.
    folders.calendar(QStringLiteral("durações"));
    int n = 0;
    for (const Case &c : cases)
        folders.write(QStringLiteral("durações"), QStringLiteral("d%1.ics").arg(n++), ics(vevent(c.name, c.lines)));
    FolderCalendarStore store(folders.root, folders.preferences);
    const QList<CalendarEvent> events = store.events({QStringLiteral("durações")}, Days::local(2026, 1, 5), Days::local(2026, 1, 16));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Built as start and length in one text, so both are compared at once. The length is cut
        // to whole minutes; a difference of a few seconds could go unseen here.
        QStringList seen;
        for (const CalendarEvent &e : only(events, c.name))
            seen << local(e.start) + QStringLiteral(" %1").arg(qint64(e.end.seconds - e.start.seconds) / 60);
        EXPECT_EQ(seen, c.occurrences);
    }
}

TEST_F(FolderStoreTest, AFetchGivesAtMostItsBoundOfOccurrencesTheEarliestFirst)
{
    // Forty series that repeat every minute, in one small file: millions of
    // occurrences over the window.
    QStringList lines;
    // Series i starts i seconds after midnight, so the forty share no start and there are no ties
    // between them. The window of 90 days has 129 600 minutes, which makes about 5.2 million
    // occurrences in all.
    for (int i = 0; i < 40; ++i)
        lines += vevent(QStringLiteral("minuto-%1").arg(i),
                        {QStringLiteral("DTSTART:20250101T0000%1Z").arg(i % 60, 2, 10, QLatin1Char('0')),
                         QStringLiteral("DURATION:PT1M"), QStringLiteral("RRULE:FREQ=MINUTELY")});
    folders.calendar(QStringLiteral("minutos"));
    folders.write(QStringLiteral("minutos"), QStringLiteral("m.ics"), ics(lines));
    FolderCalendarStore store(folders.root, folders.preferences);
    const QList<CalendarEvent> events = store.events({QStringLiteral("minutos")}, from, to);
    // The bound is met exactly and not merely kept, as there is far more than enough to fill it. A
    // smaller number would mean that occurrences were dropped too early.
    EXPECT_EQ(events.size(), FolderCalendarStore::maxEvents);
    EXPECT_TRUE(std::is_sorted(events.begin(), events.end(), [](const CalendarEvent &a, const CalendarEvent &b) { return a.start < b.start; }));
    for (int i = 0; i < 40; ++i) {
        const QList<CalendarEvent> mine = only(events, QStringLiteral("minuto-%1").arg(i));
        // Two bounds apply, one to a single series and one to the whole fetch. Filling the second
        // series after series could leave the later ones with nothing, which the next check would
        // catch.
        EXPECT_LE(mine.size(), CalendarOccurrences::maxOccurrences);
        // The earliest of each series are kept: the window's first minutes.
        ASSERT_FALSE(mine.isEmpty());
        // In the window, series i first starts i seconds after the opening, 39 at the latest. An
        // occurrence already under way at the opening starts earlier still, so 120 seconds leave
        // room to spare.
        EXPECT_LT(mine.first().start, from.addSeconds(120));
    }
}

TEST_F(FolderStoreTest, AChangeToAFileOfTwoCalendarsKeepsTheOtherCalendar)
{
    folders.calendar(QStringLiteral("duplo"));
    // Two complete calendars one after the other, then an event that belongs to no calendar. Its
    // lines are joined here because ics() would wrap them in a calendar of their own.
    const QByteArray text = ics(vevent(QStringLiteral("primeiro"), {QStringLiteral("SUMMARY:Primeiro"),
                                                                   QStringLiteral("DTSTART:20260105T100000Z"),
                                                                   QStringLiteral("DTEND:20260105T110000Z")}))
                          + ics(vevent(QStringLiteral("segundo"),
                                       {QStringLiteral("SUMMARY:  Segundo"), QStringLiteral("DTSTART:20260106T100000Z"),
                                        QStringLiteral("DTEND:20260106T110000Z"), QStringLiteral("RRULE:FREQ=DAILY;COUNT=3")}))
                          + vevent(QStringLiteral("solto"), {QStringLiteral("SUMMARY:Solto"), QStringLiteral("DTSTART:20260107T100000Z")})
                                .join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
    const QString path = folders.write(QStringLiteral("duplo"), QStringLiteral("duplo.ics"), text);
    FolderCalendarStore store(folders.root, folders.preferences);
    const QList<CalendarEvent> before = store.events({QStringLiteral("duplo")}, from, to);
    // The two spaces before Segundo belong to its title and must survive the reading; with the
    // separator they make three. Two events share 10:00 on 7 January, and their order is part of
    // the expectation.
    EXPECT_EQ(describe(before), (QStringList{QStringLiteral("2026-01-05 10:00 Primeiro"), QStringLiteral("2026-01-06 10:00   Segundo"),
                                             QStringLiteral("2026-01-07 10:00   Segundo"), QStringLiteral("2026-01-07 10:00 Solto"),
                                             QStringLiteral("2026-01-08 10:00   Segundo")}));

    // One occurrence of the second calendar's series changed alone.
    const CalendarEvent second = only(before, QStringLiteral("segundo")).value(1);
    // The occurrence taken is the one of 7 January at 10:00. Start and end move together by 3600
    // seconds, so it keeps its length of an hour and lands at 11:00. The spaces around the new
    // title are to be saved with it.
    const EventSave saved = store.saveOccurrence(second, EventValues{QStringLiteral(" Mudado "), QString(), QString(),
                                                                     second.start.addSeconds(3600), second.end.addSeconds(3600)});
    // The checks on the written file mean something only after a save, so the test stops here if
    // there was none.
    ASSERT_EQ(saved.outcome, EventSave::Outcome::saved);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // Two, as before the save: the calendars must not be merged into one, nor the loose event
    // wrapped in a third.
    EXPECT_EQ(written.count("BEGIN:VCALENDAR"), 2);
    // XROOT is the component libical puts around several top-level ones to hold them in memory; it
    // must not be written out with them.
    EXPECT_FALSE(written.contains("XROOT"));
    // Reading back shows that the change replaced its occurrence instead of adding to it: the
    // series has nothing left at 10:00 on the 7th, its other two starts stand, and Primeiro and
    // Solto are as they were.
    EXPECT_EQ(describe(store.events({QStringLiteral("duplo")}, from, to)),
              (QStringList{QStringLiteral("2026-01-05 10:00 Primeiro"), QStringLiteral("2026-01-06 10:00   Segundo"),
                           QStringLiteral("2026-01-07 10:00 Solto"), QStringLiteral("2026-01-07 11:00  Mudado "),
                           QStringLiteral("2026-01-08 10:00   Segundo")}));
}

TEST_F(FolderStoreTest, AFileTooSlowToReadIsSkippedUntilItChanges)
{
    CalendarReader::Options reading;
    // The slow text has to need more than this budget, or it would simply be read and the test
    // would show nothing.
    reading.budgetMs = 300;
    folders.write(QStringLiteral("pessoal"), QStringLiteral("lento.ics"), fixture::slowToParse());
    FolderCalendarStore store(folders.root, folders.preferences, {}, Clock::system(), nullptr, reading);
    EXPECT_EQ(describe(store.events({QStringLiteral("pessoal")}, from, to)), QStringList{QStringLiteral("2026-01-02 20:00 Jantar")});
    // The dinner and the slow file: one that is given up on counts as a read, though no event
    // comes of it.
    EXPECT_EQ(store.parseCount(), 2);
    // Not tried again while it stays as it is; read when it changes.
    store.events({QStringLiteral("pessoal")}, from, to);
    // Giving up is remembered along with the state of the file. Otherwise a fetch would spend the
    // whole budget again on the same text.
    EXPECT_EQ(store.parseCount(), 2);
    folders.write(QStringLiteral("pessoal"), QStringLiteral("lento.ics"),
                  ics(vevent(QStringLiteral("lento@teste"), {QStringLiteral("SUMMARY:Já não"), QStringLiteral("DTSTART:20260103T100000Z")})));
    EXPECT_EQ(describe(store.events({QStringLiteral("pessoal")}, from, to)),
              (QStringList{QStringLiteral("2026-01-02 20:00 Jantar"), QStringLiteral("2026-01-03 10:00 Já não")}));
}

// A load told to stop (a newer refresh of other calendars, the program
// closing) keeps every file it had read, and each file over its budget as
// such: the next load reads only the rest.
TEST_F(FolderStoreTest, ALoadToldToStopKeepsWhatItHadRead)
{
    CalendarReader::Options reading;
    reading.budgetMs = 300;
    folders.write(QStringLiteral("pessoal"), QStringLiteral("lento-1.ics"), fixture::slowToParse());
    folders.write(QStringLiteral("pessoal"), QStringLiteral("lento-2.ics"), fixture::slowToParse() + "\r\n");
    FolderCalendarStore store(folders.root, folders.preferences, {}, Clock::system(), nullptr, reading);
    // fetch() is called on this thread, and what it returns does the loading when it is called,
    // here on another thread and with a flag that can stop it.
    const CalendarStore::Fetch fetch = store.fetch({QStringLiteral("pessoal")}, from, to);
    // Two threads use this flag, so it is atomic. The load holds it by reference, so join() has to
    // come before it goes out of scope.
    std::atomic_bool stop = false;
    std::thread load([&] { fetch(stop); });
    // The dinner read and the first slow file given up on: the load is on
    // the second when it is told to stop.
    const QDeadlineTimer limit(20000);
    // The count is read here while the load raises it on its own thread. The pause is short beside
    // the budget of 300 ms: the flag must be set while the second slow file is still being read,
    // or that file could run out its budget and be counted as a third. The time limit keeps a load
    // that gets stuck from holding the test for good; the count checked after join() then fails.
    while (store.parseCount() < 2 && !limit.hasExpired())
        QThread::msleep(1);
    stop = true;
    load.join();
    // The file being read when the stop came is neither counted nor put down as too slow, so it is
    // still open for the next load.
    EXPECT_EQ(store.parseCount(), 2);
    EXPECT_EQ(describe(store.events({QStringLiteral("pessoal")}, from, to)), QStringList{QStringLiteral("2026-01-02 20:00 Jantar")});
    // One more read, for the slow file that was left. Had the stopped load thrown its work away,
    // all three files would be read again and the count would be 5.
    EXPECT_EQ(store.parseCount(), 3);
}

TEST_F(FolderStoreTest, ABurstOfChangesIsAnnouncedOnceItSettles)
{
    FolderCalendarStore store(folders.root, folders.preferences);
    store.calendars(); // starts watching what it lists
    int changes = 0;
    QObject::connect(&store, &CalendarStore::changed, [&] { ++changes; });
    // A sync tool writing files one after the other.
    for (int i = 0; i < 60; ++i) {
        folders.write(QStringLiteral("trabalho"), QStringLiteral("sync-%1.ics").arg(i),
                      ics(vevent(QStringLiteral("sync-%1").arg(i), {QStringLiteral("DTSTART:20260120T100000Z")})));
        // Lets the store hear of changes during the burst. Without it no signal could come inside
        // the loop, and the check for zero after it would hold for the wrong reason.
        QCoreApplication::processEvents();
        // Sixty rounds of at least 10 ms make a burst of 600 ms or more. The gap between two
        // writes has to stay below settleMs, or an announcement would be due in the middle.
        QThread::msleep(10);
    }
    EXPECT_EQ(changes, 0);
    drive::until([&] { return changes > 0; }, 2000, "a change of the folder");
    // The first announcement has come by now. Waiting longer than settleMs gives a second one time
    // to fall due, and processing events afterwards delivers it if there is one; without this the
    // count of one would be checked too early.
    QThread::msleep(CalendarFolders::settleMs + 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 1);
}
