// When the series of a calendar file occur, read as the program reads them:
// series that repeat within a day keep the phase of their first start
// whatever window is asked, their BYxxx parts act as RFC 5545 says, and a
// changed occurrence named by a date takes that day's place.
#include "calendar/occurrences.h"
#include "platform/calendar_read.h"

#include "testing.h"

#include <QElapsedTimer>
#include <algorithm>
#include <set>

namespace {
// One series: its first start and rule, and more lines of its main event;
// without an end, so that an occurrence meets a window only by its start.
QByteArray seriesText(const QByteArray &start, const QByteArray &rule, const QList<QByteArray> &more = {})
{
    QByteArray out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:serie@teste\r\n" + start + "\r\nRRULE:" + rule + "\r\n";
    for (const QByteArray &line : more)
        out += line + "\r\n";
    return out + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

struct Read {
    CalendarZones zones;
    std::shared_ptr<const CalendarDocument> document;

    explicit Read(const QByteArray &text) : document(CalendarFiles::read(text, zones)) {}

    const CalendarTime &first() const { return *document->events.first().start; }

    // The starts of the file's first series in a window, earliest first.
    QList<Instant> starts(Instant from, Instant to) const
    {
        QList<Instant> out;
        for (const CalendarEvent &e : occurrences(from, to))
            out.append(e.start);
        return out;
    }

    QList<CalendarEvent> occurrences(Instant from, Instant to) const
    {
        const QList<CalendarOccurrences::Series> series = CalendarOccurrences::series(*document, QStringLiteral("x"));
        if (series.isEmpty())
            return {};
        QList<CalendarEvent> out = CalendarOccurrences::expand(series.first(), from, to);
        std::sort(out.begin(), out.end(), [](const CalendarEvent &a, const CalendarEvent &b) { return a.start < b.start; });
        return out;
    }
};

QString local(Instant at) { return at.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QStringList locals(const QList<Instant> &starts) { return pluck(starts, local); }

// The starts of a rule without BYxxx parts the slow way: the first start
// plus k intervals on the series' own wall clock, for k = 0, 1, 2 …, each
// placed in the series' zone; two readings that name one moment (either
// side of the hour lost to summer time) are one start.
QList<Instant> countedOneByOne(const CalendarTime &first, qint64 step, Instant from, Instant to)
{
    std::set<Instant> out;
    const QDateTime wall(first.date, first.time, Qt::UTC); // a wall reading, not a moment
    const QDateTime lowest(Days::localDate(from).addDays(-2), QTime(0, 0), Qt::UTC);
    const QDateTime highest(Days::localDate(to).addDays(2), QTime(0, 0), Qt::UTC);
    for (qint64 k = 0;; ++k) {
        const QDateTime at = wall.addSecs(k * step);
        if (at > highest)
            break;
        if (at < lowest)
            continue;
        const std::optional<Instant> i = CalendarOccurrences::instant(first.withReading(at.date(), at.time()));
        if (i && *i >= from && *i < to)
            out.insert(*i);
    }
    return QList<Instant>(out.begin(), out.end());
}
} // namespace

TEST(SubDailySeries, EveryStartIsTheFirstPlusWholeIntervalsWhateverWindowIsAsked)
{
    struct Case {
        QByteArray start;
        QByteArray rule;
        qint64 step; // seconds
    };
    QList<Case> cases = {
        {"DTSTART;TZID=Europe/Lisbon:20251201T090000", "FREQ=HOURLY;INTERVAL=5", 5 * 3600},
        {"DTSTART:20050301T090300", "FREQ=MINUTELY;INTERVAL=240", 240 * 60},
        {"DTSTART:20240110T080000Z", "FREQ=HOURLY;INTERVAL=7", 7 * 3600},
        {"DTSTART;TZID=America/New_York:20200229T231500", "FREQ=HOURLY;INTERVAL=7", 7 * 3600},
        {"DTSTART;TZID=Europe/Lisbon:20230615T101500", "FREQ=MINUTELY;INTERVAL=45", 45 * 60},
        {"DTSTART:20240229T071000", "FREQ=MINUTELY;INTERVAL=90", 90 * 60},
        {"DTSTART:20220101T003000Z", "FREQ=MINUTELY;INTERVAL=120", 120 * 60},
        {"DTSTART;TZID=America/New_York:20190704T164500", "FREQ=MINUTELY;INTERVAL=243", 243 * 60},
        {"DTSTART;TZID=Europe/Lisbon:20250601T080500", "FREQ=MINUTELY;INTERVAL=15", 15 * 60},
        {"DTSTART;TZID=Europe/Lisbon:20250601T080500", "FREQ=MINUTELY;INTERVAL=30", 30 * 60},
        {"DTSTART:20260101T000007Z", "FREQ=SECONDLY;INTERVAL=307", 307},
    };
    for (int hours : {1, 2, 3, 4, 6, 8, 12})
        cases.append({"DTSTART;TZID=Europe/Lisbon:20150102T023000", "FREQ=HOURLY;INTERVAL=" + QByteArray::number(hours),
                      hours * 3600});
    struct Window {
        const char *what;
        Instant from, to;
    };
    const Window windows[] = {
        {"a day", Days::local(2026, 3, 10), Days::local(2026, 3, 11)},
        {"its week", Days::local(2026, 3, 9), Days::local(2026, 3, 16)},
        {"the day summer time begins", Days::local(2026, 3, 29), Days::local(2026, 3, 30)},
        {"the day summer time ends", Days::local(2026, 10, 25), Days::local(2026, 10, 26)},
        {"part of an evening", Days::local(2026, 3, 10, 19, 17), Days::local(2026, 3, 10, 23, 59)},
        {"years later", Days::local(2031, 6, 2), Days::local(2031, 6, 5)},
    };
    for (const Case &c : cases) {
        const Read read(seriesText(c.start, c.rule));
        for (const Window &w : windows) {
            SCOPED_TRACE(c.start.toStdString() + " " + c.rule.toStdString() + ", " + w.what);
            const QList<Instant> expected = countedOneByOne(read.first(), c.step, w.from, w.to);
            EXPECT_EQ(locals(read.starts(w.from, w.to)), locals(expected));
        }
    }
}

// One day's starts read alone, in its week and from weeks before (as the
// agenda's day view, its week view and a long list ask for them)
// are the same, at the times a user counts from the first start.
TEST(SubDailySeries, OneDayReadsAlikeAloneInItsWeekAndFromTheFirstStart)
{
    struct Case {
        QByteArray start;
        QByteArray rule;
        QDate day, week;
        QStringList expected; // local starts that day
    };
    const Case cases[] = {
        // Every fifth hour from 1 December at 9:00: 10 March is 2 367 hours
        // later, two past a start.
        {"DTSTART;TZID=Europe/Lisbon:20251201T090000", "FREQ=HOURLY;INTERVAL=5", QDate(2026, 3, 10), QDate(2026, 3, 9),
         {"2026-03-10 03:00:00", "2026-03-10 08:00:00", "2026-03-10 13:00:00", "2026-03-10 18:00:00",
          "2026-03-10 23:00:00"}},
        // Every four hours on the wall clock from 9:03 in 2005.
        {"DTSTART:20050301T090300", "FREQ=MINUTELY;INTERVAL=240", QDate(2026, 1, 1), QDate(2025, 12, 29),
         {"2026-01-01 01:03:00", "2026-01-01 05:03:00", "2026-01-01 09:03:00", "2026-01-01 13:03:00",
          "2026-01-01 17:03:00", "2026-01-01 21:03:00"}},
        // Every seventh hour in UTC: 10 March begins 18 952 hours after the
        // first start, three past a start.
        {"DTSTART:20240110T080000Z", "FREQ=HOURLY;INTERVAL=7", QDate(2026, 3, 10), QDate(2026, 3, 9),
         {"2026-03-10 04:00:00", "2026-03-10 11:00:00", "2026-03-10 18:00:00"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start.toStdString() + " " + c.rule.toStdString());
        const Read read(seriesText(c.start, c.rule));
        const Instant from = Days::local(c.day.year(), c.day.month(), c.day.day());
        const Instant to = Days::addDays(from, 1);
        const auto thatDay = [&](const QList<Instant> &starts) {
            QList<Instant> out;
            for (const Instant &s : starts)
                if (s >= from && s < to)
                    out.append(s);
            return locals(out);
        };
        const Instant weekFrom = Days::local(c.week.year(), c.week.month(), c.week.day());
        EXPECT_EQ(locals(read.starts(from, to)), c.expected) << "the day alone";
        EXPECT_EQ(thatDay(read.starts(weekFrom, Days::addDays(weekFrom, 7))), c.expected) << "its week";
        // From the first start, or from fourteen weeks before where that
        // would list more than a window holds.
        const Instant longFrom = std::max(*CalendarOccurrences::instant(read.first()), Days::addDays(from, -98));
        EXPECT_EQ(thatDay(read.starts(longFrom, to)), c.expected) << "from weeks before";
    }
}

TEST(SubDailySeries, PartsKeepOrFillWholeIntervalsAndEndsHold)
{
    struct Case {
        const char *what;
        QByteArray start;
        QByteArray rule;
        Instant from, to;
        QStringList expected; // local starts
    };
    const Case cases[] = {
        // Every fifth hour meets 9:00 and 14:00 again only after five days.
        {"hours kept from every fifth", "DTSTART;TZID=Europe/Lisbon:20251201T090000", "FREQ=HOURLY;INTERVAL=5;BYHOUR=9,14",
         Days::local(2025, 12, 1), Days::local(2025, 12, 8),
         {"2025-12-01 09:00:00", "2025-12-01 14:00:00", "2025-12-06 09:00:00", "2025-12-06 14:00:00"}},
        {"minutes filling every third hour", "DTSTART:20240301T100000Z", "FREQ=HOURLY;INTERVAL=3;BYMINUTE=0,20,40",
         Days::local(2026, 3, 10), Days::local(2026, 3, 10, 6),
         {"2026-03-10 01:00:00", "2026-03-10 01:20:00", "2026-03-10 01:40:00", "2026-03-10 04:00:00",
          "2026-03-10 04:20:00", "2026-03-10 04:40:00"}},
        {"the last quarter of each hour", "DTSTART;TZID=Europe/Lisbon:20220301T080000",
         "FREQ=HOURLY;BYMINUTE=0,15,30,45;BYSETPOS=-1", Days::local(2026, 3, 10, 9), Days::local(2026, 3, 10, 12),
         {"2026-03-10 09:45:00", "2026-03-10 10:45:00", "2026-03-10 11:45:00"}},
        {"working hours of working days, none on Saturday", "DTSTART;TZID=Europe/Lisbon:20200106T083000",
         "FREQ=MINUTELY;INTERVAL=90;BYDAY=MO,TU,WE,TH,FR;BYHOUR=9,10,11,12,13,14,15,16,17", Days::local(2026, 3, 14),
         Days::local(2026, 3, 15), {}},
        {"working hours of working days", "DTSTART;TZID=Europe/Lisbon:20200106T083000",
         "FREQ=MINUTELY;INTERVAL=90;BYDAY=MO,TU,WE,TH,FR;BYHOUR=9,10,11,12,13,14,15,16,17", Days::local(2026, 3, 16),
         Days::local(2026, 3, 17),
         {"2026-03-16 10:00:00", "2026-03-16 11:30:00", "2026-03-16 13:00:00", "2026-03-16 14:30:00",
          "2026-03-16 16:00:00", "2026-03-16 17:30:00"}},
        // A count reached by division: the 500th start is the last.
        {"a count passed long before", "DTSTART;TZID=Europe/Lisbon:20260101T080000", "FREQ=HOURLY;INTERVAL=7;COUNT=500",
         Days::local(2026, 5, 26), Days::local(2026, 5, 28),
         {"2026-05-26 00:00:00", "2026-05-26 07:00:00", "2026-05-26 14:00:00", "2026-05-26 21:00:00"}},
        // A count with parts is walked from the first start, which always
        // comes first.
        {"a count of weekend hours", "DTSTART:20260101T080000Z", "FREQ=HOURLY;INTERVAL=5;BYDAY=SA,SU;COUNT=4",
         Days::local(2026, 1, 1), Days::local(2026, 1, 10),
         {"2026-01-01 08:00:00", "2026-01-03 00:00:00", "2026-01-03 05:00:00", "2026-01-03 10:00:00",
          "2026-01-03 15:00:00"}},
        // A count with parts, read years on: the starts before the window
        // are counted a day at a time, not given one by one.
        {"a count of working hours, five years on", "DTSTART:20200101T090000Z",
         "FREQ=MINUTELY;INTERVAL=30;BYHOUR=9,10,11,12,13,14,15,16;COUNT=60000", Days::local(2025, 1, 15),
         Days::local(2025, 1, 16),
         {"2025-01-15 09:00:00", "2025-01-15 09:30:00", "2025-01-15 10:00:00", "2025-01-15 10:30:00",
          "2025-01-15 11:00:00", "2025-01-15 11:30:00", "2025-01-15 12:00:00", "2025-01-15 12:30:00",
          "2025-01-15 13:00:00", "2025-01-15 13:30:00", "2025-01-15 14:00:00", "2025-01-15 14:30:00",
          "2025-01-15 15:00:00", "2025-01-15 15:30:00", "2025-01-15 16:00:00", "2025-01-15 16:30:00"}},
        // 16 a day: the 60 005th start is the fifth of the 3 751st day.
        {"a count of working hours, its last day", "DTSTART:20200101T090000Z",
         "FREQ=MINUTELY;INTERVAL=30;BYHOUR=9,10,11,12,13,14,15,16;COUNT=60005", Days::local(2030, 4, 8),
         Days::local(2030, 4, 10),
         {"2030-04-08 10:00:00", "2030-04-08 10:30:00", "2030-04-08 11:00:00", "2030-04-08 11:30:00",
          "2030-04-08 12:00:00"}},
        {"an end in UTC", "DTSTART;TZID=Europe/Lisbon:20240101T000000", "FREQ=MINUTELY;INTERVAL=50;UNTIL=20260315T112000Z",
         Days::local(2026, 3, 15, 9), Days::local(2026, 3, 16),
         {"2026-03-15 09:00:00", "2026-03-15 09:50:00", "2026-03-15 10:40:00"}},
        // Parts that never meet give the first start alone, and soon.
        {"the 30th of February", "DTSTART:20260101T000000Z", "FREQ=HOURLY;BYMONTH=2;BYMONTHDAY=30", Days::local(2026, 1, 1),
         Days::local(2027, 1, 1), {"2026-01-01 00:00:00"}},
        {"one minute a year, twenty years on", "DTSTART:20050101T000000",
         "FREQ=MINUTELY;BYMONTH=1;BYMONTHDAY=1;BYHOUR=0;BYMINUTE=0", Days::local(2025, 12, 1), Days::local(2026, 2, 1),
         {"2026-01-01 00:00:00"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Read read(seriesText(c.start, c.rule));
        QElapsedTimer took;
        took.start();
        EXPECT_EQ(locals(read.starts(c.from, c.to)), c.expected);
        // Seconds, not hours: no rule is walked interval by interval from
        // a first start years back.
        EXPECT_LT(took.elapsed(), 5000);
    }
}

TEST(ChangedOccurrences, OneNamedByADateTakesThatDaysPlace)
{
    const Read read(seriesText("DTSTART;TZID=Europe/Lisbon:20260105T100000", "FREQ=DAILY;COUNT=5", {"SUMMARY:Aula"})
                        .replace("END:VCALENDAR\r\n",
                                 "BEGIN:VEVENT\r\nUID:serie@teste\r\nRECURRENCE-ID;VALUE=DATE:20260107\r\n"
                                 "DTSTART;TZID=Europe/Lisbon:20260107T150000\r\nSUMMARY:Aula mudada\r\nEND:VEVENT\r\n"
                                 "BEGIN:VEVENT\r\nUID:serie@teste\r\nRECURRENCE-ID;VALUE=DATE:20260108\r\n"
                                 "DTSTART;TZID=Europe/Lisbon:20260108T100000\r\nSTATUS:CANCELLED\r\nEND:VEVENT\r\n"
                                 "END:VCALENDAR\r\n"));
    const QStringList seen = pluck(read.occurrences(Days::local(2026, 1, 1), Days::local(2026, 2, 1)), [](const CalendarEvent &e) {
        return QString(local(e.start) + QLatin1Char(' ') + e.title.value_or(QString()));
    });
    EXPECT_EQ(seen, (QStringList{"2026-01-05 10:00:00 Aula", "2026-01-06 10:00:00 Aula", "2026-01-07 15:00:00 Aula mudada",
                                 "2026-01-09 10:00:00 Aula"}));
}

// A series of whole days changed by a time (midnight in UTC, as Google
// writes the day) has that day replaced, in winter as in summer, where
// Lisbon's midnight is not UTC's.
TEST(ChangedOccurrences, OneNamedByATimeInASeriesOfWholeDaysTakesThatDaysPlace)
{
    const Read read(seriesText("DTSTART;VALUE=DATE:20260105", "FREQ=WEEKLY;COUNT=30", {"SUMMARY:Base", "DTEND;VALUE=DATE:20260106"})
                        .replace("END:VCALENDAR\r\n",
                                 "BEGIN:VEVENT\r\nUID:serie@teste\r\nRECURRENCE-ID:20260112T000000Z\r\n"
                                 "DTSTART;VALUE=DATE:20260113\r\nDTEND;VALUE=DATE:20260114\r\nSUMMARY:Inverno\r\nEND:VEVENT\r\n"
                                 "BEGIN:VEVENT\r\nUID:serie@teste\r\nRECURRENCE-ID:20260615T000000Z\r\n"
                                 "DTSTART;VALUE=DATE:20260615\r\nDTEND;VALUE=DATE:20260616\r\nSUMMARY:Verão\r\nEND:VEVENT\r\n"
                                 "END:VCALENDAR\r\n"));
    const auto seen = [&](Instant from, Instant to) {
        return pluck(read.occurrences(from, to), [](const CalendarEvent &e) {
            return QString(Days::localDate(e.start).toString(Qt::ISODate) + QLatin1Char(' ') + e.title.value_or(QString()));
        });
    };
    EXPECT_EQ(seen(Days::local(2026, 1, 5), Days::local(2026, 1, 20)),
              (QStringList{"2026-01-05 Base", "2026-01-13 Inverno", "2026-01-19 Base"}));
    EXPECT_EQ(seen(Days::local(2026, 6, 8), Days::local(2026, 6, 23)),
              (QStringList{"2026-06-08 Base", "2026-06-15 Verão", "2026-06-22 Base"}));
}

// Several RRULEs give the union of their starts (RFC 5545 3.8.5.3), a start
// two rules give once, and a limit keeps the earliest of them all.
TEST(FileSeries, SeveralRulesGiveTheUnionOfTheirStarts)
{
    const Read read(seriesText("DTSTART:20260105T100000Z", "FREQ=WEEKLY;BYDAY=MO;COUNT=4", {"RRULE:FREQ=WEEKLY;BYDAY=MO,WE;COUNT=4"}));
    const QStringList all{"2026-01-05 10:00:00", "2026-01-07 10:00:00", "2026-01-12 10:00:00",
                          "2026-01-14 10:00:00", "2026-01-19 10:00:00", "2026-01-26 10:00:00"};
    EXPECT_EQ(locals(read.starts(Days::local(2026, 1, 1), Days::local(2026, 2, 1))), all);
    const QList<CalendarOccurrences::Series> series = CalendarOccurrences::series(*read.document, QStringLiteral("x"));
    QList<CalendarEvent> first = CalendarOccurrences::expand(series.first(), Days::local(2026, 1, 1), Days::local(2026, 2, 1), 3);
    std::sort(first.begin(), first.end(), [](const CalendarEvent &a, const CalendarEvent &b) { return a.start < b.start; });
    EXPECT_EQ(locals(pluck(first, &CalendarEvent::start)), all.mid(0, 3));
}

TEST(CalendarTimes, ATimeTheClockSkipsOrShowsTwiceNamesOneMoment)
{
    CalendarZones zones;
    const auto time = [&](const QByteArray &zone, QDate date, QTime at) {
        CalendarTime t;
        t.date = date;
        t.time = at;
        t.tzid = zone;
        if (!zone.isEmpty())
            t.zone = zones.resolve(zone, {});
        return CalendarOccurrences::instant(t);
    };
    const auto utc = [](int month, int day, int hour, int minute) {
        return Instant::fromDateTime(QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::UTC));
    };
    // Floating times are the user's (Lisbon's) clock, and read as a named
    // zone's are: the hour lost on 29 March with the offset before it, the
    // hour lived twice on 25 October as its first time.
    for (const QByteArray &zone : {QByteArray(), QByteArray("Europe/Lisbon")}) {
        SCOPED_TRACE(zone.isEmpty() ? "floating" : zone.constData());
        EXPECT_EQ(time(zone, QDate(2026, 3, 29), QTime(1, 30)), utc(3, 29, 1, 30));
        EXPECT_EQ(time(zone, QDate(2026, 3, 29), QTime(2, 30)), utc(3, 29, 1, 30));
        EXPECT_EQ(time(zone, QDate(2026, 10, 25), QTime(1, 30)), utc(10, 25, 0, 30));
        EXPECT_EQ(time(zone, QDate(2026, 10, 25), QTime(2, 30)), utc(10, 25, 2, 30));
    }
}

// Two main events of one UID (as some exports write them) are two series,
// both shown; a changed occurrence joins the one whose occurrence it
// replaces, however the file orders them.
TEST(FileSeries, EveryMainEventOfAUidIsASeriesAndAChangeJoinsTheOneItReplaces)
{
    const QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
                            "BEGIN:VEVENT\r\nUID:dup\r\nRECURRENCE-ID:20260106T150000Z\r\nDTSTART:20260106T170000Z\r\n"
                            "SUMMARY:B mudada\r\nEND:VEVENT\r\n"
                            "BEGIN:VEVENT\r\nUID:dup\r\nDTSTART:20260105T100000Z\r\nRRULE:FREQ=DAILY;COUNT=3\r\n"
                            "SUMMARY:A\r\nEND:VEVENT\r\n"
                            "BEGIN:VEVENT\r\nUID:dup\r\nDTSTART:20260105T150000Z\r\nRRULE:FREQ=DAILY;COUNT=3\r\n"
                            "SUMMARY:B\r\nEND:VEVENT\r\n"
                            "BEGIN:VEVENT\r\nUID:dup\r\nRECURRENCE-ID:20260107T100000Z\r\nSTATUS:CANCELLED\r\n"
                            "DTSTART:20260107T100000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    CalendarZones zones;
    const std::shared_ptr<const CalendarDocument> document = CalendarFiles::read(text, zones);
    const QList<CalendarOccurrences::Series> series = CalendarOccurrences::series(*document, QStringLiteral("f"));
    ASSERT_EQ(pluck(series, &CalendarOccurrences::Series::uid), (QList<QString>{"dup", "dup#2"}));
    const auto seen = [&](const CalendarOccurrences::Series &s) {
        QList<CalendarEvent> events = CalendarOccurrences::expand(s, Days::local(2026, 1, 1), Days::local(2026, 2, 1));
        std::sort(events.begin(), events.end(), [](const CalendarEvent &a, const CalendarEvent &b) { return a.start < b.start; });
        return pluck(events, [](const CalendarEvent &e) {
            return QString(e.itemID + QLatin1Char(' ') + local(e.start) + QLatin1Char(' ') + e.title.value_or(QString()));
        });
    };
    EXPECT_EQ(seen(series[0]), (QStringList{"dup 2026-01-05 10:00:00 A", "dup 2026-01-06 10:00:00 A"}));
    EXPECT_EQ(seen(series[1]), (QStringList{"dup#2 2026-01-05 15:00:00 B", "dup#2 2026-01-06 17:00:00 B mudada",
                                            "dup#2 2026-01-07 15:00:00 B"}));
}

// One series looked up alone is the series the whole file gives: its main
// event and its changes, whatever UIDs, missing UIDs and "#n" names the
// file's other events have.
TEST(FileSeries, OneSeriesAloneIsTheOneTheWholeFileGives)
{
    const QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
                            "BEGIN:VEVENT\r\nDTSTART:20260105T100000Z\r\nRRULE:FREQ=DAILY;COUNT=3\r\nEND:VEVENT\r\n"
                            "BEGIN:VEVENT\r\nRECURRENCE-ID:20260106T100000Z\r\nDTSTART:20260106T120000Z\r\nEND:VEVENT\r\n"
                            "BEGIN:VEVENT\r\nUID:dup\r\nDTSTART:20260105T100000Z\r\nEND:VEVENT\r\n"
                            "BEGIN:VEVENT\r\nDTSTART:20260107T100000Z\r\nEND:VEVENT\r\n"
                            "BEGIN:VEVENT\r\nUID:dup\r\nDTSTART:20260105T150000Z\r\nRRULE:FREQ=DAILY;COUNT=3\r\nEND:VEVENT\r\n"
                            "BEGIN:VEVENT\r\nUID:f#2\r\nRECURRENCE-ID:20260107T100000Z\r\nDTSTART:20260107T110000Z\r\nEND:VEVENT\r\n"
                            "BEGIN:VEVENT\r\nUID:dup\r\nRECURRENCE-ID:20260106T150000Z\r\nDTSTART:20260106T170000Z\r\nEND:VEVENT\r\n"
                            "BEGIN:VEVENT\r\nUID:outro\r\nDTSTART:20260105T080000Z\r\nEND:VEVENT\r\n"
                            "END:VCALENDAR\r\n";
    CalendarZones zones;
    const std::shared_ptr<const CalendarDocument> document = CalendarFiles::read(text, zones);
    const QList<CalendarOccurrences::Series> all = CalendarOccurrences::series(*document, QStringLiteral("f"));
    ASSERT_EQ(pluck(all, &CalendarOccurrences::Series::uid), (QList<QString>{"f", "dup", "f#2", "dup#2", "outro"}));
    for (const CalendarOccurrences::Series &whole : all) {
        SCOPED_TRACE(whole.uid.toStdString());
        const QList<CalendarOccurrences::Series> alone = CalendarOccurrences::series(*document, QStringLiteral("f"), whole.uid);
        const auto found = std::find_if(alone.begin(), alone.end(), [&](const auto &s) { return s.uid == whole.uid; });
        ASSERT_NE(found, alone.end());
        EXPECT_EQ(found->main, whole.main);
        EXPECT_EQ(found->changes, whole.changes);
    }
}
