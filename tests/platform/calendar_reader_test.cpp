// Calendar files read in the helper process, one load after the other:
// a file over its budget is given up on, the others are read, and a load
// told to stop gives up on the rest.
#include "platform/calendar_reader.h"

#include "calendar_fixtures.h"
#include "calendar_text.h"
#include "google_export.h"
#include "testing.h"

#include <QElapsedTimer>
#include <QThread>
#include <thread>

using namespace calendarText;

namespace {
// A zone whose changes repeat every hour: libical works out every one of
// them, for minutes.
QByteArray hourlyZone()
{
    return calendar({"BEGIN:VTIMEZONE", "TZID:Cada hora", "BEGIN:STANDARD", "DTSTART:19700101T000000", "TZOFFSETFROM:+0100",
                     "TZOFFSETTO:+0000", "RRULE:FREQ=HOURLY", "END:STANDARD", "BEGIN:DAYLIGHT", "DTSTART:19700101T000030",
                     "TZOFFSETFROM:+0000", "TZOFFSETTO:+0100", "RRULE:FREQ=HOURLY", "END:DAYLIGHT", "END:VTIMEZONE",
                     "BEGIN:VEVENT", "UID:z", "DTSTART;TZID=Cada hora:20260105T100000", "END:VEVENT"});
}
// A rule no day can match, with every second of a day to try: libical
// looks for the next step, second by second, for centuries.
QByteArray neverMatches()
{
    QByteArray hours, minutes;
    for (int i = 0; i < 60; ++i) {
        if (i < 24)
            hours += (i ? "," : "") + QByteArray::number(i);
        minutes += (i ? "," : "") + QByteArray::number(i);
    }
    return calendar({event("r", {"RRULE:FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30;BYHOUR=" + hours + ";BYMINUTE=" + minutes
                                     + ";BYSECOND=" + minutes})});
}
} // namespace

TEST(CalendarReader, AFileOverItsBudgetIsSkippedAndTheOthersAreRead)
{
    const QByteArray ordinary = calendar({event("a"), event("b")});
    CalendarReader::Options options;
    options.budgetMs = 300;
    struct Case {
        const char *what;
        QByteArray slow;
    } cases[] = {
        {"slow to parse", fixture::slowToParse()},
        {"a zone that changes every hour", hourlyZone()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CalendarZones zones;
        const std::atomic_bool never = false;
        QElapsedTimer took;
        took.start();
        const QList<CalendarReader::Result> results =
            CalendarReader::readAll({ordinary, c.slow, ordinary, QByteArray("nada")}, Days::local(2026, 1, 1), zones, never, options);
        EXPECT_LT(took.elapsed(), 5000);
        ASSERT_EQ(results.size(), 4);
        using O = CalendarReader::Result::Outcome;
        EXPECT_EQ(pluck(results, &CalendarReader::Result::outcome), (QList<O>{O::read, O::skipped, O::read, O::read}));
        EXPECT_EQ(uids(*results[0].document), (QStringList{"a", "b"}));
        EXPECT_TRUE(results[1].document->events.isEmpty());
        EXPECT_TRUE(results[1].overTime);
        EXPECT_EQ(uids(*results[2].document), (QStringList{"a", "b"}));
        EXPECT_TRUE(results[3].document->events.isEmpty());
        // Read, and no calendar at all.
        EXPECT_EQ(pluck(results, &CalendarReader::Result::calendar), (QList<bool>{true, true, true, false}));
    }
}

// A rule whose parts never meet, which libical searched for seconds, is
// walked within the budget: its file is read.
TEST(CalendarReader, ARuleThatNeverMatchesIsReadWithinTheBudget)
{
    CalendarZones zones;
    const std::atomic_bool never = false;
    CalendarReader::Options options;
    options.budgetMs = 300;
    const QList<CalendarReader::Result> results =
        CalendarReader::readAll({neverMatches()}, Days::local(2026, 1, 1), zones, never, options);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].outcome, CalendarReader::Result::Outcome::read);
    EXPECT_EQ(uids(*results[0].document), QStringList{"r"});
}

TEST(CalendarReader, StopsWhenToldAndSaysWhenNoHelperRuns)
{
    CalendarZones zones;
    std::atomic_bool stop = false;
    CalendarReader::Options options;
    options.budgetMs = 60000;
    QElapsedTimer took;
    took.start();
    // The stop comes while the slow file is read: after the first answer,
    // however long a busy machine takes to give it.
    std::atomic_bool first = false;
    std::thread teller([&] {
        for (int waited = 0; !first && waited < 20000; waited += 10)
            QThread::msleep(10);
        QThread::msleep(100);
        stop = true;
    });
    // Each answer is told as it comes: the one before the slow file is
    // known before the load stops.
    QList<qsizetype> told;
    const QList<CalendarReader::Result> stopped =
        CalendarReader::readAll({calendar({event("a")}), fixture::slowToParse(), calendar({event("b")})},
                                Days::local(2026, 1, 1), zones, stop, options,
                                [&](qsizetype index, const CalendarReader::Result &r) {
                                    told << index;
                                    EXPECT_FALSE(stop) << "told before the stop";
                                    first = true;
                                    EXPECT_EQ(uids(*r.document), QStringList{"a"});
                                });
    teller.join();
    EXPECT_LT(took.elapsed(), 3000);
    using O = CalendarReader::Result::Outcome;
    EXPECT_EQ(pluck(stopped, &CalendarReader::Result::outcome), (QList<O>{O::read, O::stopped, O::stopped}));
    EXPECT_EQ(told, QList<qsizetype>{0});

    options.program = QStringLiteral("/nao/existe");
    const std::atomic_bool never = false;
    EXPECT_EQ(pluck(CalendarReader::readAll({calendar({event("a")})}, Days::local(2026, 1, 1), zones, never, options),
                    &CalendarReader::Result::outcome),
              QList<O>{O::unavailable});
}

// libical drops each value it cannot read by walking the whole list of its
// event's properties: tens of thousands of unreadable values cost it the
// square of their number. Those of a property the reading takes once (the
// start), or does not take at all (stamps), cost the reading nothing: the
// file is read within its budget, with the start it can read.
TEST(CalendarReader, UnreadableValuesOfPropertiesTakenOnceOrNotAtAllCostNothing)
{
    CalendarReader::Options options;
    options.budgetMs = 300;
    for (const QByteArray property : {"DTSTART", "DTSTAMP", "COMPLETED"}) {
        SCOPED_TRACE(property.constData());
        QList<QByteArray> lines;
        for (int i = 0; i < 40000; ++i)
            lines << property + ":nada";
        const QByteArray text = calendar({event("cheio", lines).trimmed()});
        CalendarZones zones;
        const std::atomic_bool never = false;
        const QList<CalendarReader::Result> results = CalendarReader::readAll({text}, Days::local(2026, 1, 1), zones, never, options);
        ASSERT_EQ(results.size(), 1);
        ASSERT_EQ(results[0].outcome, CalendarReader::Result::Outcome::read);
        ASSERT_EQ(uids(*results[0].document), QStringList{"cheio"});
        EXPECT_EQ(timeText(results[0].document->events[0].start), timeText(CalendarFiles::read(event("x"), zones)->events[0].start));
    }
}

// A file larger than a piece is read in pieces, by helpers side by side,
// into one document in its order, though the whole of it would take a
// helper past the budget of one file; one of whose pieces takes a helper
// past its budget is skipped whole, and the files beside it are read.
TEST(CalendarReader, ALargeFileIsReadInPiecesAndSkippedWhole)
{
    const QByteArray large = fixture::googleExport(20000);
    QByteArray slowAmongMany = fixture::googleExport(2000);
    slowAmongMany.insert(slowAmongMany.lastIndexOf("END:VCALENDAR"),
                         fixture::slowToParse().mid(fixture::slowToParse().indexOf("BEGIN:VEVENT"))
                             .chopped(qsizetype(qstrlen("END:VCALENDAR\r\n"))));
    CalendarReader::Options options;
    options.budgetMs = 150;
    options.readers = 3;
    CalendarZones zones;
    const std::atomic_bool never = false;
    const QByteArray small = calendar({event("a")});
    const QStringList expected = described(*CalendarFiles::read(large, zones));
    const QList<CalendarReader::Result> results =
        CalendarReader::readAll({small, large, slowAmongMany, small}, Days::local(2026, 1, 1), zones, never, options);
    using O = CalendarReader::Result::Outcome;
    ASSERT_EQ(pluck(results, &CalendarReader::Result::outcome), (QList<O>{O::read, O::read, O::skipped, O::read}));
    EXPECT_EQ(described(*results[1].document), expected);
    EXPECT_TRUE(results[2].overTime);
    EXPECT_TRUE(results[2].document->events.isEmpty());
    EXPECT_EQ(uids(*results[3].document), QStringList{"a"});
}
