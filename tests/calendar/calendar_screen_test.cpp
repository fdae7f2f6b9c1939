/*
 * Checks the calendar screen's logic without opening a window: a State holds the mode, the anchor
 * date that decides which days are shown, and the selected day, and free functions turn those days
 * plus items and workspace data into cells, detail rows and texts. The anchor and the selection
 * are separate, so the tests follow when one moves the other. Dates are built in local time and
 * "now" is passed in where it matters, so results don't depend on the day the tests run. Several
 * expected texts are the exact Portuguese wording.
 */
#include "testing.h"

#include "calendar/services/bridge.h"
#include "calendar/calendar_screen.h"
#include "platform/memory_calendar_store.h"
#include "world/workspace.h"

#include <QMap>

using namespace CalendarScreen;

namespace {
// Reduces an instant to its local date, so checks compare calendar days whatever the hour.
QDate day(Instant i) { return Days::localDate(i); }

// The id doubles as the title, so an expected list can name its items by either.
CalendarItem item(const QString &id, Instant start, Instant end, bool allDay = false)
{
    CalendarItem i;
    i.id = id;
    i.title = id;
    i.start = start;
    i.end = end;
    i.allDay = allDay;
    return i;
}

WorkTask task(const QString &title, std::optional<Instant> due = {}, WorkStatus status = WorkStatus::todo,
              bool archived = false)
{
    WorkTask t(title);
    t.due = due;
    t.status = status;
    t.archived = archived;
    return t;
}
} // namespace

TEST(CalendarScreen, NavigationMovesByDayWeekOrCalendarMonthAndTheSelectionFollows)
{
    struct Case {
        QString mode;
        Instant from;
        int by;
        QDate lands;
    };
    // A month step keeps the day number when the target month has it and otherwise stops at that
    // month's last day: 31 January plus one gives 28 February, or 29 in 2024, and 31 March minus
    // one gives 28 February. A week step is seven days, so 29 December 2026 lands on 5 January
    // 2027.
    const Case cases[] = {
        {monthMode(), Days::local(2026, 1, 31, 15, 30), 1, QDate(2026, 2, 28)},
        {monthMode(), Days::local(2024, 1, 31, 15, 30), 1, QDate(2024, 2, 29)},
        {monthMode(), Days::local(2026, 3, 31, 15, 30), -1, QDate(2026, 2, 28)},
        {weekMode(), Days::local(2026, 12, 29, 15, 30), 1, QDate(2027, 1, 5)},
        {dayMode(), Days::local(2026, 12, 31, 15, 30), 1, QDate(2027, 1, 1)},
        // Across the spring DST change the wall-clock time stays.
        {dayMode(), Days::local(2026, 3, 28, 15, 30), 1, QDate(2026, 3, 29)},
    };
    for (const Case &c : cases) {
        State s(c.from);
        // Assigned directly because setMode() would also move the date to the selected day.
        s.mode = c.mode;
        s.shift(c.by);
        EXPECT_EQ(day(s.date), c.lands) << c.mode.toStdString();
        EXPECT_EQ(s.date.toDateTime().time(), QTime(15, 30)) << c.mode.toStdString();
        EXPECT_EQ(s.selectedDate, s.date);
    }
}

TEST(CalendarScreen, MonthGridIs42DaysFromMondayAndModeChangeAnchorsOnTheSelection)
{
    State s(Days::local(2026, 12, 13, 10));
    // 1 December 2026 is a Tuesday, so the grid steps back one day to Monday 30 November; six full
    // weeks from there end on 10 January.
    const QList<Instant> days = s.days();
    ASSERT_EQ(days.size(), 42);
    EXPECT_EQ(day(days.first()), QDate(2026, 11, 30));
    EXPECT_EQ(day(days.first()).dayOfWeek(), 1);
    EXPECT_EQ(s.periodTitle(), QStringLiteral("dezembro de 2026"));

    s.selectedDate = Days::local(2027, 1, 2, 8); // a day of the next month, clicked
    EXPECT_EQ(day(s.date), QDate(2026, 12, 13)) << "a click does not move the month";
    // Here the selection becomes the anchor: the month shown was December, but the day view opens
    // on the clicked 2 January.
    s.setMode(dayMode());
    EXPECT_EQ(day(s.date), QDate(2027, 1, 2));
    ASSERT_EQ(s.days().size(), 1);
    EXPECT_EQ(s.periodTitle(), QStringLiteral("2 de jan. de 2027"));

    s.setMode(weekMode());
    // 31 December 2026 is a Thursday. Its week runs from Monday 28 December to Sunday 3 January,
    // and the title gives the year once, that of the last day.
    s.date = Days::local(2026, 12, 31);
    EXPECT_EQ(s.days().size(), 7);
    EXPECT_EQ(s.periodTitle(), QStringLiteral("28 dez. – 3 jan. 2027"));

    // The selection was last set to 2 January, so the check passes only if today() moves it too.
    s.today(Days::local(2026, 12, 13, 10));
    EXPECT_EQ(day(s.selectedDate), QDate(2026, 12, 13));
}

// The arrows of the grid choose the day beside; past the grid's edge the
// grid moves to the week or month that holds the day.
TEST(CalendarScreen, ChoosingADayPastTheGridsEdgeMovesTheGridToIt)
{
    struct Case {
        QString mode;
        QDate anchor, chosen;
        bool moves;
        QDate firstShown;
    };
    // The grid's edge decides, not the month: 10 January is December's last cell and stays put,
    // while 11 January moves to January's grid, which starts on 28 December because 1 January 2027
    // is a Friday. Likewise 29 November leads to November's grid, from 26 October. The week of
    // Wednesday 16 December covers the 14th to the 20th, so the 21st and the 13th each move it by
    // one week.
    const Case cases[] = {
        // December 2026's grid runs from 30 November to 10 January.
        {monthMode(), QDate(2026, 12, 13), QDate(2026, 12, 20), false, QDate(2026, 11, 30)},
        {monthMode(), QDate(2026, 12, 13), QDate(2027, 1, 10), false, QDate(2026, 11, 30)},
        {monthMode(), QDate(2026, 12, 13), QDate(2027, 1, 11), true, QDate(2026, 12, 28)},
        {monthMode(), QDate(2026, 12, 13), QDate(2026, 11, 29), true, QDate(2026, 10, 26)},
        {weekMode(), QDate(2026, 12, 16), QDate(2026, 12, 20), false, QDate(2026, 12, 14)},
        {weekMode(), QDate(2026, 12, 16), QDate(2026, 12, 21), true, QDate(2026, 12, 21)},
        {weekMode(), QDate(2026, 12, 16), QDate(2026, 12, 13), true, QDate(2026, 12, 7)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode.toStdString() + " " + c.chosen.toString(Qt::ISODate).toStdString());
        State s(Days::startOfDay(c.anchor));
        s.mode = c.mode;
        // The return value tells whether the grid moved; the selection changes in both cases.
        EXPECT_EQ(s.choose(Days::startOfDay(c.chosen)), c.moves);
        EXPECT_EQ(day(s.selectedDate), c.chosen);
        EXPECT_EQ(day(s.days().first()), c.firstShown);
    }
}

TEST(CalendarScreen, DayItemsAreThoseOverlappingTheLocalDayStrictly)
{
    // "night" crosses midnight and belongs to both days. "whole" ends exactly when the 7th begins,
    // so it only touches that day. "zero" starts and ends at that same midnight, and the strict
    // comparison leaves it out even there.
    const QList<CalendarItem> items{
        item(QStringLiteral("night"), Days::local(2026, 1, 5, 22), Days::local(2026, 1, 6, 2)),
        item(QStringLiteral("whole"), Days::local(2026, 1, 6), Days::local(2026, 1, 7), true),
        item(QStringLiteral("zero"), Days::local(2026, 1, 7), Days::local(2026, 1, 7)),
    };
    // Asking at 13:00 shows that the whole local day holding the instant counts: "night" is found
    // although it never covers 13:00.
    auto ids = [&](int d) {
        return pluck(eventsOn(items, Days::local(2026, 1, d, 13)), [](const CalendarItem &i) { return i.id; });
    };
    EXPECT_EQ(ids(5), QStringList{QStringLiteral("night")});
    EXPECT_EQ(ids(6), (QStringList{QStringLiteral("night"), QStringLiteral("whole")}));
    EXPECT_EQ(ids(7), QStringList{});
}

TEST(CalendarScreen, CellsLimitItemsCountOpenDeadlinesAndMarkOutsideDays)
{
    WorkspaceData data;
    const Instant d = Days::local(2026, 1, 14, 17);
    // All four are due on the 14th, one at its last minute, but the done and the archived one are
    // not open, which leaves the two that openDeadlines reports.
    data.tasks = {task(QStringLiteral("a"), d), task(QStringLiteral("b"), Days::local(2026, 1, 14, 23, 59)),
                  task(QStringLiteral("done"), d, WorkStatus::done),
                  task(QStringLiteral("archived"), d, WorkStatus::todo, true)};
    // Seven half-hour items, starting from 08:00 to 14:00. A month cell shows two and counts the
    // other five; a week cell shows six and counts one.
    QList<CalendarItem> items;
    for (int h = 8; h < 15; ++h)
        items.append(item(QString::number(h), Days::local(2026, 1, 14, h), Days::local(2026, 1, 14, h, 30)));

    State s(Days::local(2026, 1, 14, 12));
    DayCell month = dayCell(s, items, data, d, Days::local(2026, 1, 20));
    EXPECT_EQ(month.shown.size(), 2);
    EXPECT_EQ(month.overflow, 5);
    EXPECT_EQ(month.openDeadlines, 2);
    // The state was made for 12:00 and the cell is asked for at 17:00, so the selection is matched
    // by local day, not by instant.
    EXPECT_TRUE(month.selected);
    EXPECT_FALSE(month.outside);

    s.mode = weekMode();
    DayCell week = dayCell(s, items, data, d, Days::local(2026, 1, 20));
    EXPECT_EQ(week.shown.size(), 6);
    EXPECT_EQ(week.overflow, 1);
    EXPECT_EQ(cellTime(week.shown.first()), QStringLiteral("08:00"));

    s.mode = monthMode();
    // The state is still anchored in January, so 1 February 2026, a Sunday, lies outside the
    // month, and the "now" of 09:00 makes it today as well. With no items the overflow must be
    // zero, not the negative result of subtracting the cell's limit.
    DayCell next = dayCell(s, {}, data, Days::local(2026, 2, 1), Days::local(2026, 2, 1, 9));
    EXPECT_TRUE(next.outside);
    EXPECT_TRUE(next.today) << "today wins over outside";
    EXPECT_TRUE(next.weekend);
    EXPECT_EQ(next.label, QStringLiteral("1 fev."));
    EXPECT_EQ(next.overflow, 0);
}

// A month's grid counts each open deadline on its own day, whatever the
// hour, the change of clocks in spring included, and none outside the grid.
TEST(CalendarScreen, AGridCountsEachDeadlineOnItsOwnDay)
{
    WorkspaceData data;
    data.tasks = {task(QStringLiteral("fim do dia"), Days::local(2026, 3, 14, 23, 59)),
                  task(QStringLiteral("meia-noite"), Days::local(2026, 3, 15)),
                  task(QStringLiteral("mudança da hora"), Days::local(2026, 3, 29, 3, 30)),
                  task(QStringLiteral("antes da grelha"), Days::local(2026, 2, 1, 9)),
                  task(QStringLiteral("depois da grelha"), Days::local(2026, 5, 1, 9))};
    const State s(Days::local(2026, 3, 10, 12));
    // 1 March 2026 is a Sunday, so the grid runs from Monday 23 February to 5 April; the deadlines
    // of 1 February and 1 May fall outside it.
    const QList<Instant> days = s.days();
    const QList<DayCell> cells = dayCells(s, {}, data, days, Days::local(2026, 3, 10));
    ASSERT_EQ(cells.size(), days.size());
    // Holds just the days with a count, so comparing the whole map also proves that no other cell
    // counted anything.
    QMap<QDate, int> counted;
    for (const DayCell &c : cells)
        if (c.openDeadlines)
            counted[Days::localDate(c.day)] = c.openDeadlines;
    EXPECT_EQ(counted, (QMap<QDate, int>{{QDate(2026, 3, 14), 1}, {QDate(2026, 3, 15), 1}, {QDate(2026, 3, 29), 1}}));
}

TEST(CalendarScreen, DetailsMarkOverlapsSymmetricallyButNotTouchingItems)
{
    WorkspaceData data;
    // "a" and "b" share 10:30 to 11:00, so both are marked. "c" starts at 11:30, the moment "b"
    // ends, and touching is not overlapping.
    const QList<CalendarItem> dayItems{
        item(QStringLiteral("a"), Days::local(2026, 1, 5, 10), Days::local(2026, 1, 5, 11)),
        item(QStringLiteral("b"), Days::local(2026, 1, 5, 10, 30), Days::local(2026, 1, 5, 11, 30)),
        item(QStringLiteral("c"), Days::local(2026, 1, 5, 11, 30), Days::local(2026, 1, 5, 12)),
    };
    const QList<DetailRow> rows = detailRows(dayItems, data);
    EXPECT_EQ(pluck(rows, [](const DetailRow &r) { return r.overlap; }), (QList<bool>{true, true, false}));
    EXPECT_EQ(rows[0].times, QStringLiteral("10:00 – 11:00"));

    // An all-day item overlaps every other item of its day.
    const QList<CalendarItem> withAllDay{
        item(QStringLiteral("all"), Days::local(2026, 1, 5), Days::local(2026, 1, 6), true),
        item(QStringLiteral("c"), Days::local(2026, 1, 5, 11, 30), Days::local(2026, 1, 5, 12))};
    const QList<DetailRow> marked = detailRows(withAllDay, data);
    EXPECT_TRUE(marked[0].overlap && marked[1].overlap);
    EXPECT_EQ(marked[0].times, QStringLiteral("Dia inteiro"));
}

// What a reader hears beside each "Abrir": the row, whole.
TEST(CalendarScreen, ARowsSummaryHoldsItsTitleTimesCalendarRelationAndOverlap)
{
    WorkspaceData data;
    WorkTask t(QStringLiteral("Proposta"));
    data.tasks.append(t);
    CalendarItem a = item(QStringLiteral("a"), Days::local(2026, 1, 5, 10), Days::local(2026, 1, 5, 11));
    a.title = QStringLiteral("Reunião");
    a.source = QStringLiteral("Trabalho");
    // The item carries just the task's id; the title "Proposta" in the summary is found through
    // the workspace data, which must therefore hold the task.
    a.taskID = t.id;
    CalendarItem b = item(QStringLiteral("b"), Days::local(2026, 1, 5, 10, 30), Days::local(2026, 1, 5, 11, 30));
    b.title = QStringLiteral("Almoço");
    b.source = QStringLiteral("Agenda local");
    CalendarItem c = item(QStringLiteral("c"), Days::local(2026, 1, 5, 14), Days::local(2026, 1, 5, 15));
    c.title = QStringLiteral("Revisão");
    c.source = QStringLiteral("Agenda local");
    const QList<DetailRow> rows = detailRows({a, b, c}, data);
    // A part with nothing to say is left out along with its comma: "Almoço" has no task, so the
    // overlap follows its calendar directly, and "Revisão" has neither.
    EXPECT_EQ(pluck(rows, [](const DetailRow &r) { return detailSummary(r); }),
              (QStringList{QStringLiteral("Reunião, 10:00 – 11:00, Trabalho, Proposta, Sobreposição de horários"),
                           QStringLiteral("Almoço, 10:30 – 11:30, Agenda local, Sobreposição de horários"),
                           QStringLiteral("Revisão, 14:00 – 15:00, Agenda local")}));
}

TEST(CalendarScreen, DeadlinesAndTheTaskListFilterAsTheyShould)
{
    WorkspaceData data;
    const Instant d = Days::local(2026, 1, 14, 18, 45);
    data.tasks = {task(QStringLiteral("done"), d, WorkStatus::done), task(QStringLiteral("archived"), d, WorkStatus::todo, true)};
    for (int i = 0; i < 25; ++i)
        data.tasks.append(task(QString::number(i)));
    // A finished task still appears among the day's deadlines and an archived one does not, unlike
    // a cell's openDeadlines, which leaves out both.
    EXPECT_EQ(pluck(deadlines(data, Days::local(2026, 1, 14)), [](const WorkTask &t) { return t.title; }),
              QStringList{QStringLiteral("done")});
    // The done and archived tasks come first in the data but are skipped, so the offer starts at
    // "0". It stops after twenty, in the order of the data, which drops "20" to "24".
    const QList<WorkTask> offered = schedulableTasks(data);
    ASSERT_EQ(offered.size(), 20);
    EXPECT_EQ(offered.first().title, QStringLiteral("0"));
    EXPECT_EQ(offered.last().title, QStringLiteral("19"));
}

TEST(CalendarScreen, ADroppedTaskIdBecomesAnUnsavedNineToTenBlock)
{
    WorkspaceData data;
    WorkTask t = task(QStringLiteral("Relatório"), Days::local(2026, 3, 1, 12));
    data.tasks = {t};
    const QString text = dragText(t.id);
    // 36 characters are a UUID with its hyphens but without the braces that QUuid::toString() adds
    // by default.
    EXPECT_EQ(text.size(), 36);
    EXPECT_EQ(text, text.toUpper());

    // The dropped text must match exactly: a leading space or braces are refused, although QUuid
    // itself can read the braced form. The last one is well formed but names no task in the data.
    const QStringList bad{QStringLiteral(" ") + text, QStringLiteral("{") + text + QStringLiteral("}"),
                          QStringLiteral("tarefa"), dragText(QUuid::createUuid())};
    for (const QString &b : bad)
        EXPECT_FALSE(droppedTask(data, b)) << b.toStdString();
    const std::optional<WorkTask> found = droppedTask(data, text);
    ASSERT_TRUE(found);

    // Only the day is taken from the instant: its 17:00 gives way to 09:00, and the task's own
    // deadline in 2026 plays no part.
    const WorkEvent block = workBlock(*found, Days::local(2020, 6, 3, 17)); // a past day
    EXPECT_EQ(block.title, QStringLiteral("Relatório"));
    EXPECT_EQ(block.date, Days::local(2020, 6, 3, 9));
    EXPECT_EQ(block.endDate, Days::local(2020, 6, 3, 10));
    EXPECT_EQ(block.taskID, t.id);
    EXPECT_FALSE(block.projectID || block.clientID || block.recurrence || block.allDay);
    // The block has its own id even before it is saved.
    EXPECT_FALSE(block.id.isNull());
}

TEST(CalendarScreen, CalendarTogglesRewriteTheChoiceInOrderAndLeaveAnEmptyListPresent)
{
    const QString a = QStringLiteral("a"), b = QStringLiteral("b");
    // With no choice made yet, switching one calendar on starts a list that holds it alone.
    EXPECT_EQ(toggledChoice(std::nullopt, a, true), QList<QString>{a});
    EXPECT_EQ(toggledChoice(QList<QString>{a, b}, a, false), QList<QString>{b});
    // Off and on again moves it to the end; duplicates collapse.
    EXPECT_EQ(toggledChoice(toggledChoice(QList<QString>{a, b, a}, a, false), a, true), (QList<QString>{b, a}));
    EXPECT_EQ(toggledChoice(QList<QString>{a}, a, false), QList<QString>{});
}

TEST(CalendarScreen, TheAgendaCoversTheVisibleDaysOnly)
{
    MemoryCalendarStore calendars;
    // Never refreshed, so its items() is empty and whatever the agenda returns comes from
    // data.events.
    CalendarBridge bridge(calendars);
    WorkspaceData data;
    WorkEvent inside(QStringLiteral("dentro"), Days::local(2027, 1, 10, 9));
    inside.endDate = Days::local(2027, 1, 10, 10);
    WorkEvent after(QStringLiteral("fora"), Days::local(2027, 1, 11, 9));
    after.endDate = Days::local(2027, 1, 11, 10);
    data.events = {inside, after};
    State s(Days::local(2026, 12, 13));
    // The December grid runs from 30 November to 10 January inclusive.
    EXPECT_EQ(pluck(agenda(data, bridge.items(), s.days()), [](const CalendarItem &i) { return i.title; }),
              QStringList{QStringLiteral("dentro")});
    // No visible days means an empty agenda, not an unlimited one.
    EXPECT_TRUE(agenda(data, bridge.items(), {}).isEmpty());
}

// Each calendar file whose events cannot be shown is named with its
// calendar and why, in Portuguese, its size as the user reads sizes.
TEST(CalendarScreen, AFileThatCannotBeShownIsNamedWithWhy)
{
    using Kind = CalendarFileProblem::Kind;
    struct Case {
        Kind kind;
        QString line;
    } cases[] = {
        {Kind::tooLarge, QStringLiteral("«férias.ics» (Pessoal): é demasiado grande (76,8 MB; o máximo é 64 MB).")},
        {Kind::unreadable,
         QStringLiteral("«férias.ics» (Pessoal): não foi possível abri-lo (sem permissão de leitura ou erro do disco).")},
        {Kind::notCalendar, QStringLiteral("«férias.ics» (Pessoal): não é um ficheiro de calendário.")},
        {Kind::tooSlow, QStringLiteral("«férias.ics» (Pessoal): a leitura demorou demasiado e foi interrompida.")},
        {Kind::failed, QStringLiteral("«férias.ics» (Pessoal): a leitura falhou e foi interrompida.")},
    };
    // Every case is given the same sizes, but only the tooLarge line prints them. A megabyte is
    // 1048576 bytes here: 80500000 bytes are 76.77 of them, shown as "76,8" with a decimal comma,
    // while 64 << 20 is exactly 64 and shows no decimals.
    for (const Case &c : cases)
        EXPECT_EQ(fileProblemLine(CalendarFileProblem{QStringLiteral("p"), QStringLiteral("Pessoal"), QStringLiteral("férias.ics"),
                                                      c.kind, 80500000, qint64(64) << 20}),
                  c.line);
    // A name that looks like a placeholder stays as it is.
    EXPECT_EQ(fileProblemLine(CalendarFileProblem{QStringLiteral("p"), QStringLiteral("%2"), QStringLiteral("%1.ics"),
                                                  Kind::notCalendar}),
              QStringLiteral("«%1.ics» (%2): não é um ficheiro de calendário."));
    // The heading for a single file is worded without a number, whereas moreFileProblems() keeps
    // the number and changes only the noun.
    EXPECT_EQ(fileProblemsHeading(1), QStringLiteral("Não foi possível mostrar os eventos deste ficheiro:"));
    EXPECT_EQ(fileProblemsHeading(3), QStringLiteral("Não foi possível mostrar os eventos destes 3 ficheiros:"));
    EXPECT_EQ(moreFileProblems(1), QStringLiteral("E mais 1 ficheiro."));
    EXPECT_EQ(moreFileProblems(4), QStringLiteral("E mais 4 ficheiros."));
}
