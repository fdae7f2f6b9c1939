#pragma once
// What the agenda screen shows, apart from the widgets: its view state
// (anchor, selected day, mode) and the pure functions that turn the world
// and the bridge's last fetch into days, titles, items, cells and details.
// Nothing here caches: callers compute the agenda once per change and hand
// it to the per-day functions, so a month grid reads it once, not per cell.
#include "calendar/calendar_item.h"
#include "core/calendar_event.h"

#include <QUuid>
#include <optional>

struct WorkTask;
struct WorkspaceData;

namespace CalendarScreen {

QString dayMode();   // "Dia"
QString weekMode();  // "Semana"
QString monthMode(); // "Mês"
QList<QString> modes();

struct State {
    Instant date;         // anchor of week and month, centre of the fetch
    Instant selectedDate; // the selected day, anchor of the day view
    QString mode = monthMode();

    explicit State(Instant now = {}) : date(now), selectedDate(now) {}

    // The chevrons: one day, seven days or one calendar month (31 January
    // plus one month is the last day of February); the selection follows.
    void shift(int value);
    // "Hoje".
    void today(Instant now);
    // A new mode anchors the grid on the day selected last.
    void setMode(const QString &mode);
    // The keyboard's choice of a day in the week or month grid: the day is
    // selected and, when the grid does not hold it (an arrow past its
    // edge), the grid moves to the week or month that does. True when the
    // grid moved, so the calendars are fetched for it anew.
    bool choose(Instant day);

    QList<Instant> days() const;
    QString periodTitle() const;
};

// The agenda of `days` over the calendars' last fetch: from the first day to the start of the day after
// the last; empty when there are no days.
QList<CalendarItem> agenda(const WorkspaceData &data, const QList<CalendarEvent> &fetched, const QList<Instant> &days);
// The items of `items` overlapping the local calendar day of `day`, in order.
QList<CalendarItem> eventsOn(const QList<CalendarItem> &items, Instant day);

// One cell of the week or month grid.
struct DayCell {
    Instant day;
    QString label;
    // The label with its weekday abbreviated ("sáb. 5"), for a column too
    // narrow for the weekday's whole name; the same as the label where it
    // names no weekday.
    QString shortLabel;
    QList<CalendarItem> shown; // the first `limit` items
    int overflow = 0;          // items left out
    int openDeadlines = 0;
    bool today = false;
    bool weekend = false;
    bool outside = false;
    bool selected = false;
    bool week = false; // week mode: taller cells with times
};
DayCell dayCell(const State &state, const QList<CalendarItem> &items, const WorkspaceData &data, Instant day,
                Instant now);
// The cells of `days`, in their order, the open deadlines of all of them
// counted in one pass over the tasks.
QList<DayCell> dayCells(const State &state, const QList<CalendarItem> &items, const WorkspaceData &data,
                        const QList<Instant> &days, Instant now);
// "Dia inteiro" or the short start time, for a cell in week mode.
QString cellTime(const CalendarItem &item);

// One row of the day details.
struct DetailRow {
    CalendarItem item;
    QString times;    // "Dia inteiro" or "09:00 – 10:00"
    QString relation; // empty when the item is tied to nothing known
    bool overlap = false;
};
QString detailsHeading(Instant day);
// What a row says to assistive tools, beside its "Abrir": the title, the
// times, the calendar, what it is tied to and the overlap, when there are.
QString detailSummary(const DetailRow &row);
QList<DetailRow> detailRows(const QList<CalendarItem> &dayItems, const WorkspaceData &data);
// Tasks due that day, done ones included, archived ones not; stored order.
QList<WorkTask> deadlines(const WorkspaceData &data, Instant day);

// The open tasks offered for a drop: not archived, not done, first 20.
QList<WorkTask> schedulableTasks(const WorkspaceData &data);
// The dragged text of a task: its id, 36 upper-case characters.
QString dragText(const QUuid &task);
// The task a dropped text names in `data`; none for text that is not a
// UUID in standard form (no trimming) or a task of another space.
std::optional<WorkTask> droppedTask(const WorkspaceData &data, const QString &text);
// The unsaved work block for `task` on `day`: 09:00 to 10:00, tied to it.
WorkEvent workBlock(const WorkTask &task, Instant day);

// The space's calendar choice after switching calendar `id` on or off:
// every copy removed, appended at the end when on; present even if empty.
QList<QString> toggledChoice(const std::optional<QList<QString>> &ids, const QString &id, bool on);
QString consultedLine(Instant updated); // "Consulta: …"

// Above the calendar files whose events cannot be shown: "Não foi possível
// mostrar os eventos deste ficheiro:", or "destes 3 ficheiros:".
QString fileProblemsHeading(qsizetype count);
// One of them, by its name, its calendar and why: "«férias.ics» (Pessoal):
// é demasiado grande (80,5 MB; o máximo é 64 MB)."
QString fileProblemLine(const CalendarFileProblem &problem);
// How many of them the settings list by name; "E mais 4 ficheiros." for the rest.
inline constexpr qsizetype fileProblemsListed = 20;
QString moreFileProblems(qsizetype count);

} // namespace CalendarScreen
