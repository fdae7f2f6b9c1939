/*
 * Checks how calendar views pick the days they show and how stored events expand into dated items.
 * Each test builds its dates in local time, passes them to the stateless-looking CalendarLogic
 * calls and compares ids, local start texts or durations in seconds with values worked out by
 * hand. Expansion is always asked for a window from one instant to another, and an item's id ends
 * in its position in the series, so many tests read only that ending. Several dates sit on the
 * spring and autumn clock changes, so those expectations depend on a local time zone that changes
 * on those Sundays.
 */
#include "testing.h"

#include "calendar/recurrence.h"
#include "core/identity.h"

#include <cmath>

namespace {
Instant at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return Days::local(y, mo, d, h, mi, s); }

// Builds the event under test. An empty recurrence leaves the default of WorkEvent in place
// instead of overwriting it, and a missing end stays unset so that the default duration can be
// tested.
WorkEvent event(Instant start, const QString &recurrence = {}, std::optional<Instant> end = std::nullopt)
{
    WorkEvent e(QStringLiteral("Reunião"), start);
    if (!recurrence.isEmpty())
        e.recurrence = recurrence;
    e.endDate = end;
    return e;
}

// Keeps the colon and the index after it, for example ":10". The part before it is the event's
// UUID, which differs from run to run and contains no colon, so the first colon is the right place
// to cut.
QString suffix(const CalendarItem &item) { return item.id.mid(item.id.indexOf(QLatin1Char(':'))); }

QStringList suffixes(const QList<CalendarItem> &items) { return pluck(items, suffix); }

// Formats to the minute in local time, so a comparison through this text can't reveal a difference
// in seconds.
QString shownAt(Instant i) { return i.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")); }

QStringList starts(const QList<CalendarItem> &items)
{
    return pluck(items, [](const CalendarItem &i) { return shownAt(i.start); });
}
} // namespace

TEST(VisibleDays, MonthGridStartsOnTheMondayOnOrBeforeTheFirst)
{
    struct Case {
        Instant around;
        QString mode;
        QString first;
    };
    // The grid must begin on a Monday. In March 2026 the 1st is a Sunday, so the grid reaches back
    // six days to 23 February. Lowercase "dia" gives the month grid too, which shows that the mode
    // text is matched with its case.
    const Case cases[] = {
        {at(2026, 6, 17, 15), QStringLiteral("Mês"), QStringLiteral("2026-06-01 00:00")}, // the 1st is a Monday
        {at(2026, 3, 20, 15), QStringLiteral("Mês"), QStringLiteral("2026-02-23 00:00")}, // the 1st is a Sunday
        {at(2026, 3, 20, 15), QString(), QStringLiteral("2026-02-23 00:00")},             // unknown mode: month
        {at(2026, 3, 20, 15), QStringLiteral("dia"), QStringLiteral("2026-02-23 00:00")},
    };
    for (const Case &c : cases) {
        const QList<Instant> days = CalendarLogic::visibleDays(c.around, c.mode);
        // 42 is six full weeks of seven days, whatever the length of the month. It is an assertion
        // because first() below needs a list that isn't empty.
        ASSERT_EQ(days.size(), 42) << c.mode.toStdString();
        EXPECT_EQ(shownAt(days.first()), c.first) << c.mode.toStdString();
        for (const Instant d : days)
            EXPECT_EQ(d.toDateTime().time(), QTime(0, 0));
    }
}

TEST(VisibleDays, DayAndWeekAcrossDaylightSavingChanges)
{
    const QList<Instant> day = CalendarLogic::visibleDays(at(2026, 3, 29, 16, 45), QStringLiteral("Dia"));
    ASSERT_EQ(day.size(), 1);
    EXPECT_EQ(shownAt(day[0]), QStringLiteral("2026-03-29 00:00"));

    // The first date is the Wednesday of the week that ends with the March change. The second is
    // late on the Sunday of the October change, the last day of its week.
    for (const Instant around : {at(2026, 3, 25, 12), at(2026, 10, 25, 23, 30)}) {
        const QList<Instant> week = CalendarLogic::visibleDays(around, QStringLiteral("Semana"));
        ASSERT_EQ(week.size(), 7);
        EXPECT_EQ(week[0].toDateTime().date().dayOfWeek(), Qt::Monday);
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(week[i].toDateTime().time(), QTime(0, 0));
            EXPECT_EQ(Days::localDate(week[i]), Days::localDate(week[0]).addDays(i));
        }
        EXPECT_LE(week[0], around);
        // The end of the week has to be found by calendar day. On a 25-hour Sunday, midnight plus
        // 86400 seconds is 23:00 local time, and 23:30 would wrongly fall outside its own week.
        EXPECT_GT(Days::addDays(week[6], 1), around);
    }
    // The Sunday of the change lasts 23 hours in March: still one day per entry.
    const QList<Instant> march = CalendarLogic::visibleDays(at(2026, 3, 25), QStringLiteral("Semana"));
    // Both entries are midnights before the clock moves, so Saturday to Sunday is still a full 24
    // hours. The short day would only show between Sunday and the next Monday.
    EXPECT_EQ(march[6].seconds - march[5].seconds, 86400);
    EXPECT_EQ(shownAt(march[6]), QStringLiteral("2026-03-29 00:00"));
}

TEST(Occurrences, SingleAppointmentCarriesItsLinksAndSource)
{
    WorkEvent e = event(at(2026, 5, 4, 10), QStringLiteral("Não repetir"), at(2026, 5, 4, 11, 30));
    e.projectID = newId();
    e.clientID = newId();
    e.allDay = true;

    const QList<CalendarItem> items = CalendarLogic::occurrences(e, at(2026, 5, 4), at(2026, 5, 5));
    ASSERT_EQ(items.size(), 1);
    const CalendarItem &item = items[0];
    EXPECT_EQ(item.id, uuidText(e.id) + QStringLiteral(":0"));
    EXPECT_EQ(item.title, e.title);
    EXPECT_EQ(item.start, e.date);
    EXPECT_EQ(item.end, *e.endDate);
    EXPECT_EQ(item.source, QStringLiteral("Agenda local"));
    EXPECT_EQ(item.projectID, e.projectID);
    EXPECT_EQ(item.clientID, e.clientID);
    EXPECT_FALSE(item.taskID);
    // Stops the test here if the item carries no source event, since the next line dereferences
    // it.
    ASSERT_TRUE(item.local);
    EXPECT_EQ(item.local->id, e.id);
    EXPECT_TRUE(item.allDay);

    // Setting a task is what turns the source text from the local agenda into a work block.
    // Clearing allDay shows that an unset value reads as false on the item.
    e.taskID = newId();
    e.allDay.reset();
    // value(0) gives a default item when the list is empty, so a missing occurrence shows up as
    // failed expectations rather than an out-of-range access.
    const CalendarItem block = CalendarLogic::occurrences(e, at(2026, 5, 4), at(2026, 5, 5)).value(0);
    EXPECT_EQ(block.source, QStringLiteral("Bloco de trabalho"));
    EXPECT_EQ(block.taskID, e.taskID);
    EXPECT_FALSE(block.allDay);

    EXPECT_TRUE(CalendarLogic::occurrences(e, at(2026, 5, 5), at(2026, 5, 6)).isEmpty());
    // The window spans thirty years around the event, so only the archived flag can explain the
    // empty result.
    e.archived = true;
    EXPECT_TRUE(CalendarLogic::occurrences(e, at(2000, 1, 1), at(2030, 1, 1)).isEmpty());
}

TEST(Occurrences, WindowIsStrictOnBothSides)
{
    const WorkEvent e = event(at(2026, 5, 4, 10), {}, at(2026, 5, 4, 11));
    struct Case {
        Instant from, to;
        int count;
    };
    // An item is kept when it starts before the window's end and ends after the window's start,
    // both strictly. With from and to both 10:30, 10:00 is earlier and 11:00 is later, so the
    // event counts; with both at 10:00 the start is not earlier, so it doesn't.
    const Case cases[] = {
        {at(2026, 5, 4, 11), at(2026, 5, 4, 12), 0},         // ends exactly at from
        {at(2026, 5, 4, 9), at(2026, 5, 4, 10), 0},          // starts exactly at to
        {at(2026, 5, 4, 10, 59), at(2026, 5, 4, 12), 1},     // began before from, still running
        {at(2026, 5, 4, 10, 30), at(2026, 5, 4, 10, 30), 1}, // an instant inside it
        {at(2026, 5, 4, 10), at(2026, 5, 4, 10), 0},         // the instant it starts
        {at(2026, 5, 4, 11), at(2026, 5, 4, 11), 0},         // the instant it ends
    };
    for (const Case &c : cases)
        EXPECT_EQ(CalendarLogic::occurrences(e, c.from, c.to).size(), c.count) << shownAt(c.from).toStdString();
}

TEST(Occurrences, DurationHasAFloorOfOneMinuteAndDefaultsToOneHour)
{
    const Instant start = at(2026, 5, 4, 10);
    struct Case {
        std::optional<Instant> end;
        double seconds;
    };
    // An end that is equal to the start, before it or one second after it is raised to 60 seconds,
    // so an item never has zero or negative length. Only a missing end gives the full hour.
    const Case cases[] = {
        {std::nullopt, 3600},
        {start.addSeconds(1), 60},
        {start, 60},
        {start.addSeconds(-7200), 60},
        {start.addSeconds(5400), 5400},
    };
    for (const Case &c : cases) {
        const QList<CalendarItem> items = CalendarLogic::occurrences(event(start, {}, c.end), at(2026, 5, 4), at(2026, 5, 5));
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items[0].end.seconds - items[0].start.seconds, c.seconds);
    }
}

TEST(Occurrences, OnlyTheThreeExactRecurrenceTextsRepeat)
{
    const Instant start = at(2026, 5, 4, 10);
    for (const QString &text : {QStringLiteral("diária"), QStringLiteral("Diaria"), QStringLiteral("DIÁRIA"),
                                QStringLiteral("Não repetir"), QStringLiteral("Anual"), QString()}) {
        const QList<CalendarItem> items = CalendarLogic::occurrences(event(start, text), start, at(2026, 6, 30));
        EXPECT_EQ(suffixes(items), QStringList{QStringLiteral(":0")}) << text.toStdString();
    }
    // "Diária" written with a combining accent is a different text.
    const QString decomposed = QStringLiteral("Dia\u0301ria");
    EXPECT_EQ(CalendarLogic::occurrences(event(start, decomposed), start, at(2026, 6, 30)).size(), 1);
    // The window closes at midnight on 7 May, which leaves the 4th, 5th and 6th.
    EXPECT_EQ(CalendarLogic::occurrences(event(start, QStringLiteral("Diária")), start, at(2026, 5, 7)).size(), 3);
}

TEST(Occurrences, IndexCountsFromTheSeriesFirstDate)
{
    const WorkEvent daily = event(at(2026, 4, 20, 9), QStringLiteral("Diária"));
    const QList<CalendarItem> items = CalendarLogic::occurrences(daily, at(2026, 4, 30), at(2026, 5, 2));
    EXPECT_EQ(suffixes(items), (QStringList{QStringLiteral(":10"), QStringLiteral(":11")}));
    EXPECT_EQ(starts(items), (QStringList{QStringLiteral("2026-04-30 09:00"), QStringLiteral("2026-05-01 09:00")}));

    // An occurrence that began the day before and runs past midnight.
    const WorkEvent night = event(at(2026, 4, 20, 22), QStringLiteral("Diária"), at(2026, 4, 21, 2));
    EXPECT_EQ(suffixes(CalendarLogic::occurrences(night, at(2026, 4, 30), at(2026, 4, 30, 12))),
              QStringList{QStringLiteral(":9")});

    // Occurrences longer than a period: every one still running is found.
    const WorkEvent long3 = event(at(2026, 4, 20, 12), QStringLiteral("Diária"), at(2026, 4, 23, 12));
    EXPECT_EQ(suffixes(CalendarLogic::occurrences(long3, at(2026, 4, 30), at(2026, 4, 30, 1))),
              (QStringList{QStringLiteral(":7"), QStringLiteral(":8"), QStringLiteral(":9")}));
}

TEST(Occurrences, KeepLocalTimeAcrossDaylightSavingChanges)
{
    const WorkEvent daily = event(at(2026, 3, 27, 9, 30), QStringLiteral("Diária"));
    EXPECT_EQ(starts(CalendarLogic::occurrences(daily, at(2026, 3, 27), at(2026, 3, 31))),
              (QStringList{QStringLiteral("2026-03-27 09:30"), QStringLiteral("2026-03-28 09:30"),
                           QStringLiteral("2026-03-29 09:30"), QStringLiteral("2026-03-30 09:30")}));

    // Index 0 ended on 11 October, before the window opens, so the list starts at 1. The series
    // crosses the change on the 25th, and each item must keep both its 18:00 start and its length
    // of 3600 seconds.
    const WorkEvent weekly = event(at(2026, 10, 11, 18), QStringLiteral("Semanal"), at(2026, 10, 11, 19));
    const QList<CalendarItem> items = CalendarLogic::occurrences(weekly, at(2026, 10, 12), at(2026, 11, 2));
    EXPECT_EQ(starts(items), (QStringList{QStringLiteral("2026-10-18 18:00"), QStringLiteral("2026-10-25 18:00"),
                                          QStringLiteral("2026-11-01 18:00")}));
    EXPECT_EQ(suffixes(items), (QStringList{QStringLiteral(":1"), QStringLiteral(":2"), QStringLiteral(":3")}));
    for (const CalendarItem &i : items)
        EXPECT_EQ(i.end.seconds - i.start.seconds, 3600);
}

TEST(Occurrences, MonthlyOnThe31stFallsOnShortMonthsEndsAndComesBack)
{
    // Each month is counted from the original 31 January, not from the previous occurrence.
    // Stepping from 28 February would give 28 March and lose the 31st for good.
    const WorkEvent monthly = event(at(2026, 1, 31, 10), QStringLiteral("Mensal"));
    const QList<CalendarItem> items = CalendarLogic::occurrences(monthly, at(2026, 1, 1), at(2026, 6, 1));
    EXPECT_EQ(starts(items), (QStringList{QStringLiteral("2026-01-31 10:00"), QStringLiteral("2026-02-28 10:00"),
                                          QStringLiteral("2026-03-31 10:00"), QStringLiteral("2026-04-30 10:00"),
                                          QStringLiteral("2026-05-31 10:00")}));
}

TEST(Occurrences, WindowYearsAfterTheFirstDateStartsNearTheWindow)
{
    // 25 years of months and weeks: the indexes are those counted from the
    // first date, not from the window.
    const WorkEvent monthly = event(at(2001, 1, 31, 10), QStringLiteral("Mensal"));
    const QList<CalendarItem> m = CalendarLogic::occurrences(monthly, at(2026, 2, 1), at(2026, 3, 1));
    EXPECT_EQ(suffixes(m), QStringList{QStringLiteral(":301")});
    EXPECT_EQ(starts(m), QStringList{QStringLiteral("2026-02-28 10:00")});

    const WorkEvent weekly = event(at(2001, 1, 1, 8), QStringLiteral("Semanal")); // a Monday
    const QList<CalendarItem> w = CalendarLogic::occurrences(weekly, at(2026, 3, 30), at(2026, 4, 6));
    // The span is 9219 days, exactly 1317 weeks, because both dates are Mondays.
    const qint64 weeks = QDate(2001, 1, 1).daysTo(QDate(2026, 3, 30)) / 7;
    EXPECT_EQ(suffixes(w), QStringList{QStringLiteral(":%1").arg(weeks)});
    EXPECT_EQ(starts(w), QStringList{QStringLiteral("2026-03-30 08:00")});

    // No period index reaches the limit: a daily series 20000 days on gives
    // the last allowed occurrence and nothing after it.
    const Instant first = at(1970, 1, 1, 12);
    const WorkEvent daily = event(first, QStringLiteral("Diária"));
    const Instant last = Days::addDays(first, 19999);
    // The window stays open for five days after the last allowed occurrence, so without the limit
    // indexes 20000 to 20004 would appear as well.
    const QList<CalendarItem> edge = CalendarLogic::occurrences(daily, Days::startOfDay(last), Days::addDays(last, 5));
    EXPECT_EQ(suffixes(edge), QStringList{QStringLiteral(":19999")});
    EXPECT_EQ(edge[0].start, last);
    EXPECT_TRUE(CalendarLogic::occurrences(daily, at(2030, 1, 1), at(2031, 1, 1)).isEmpty());
}

TEST(Overlaps, ItemsThatOnlyTouchDoNotOverlap)
{
    // All items share one id, so the expected results can come only from their times.
    const auto item = [](Instant s, Instant e) {
        CalendarItem i;
        i.id = QStringLiteral("x");
        i.start = s;
        i.end = e;
        return i;
    };
    const CalendarItem ten = item(at(2026, 5, 4, 10), at(2026, 5, 4, 11));
    struct Case {
        CalendarItem other;
        bool overlaps;
    };
    const Case cases[] = {
        {item(at(2026, 5, 4, 11), at(2026, 5, 4, 12)), false},
        {item(at(2026, 5, 4, 10, 59), at(2026, 5, 4, 12)), true},
        {item(at(2026, 5, 4, 9), at(2026, 5, 4, 10)), false},
        {item(at(2026, 5, 4, 10, 15), at(2026, 5, 4, 10, 30)), true},
        {item(at(2026, 5, 4, 9), at(2026, 5, 4, 13)), true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CalendarLogic::overlaps(ten, c.other), c.overlaps);
        // Swapping the arguments must not change the answer, including when one item lies wholly
        // inside the other.
        EXPECT_EQ(CalendarLogic::overlaps(c.other, ten), c.overlaps);
    }
    EXPECT_TRUE(CalendarLogic::overlaps(ten, ten));
}

TEST(Occurrences, RepeatsKeepTheStoredFractionOfASecond)
{
    // 999.6 milliseconds rounds to 1000, which would push 23:59:59 to midnight of the following
    // day and so move the occurrence to another date.
    const double fraction = 0.9996; // would round up to the next second in milliseconds
    for (const QString &repeat : {QStringLiteral("Diária"), QStringLiteral("Semanal"), QStringLiteral("Mensal")}) {
        const WorkEvent late = event(at(2026, 5, 4, 23, 59, 59).addSeconds(fraction), repeat);
        const QList<CalendarItem> items = CalendarLogic::occurrences(late, at(2026, 5, 4), at(2026, 7, 1));
        // At least two items are needed, because the first is the stored start and only the later
        // ones are computed. Monthly gives just 4 May and 4 June here.
        ASSERT_GE(items.size(), 2) << repeat.toStdString();
        for (const CalendarItem &i : items) {
            // The fraction is removed before the conversion to a date and time, so rounding in the
            // check itself can't hide or cause a failure. The fraction is then compared with a
            // tolerance, because a double holding such a large count of seconds can't keep it
            // exactly.
            const double whole = std::floor(i.start.seconds);
            EXPECT_EQ(Instant{whole}.toDateTime().time(), QTime(23, 59, 59)) << repeat.toStdString();
            EXPECT_NEAR(i.start.seconds - whole, fraction, 1e-6) << repeat.toStdString();
        }
    }
}
