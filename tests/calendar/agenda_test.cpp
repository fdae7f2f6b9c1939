/*
 * Follows calendar events from folders on disk through CalendarBridge into a space's agenda, then
 * tests the merging rules alone through CalendarLogic::agenda with events built in memory. The
 * bridge has to be refreshed, and its fetch finished, before its items are read. The agenda then
 * joins those items with the space's own events, using the space's chosen calendars as a filter
 * and its links to attach projects or tasks. Results are compared mostly as short texts, so order
 * and content are checked together.
 */
#include "testing.h"
#include "calendar_fixtures.h"

#include "calendar/agenda.h"
#include "calendar/services/bridge.h"
#include "core/identity.h"
#include "world/workspace.h"

namespace {
QString local(Instant i) { return i.toDateTime().toString(QStringLiteral("MM-dd HH:mm")); }

// Turns each item into its start and title, so one list comparison covers order, time and name.
// The year is left out of the text.
QStringList describe(const QList<CalendarItem> &items)
{
    return pluck(items, [](const CalendarItem &i) -> QString { return local(i.start) + QLatin1Char(' ') + i.title; });
}

// Uses the item id as the title too, so a test can tell from the titles alone which events came
// through.
CalendarEvent fetched(const QString &calendar, const QString &item, Instant start, Instant end)
{
    CalendarEvent e;
    e.calendarID = calendar;
    e.calendarTitle = calendar;
    e.itemID = item;
    e.title = item;
    e.start = start;
    e.end = end;
    return e;
}
} // namespace

// The whole road: calendar folders on disk, a refresh of ±45 days, and the
// agenda of a space that chose two of the three calendars.
TEST(Agenda, MergesLocalAppointmentsWithTheChosenCalendarsInStartOrder)
{
    fixture::CalendarFolders folders;
    folders.grant();
    folders.acceptance();
    FolderCalendarStore store(folders.root, folders.preferences);
    // The fixed clock makes the fetched window known: 45 days either side of 1 January 08:00 runs
    // from 17 November 08:00 to 15 February 08:00, which is the upper bound checked below.
    FixedClock clock(Days::local(2026, 1, 1, 8));
    CalendarBridge bridge(store, clock);

    WorkspaceData space;
    space.calendarIDs = QList<QString>{QStringLiteral("trabalho"), QStringLiteral("feriados")};
    const QUuid project = newId();
    // The link key is calendar and item without a start time, so one link serves the whole series.
    space.calendarLinks = QList<CalendarLink>{CalendarLink(QStringLiteral("trabalho:standup@teste"), project)};
    WorkEvent planning(QStringLiteral("Planeamento"), Days::local(2026, 1, 2, 9));
    space.events.append(planning);

    // Only the chosen calendars are asked for, yet calendars() still lists all three, so the
    // unchosen one remains available to pick.
    bridge.refresh(*space.calendarIDs, clock.now());
    ASSERT_TRUE(fixture::fetched(bridge));
    EXPECT_EQ(bridge.status(), QStringLiteral("Ligado · calendários selecionados"));
    EXPECT_EQ(bridge.calendars().size(), 3);
    // The stand-up from 2 December to 14 February less 3 January, three
    // single events (New Year's Day among them); not the unchosen dinner.
    ASSERT_EQ(bridge.items().size(), 30 + 31 + 14 - 1 + 3);
    EXPECT_EQ(bridge.items().first().start, Days::local(2025, 12, 2, 9));
    EXPECT_LT(bridge.items().last().start, Days::local(2026, 2, 15, 8));

    // The stand-up is missing on 3 January, and on the 5th it appears once, at its changed hour
    // and title, not also at 09:00.
    const QList<CalendarItem> items = bridge.agenda(space, Days::local(2026, 1, 1), Days::local(2026, 1, 6));
    EXPECT_EQ(describe(items), (QStringList{
                                   QStringLiteral("01-01 00:00 Ano Novo"),
                                   QStringLiteral("01-01 09:00 Reunião diária"),
                                   QStringLiteral("01-02 09:00 Planeamento"), // local first on a tie
                                   QStringLiteral("01-02 09:00 Reunião diária"),
                                   QStringLiteral("01-04 09:00 Reunião diária"),
                                   QStringLiteral("01-05 14:00 Reunião diária (mudada)"),
                               }));
    // The id ends in the start as Unix seconds. 1767225600 is 1 January 2026 00:00 UTC, so the
    // expected text needs a local zone with no offset on that day; the stand-up's 1767258000 is
    // 32400 seconds, or nine hours, later.
    EXPECT_EQ(items[0].id, QStringLiteral("mac:feriados:ano-novo@teste:1767225600.0"));
    EXPECT_TRUE(items[0].allDay);
    EXPECT_EQ(items[0].source, QStringLiteral("Feriados"));
    EXPECT_FALSE(items[0].projectID);
    EXPECT_EQ(items[1].id, QStringLiteral("mac:trabalho:standup@teste:1767258000.0"));
    EXPECT_EQ(items[2].id, uuidText(planning.id) + QStringLiteral(":0"));
    EXPECT_EQ(items[2].source, QStringLiteral("Agenda local"));
    // An item made from one of the space's own events carries that event in local; calendar items
    // leave it empty, as the loop below checks.
    ASSERT_TRUE(items[2].local);
    for (const CalendarItem &i : items)
        if (i.source == QStringLiteral("Trabalho")) {
            EXPECT_EQ(i.projectID, project) << i.id.toStdString();
            EXPECT_FALSE(i.local);
            EXPECT_FALSE(i.allDay);
        }

    // Outside the fetched window nothing of the calendars shows.
    EXPECT_EQ(describe(bridge.agenda(space, Days::local(2026, 3, 1), Days::local(2026, 3, 2))), QStringList());
}

TEST(Agenda, KeepsOnlyChosenCalendarsAndEventsStrictlyInsideTheWindow)
{
    const Instant from = Days::local(2026, 1, 10);
    const Instant to = Days::local(2026, 1, 11);
    // An event is kept when it starts before the window's end and ends after its beginning.
    // Touching an edge is not enough, so the first two drop out, and so does the instant at from,
    // whose end is not later than from. The last event fits in time and fails only on its
    // calendar.
    const QList<CalendarEvent> all{
        fetched(QStringLiteral("a"), QStringLiteral("ends-at-from"), from.addSeconds(-3600), from),
        fetched(QStringLiteral("a"), QStringLiteral("starts-at-to"), to, to.addSeconds(3600)),
        fetched(QStringLiteral("a"), QStringLiteral("spans"), from.addSeconds(-3600), to.addSeconds(3600)),
        fetched(QStringLiteral("a"), QStringLiteral("instant-at-from"), from, from),
        fetched(QStringLiteral("a"), QStringLiteral("instant-inside"), from.addSeconds(60), from.addSeconds(60)),
        fetched(QStringLiteral("b"), QStringLiteral("other-calendar"), from.addSeconds(60), from.addSeconds(120)),
    };
    WorkspaceData space;
    EXPECT_TRUE(CalendarLogic::agenda(space, all, from, to).isEmpty()) << "no choice: no calendar";
    // A list that is set but empty gives the same result as one that was never set.
    space.calendarIDs = QList<QString>{};
    EXPECT_TRUE(CalendarLogic::agenda(space, all, from, to).isEmpty());
    space.calendarIDs = QList<QString>{QStringLiteral("a")};
    EXPECT_EQ(pluck(CalendarLogic::agenda(space, all, from, to), &CalendarItem::title),
              (QList<QString>{QStringLiteral("spans"), QStringLiteral("instant-inside")}));
    // With a window of no length at from + 60, the spanning event still starts before and ends
    // after it. The instant at that same moment does not start before the window's end, so it is
    // dropped.
    EXPECT_EQ(pluck(CalendarLogic::agenda(space, all, from.addSeconds(60), from.addSeconds(60)), &CalendarItem::title),
              QList<QString>{QStringLiteral("spans")});
}

TEST(Agenda, TitlesAndLinksOfCalendarEvents)
{
    const Instant from = Days::local(2026, 1, 10);
    CalendarEvent untitled = fetched(QStringLiteral("a"), QStringLiteral("x"), from, from.addSeconds(600));
    // A missing title gets the placeholder, while a title that is present but empty is kept as it
    // is. The starts are a minute apart, so the sorted items keep the order untitled, empty,
    // linked.
    untitled.title.reset();
    CalendarEvent empty = fetched(QStringLiteral("a"), QStringLiteral("y"), from.addSeconds(60), from.addSeconds(600));
    empty.title = QString();
    CalendarEvent linked = fetched(QStringLiteral("a"), QStringLiteral("z"), from.addSeconds(120), from.addSeconds(600));

    WorkspaceData space;
    space.calendarIDs = QList<QString>{QStringLiteral("a")};
    const QUuid task = newId(), project = newId();
    // Two links share the key a:z to show that the first is taken whole: its task is used, and the
    // project of the second is not merged in. The third key has the mac: prefix of an item id, so
    // it matches no series.
    space.calendarLinks = QList<CalendarLink>{CalendarLink(QStringLiteral("a:z"), std::nullopt, std::nullopt, task),
                                              CalendarLink(QStringLiteral("a:z"), project),
                                              CalendarLink(QStringLiteral("mac:a:x"), project)};
    const QList<CalendarItem> items = CalendarLogic::agenda(space, {untitled, empty, linked}, from, Days::addDays(from, 1));
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].title, QStringLiteral("Sem título"));
    EXPECT_FALSE(items[0].projectID) << "a link id is the series key, never the occurrence id";
    EXPECT_EQ(items[1].title, QString());
    // The first link of the series wins, and nothing is derived from its task.
    EXPECT_EQ(items[2].taskID, task);
    EXPECT_FALSE(items[2].projectID);
    EXPECT_FALSE(items[2].clientID);
}

TEST(Agenda, LocalAppointmentsKeepTheirOrderOnTiesAndArchivedOnesGiveNothing)
{
    const Instant at = Days::local(2026, 1, 10, 9);
    WorkspaceData space;
    // Starts a week before the others yet is listed last in the space. On 10 January it ties with
    // Primeiro, and the list order decides, not the age of the series.
    WorkEvent weekly(QStringLiteral("Semanal"), Days::addDays(at, -7));
    weekly.recurrence = QStringLiteral("Semanal");
    WorkEvent archived(QStringLiteral("Arquivado"), at);
    archived.archived = true;
    space.events = {WorkEvent(QStringLiteral("Primeiro"), at), archived, weekly};
    space.calendarIDs = QList<QString>{QStringLiteral("a")};
    const QList<CalendarEvent> mac{fetched(QStringLiteral("a"), QStringLiteral("Calendário"), at, at.addSeconds(60))};

    // The weekly event falls on 3, 10 and 17 January; the next, on the 24th, is past the window.
    // On the 10th both local events come before the calendar's, and the archived one, due at the
    // same hour, is absent.
    const QList<CalendarItem> items = CalendarLogic::agenda(space, mac, Days::local(2026, 1, 1), Days::local(2026, 1, 20));
    EXPECT_EQ(describe(items), (QStringList{QStringLiteral("01-03 09:00 Semanal"), QStringLiteral("01-10 09:00 Primeiro"),
                                            QStringLiteral("01-10 09:00 Semanal"), QStringLiteral("01-10 09:00 Calendário"),
                                            QStringLiteral("01-17 09:00 Semanal")}));
    // Two occurrences of one event need different ids, or a view keyed by id would confuse them.
    EXPECT_NE(items[0].id, items[2].id);
}
