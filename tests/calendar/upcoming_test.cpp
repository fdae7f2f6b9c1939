/*
 * Checks the time window the calendar looks ahead over and which appointments of a project fall
 * inside it. The second test fills one workspace with events that each meet or miss a single
 * condition, adds events fetched from a desktop calendar, and asks for the project's items. Titles
 * serve as the identity of an item, so each event has its own. The clock is passed in as now, so
 * the results do not depend on the day of the run.
 */
#include "testing.h"

#include "calendar/services/bridge.h"
#include "calendar/upcoming.h"
#include "core/identity.h"
#include "world/workspace.h"

namespace {
// The item id doubles as the title, so the tests can look a fetched event up by name in the
// results.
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

QStringList titles(const QList<CalendarItem> &items)
{
    QStringList out;
    for (const CalendarItem &i : items)
        out << i.title;
    return out;
}
} // namespace

TEST(Upcoming, WindowRunsFromTheStartOfTodayOverWholeCalendarDays)
{
    // The time of day is dropped and whole days are added: 20 March plus 14 gives 3 April at
    // midnight. Where clocks go forward on 29 March that is 335 hours, so adding 14 times 24 hours
    // would miss midnight.
    const CalendarLogic::Window w = CalendarLogic::nextDays(Days::local(2026, 3, 20, 15, 30), 14);
    EXPECT_EQ(w.from, Days::local(2026, 3, 20));
    // Across the change to summer time the end is still a midnight.
    EXPECT_EQ(w.to, Days::local(2026, 4, 3));
}

// A daily appointment counts once per occurrence; appointments come in
// through the project or through one of its unarchived tasks, calendar
// events through their link.
TEST(Upcoming, ProjectAppointmentsOfTheNext30Days)
{
    const Instant now = Days::local(2026, 12, 13, 10);
    const QUuid project = newId(), other = newId();
    WorkspaceData space;
    WorkTask open(QStringLiteral("Aberta"));
    open.projectID = project;
    WorkTask shelved(QStringLiteral("Arquivada"));
    shelved.projectID = project;
    shelved.archived = true;
    WorkTask foreign(QStringLiteral("Outra"));
    foreign.projectID = other;
    space.tasks = {open, shelved, foreign};

    // Today's occurrence at 09:00 is already past at 10:00 but counts, because the window opens at
    // midnight. That makes 30 occurrences, 13 December to 11 January.
    WorkEvent daily(QStringLiteral("Diário"), Days::local(2026, 12, 13, 9));
    daily.projectID = project;
    daily.recurrence = QStringLiteral("Diária");
    WorkEvent viaTask(QStringLiteral("Pela tarefa"), Days::local(2026, 12, 20, 9));
    viaTask.taskID = open.id;
    WorkEvent viaArchived(QStringLiteral("Pela arquivada"), Days::local(2026, 12, 20, 9));
    viaArchived.taskID = shelved.id;
    WorkEvent viaForeign(QStringLiteral("Pela outra"), Days::local(2026, 12, 20, 9));
    viaForeign.taskID = foreign.id;
    viaForeign.projectID = other;
    // Starts before the window but ends two hours into it, and an overlap is enough.
    WorkEvent yesterday(QStringLiteral("Desde ontem"), Days::local(2026, 12, 12, 22));
    yesterday.endDate = Days::local(2026, 12, 13, 2);
    yesterday.projectID = project;
    // Starts exactly where the window ends, 30 days after 13 December. The end is exclusive, so it
    // stays out, while the event a minute earlier is in.
    WorkEvent day31(QStringLiteral("Dia 31"), Days::local(2027, 1, 12));
    day31.projectID = project;
    WorkEvent day30(QStringLiteral("Dia 30"), Days::local(2027, 1, 11, 23, 59));
    day30.projectID = project;
    WorkEvent archived(QStringLiteral("Arquivado"), Days::local(2026, 12, 14, 9));
    archived.projectID = project;
    archived.archived = true;
    space.events = {daily, viaTask, viaArchived, viaForeign, yesterday, day31, day30, archived};

    space.calendarIDs = QList<QString>{QStringLiteral("trabalho")};
    // The link's id joins calendar id and item id with a colon. Only "ligado" has one; "solto" is
    // in the same calendar at the same time and stays out.
    space.calendarLinks = QList<CalendarLink>{CalendarLink(QStringLiteral("trabalho:ligado"), project)};
    const QList<CalendarEvent> events{
        fetched(QStringLiteral("trabalho"), QStringLiteral("ligado"), Days::local(2026, 12, 15, 11),
                Days::local(2026, 12, 15, 12)),
        fetched(QStringLiteral("trabalho"), QStringLiteral("solto"), Days::local(2026, 12, 15, 11),
                Days::local(2026, 12, 15, 12)),
    };

    const QList<CalendarItem> items = CalendarLogic::projectAppointments(space, events, project, now);
    const QStringList names = titles(items);
    EXPECT_EQ(names.count(QStringLiteral("Diário")), 30);
    EXPECT_EQ(names.count(QStringLiteral("ligado")), 1);
    for (const char *in : {"Pela tarefa", "Desde ontem", "Dia 30"})
        EXPECT_EQ(names.count(QString::fromUtf8(in)), 1) << in;
    for (const char *out : {"Pela arquivada", "Pela outra", "Dia 31", "Arquivado", "solto"})
        EXPECT_EQ(names.count(QString::fromUtf8(out)), 0) << out;
    // Thirty daily occurrences, one linked calendar event and the three single appointments named
    // above: 34.
    EXPECT_EQ(items.size(), 30 + 1 + 3);
    EXPECT_EQ(items.first().title, QStringLiteral("Desde ontem"));
    for (qsizetype i = 1; i < items.size(); ++i)
        EXPECT_LE(items[i - 1].start, items[i].start);
    // The other project sees only its own.
    EXPECT_EQ(titles(CalendarLogic::projectAppointments(space, events, other, now)),
              QStringList{QStringLiteral("Pela outra")});
}
