/*
 * Turns the view state, the workspace data and the fetched events into what the agenda screen
 * displays. The state picks the visible days, one agenda is read over them, and that list is then
 * cut per local day into grid cells and detail rows. A day runs from its own local start to that
 * of the next date, not over a fixed 86400 seconds, so days of 23 or 25 hours keep their true
 * bounds. Task drag and drop, the calendar choice and the texts about calendar files stand beside
 * this path and use no view state.
 */
#include "calendar/calendar_screen.h"

#include "calendar/agenda.h"
#include "calendar/recurrence.h"
#include "calendar/relation.h"
#include "core/date_text.h"

#include <QLocale>
#include <QRegularExpression>

namespace CalendarScreen {

namespace {
// Fixed rather than taken from the system, so that dates, sizes and the choice of weekend days
// agree with the Portuguese texts on any machine.
QLocale locale() { return QLocale(QLocale::Portuguese, QLocale::Portugal); }
} // namespace

// These texts are also the values State::mode is compared with and visibleDays() receives, so a
// mode must come from these functions.
QString dayMode() { return QStringLiteral("Dia"); }
QString weekMode() { return QStringLiteral("Semana"); }
QString monthMode() { return QStringLiteral("Mês"); }
QList<QString> modes() { return {dayMode(), weekMode(), monthMode()}; }

void State::shift(int value)
{
    if (mode == monthMode()) {
        // Qt clamps to the month's last day and keeps the wall-clock time.
        const QDateTime moved = date.toDateTime().addMonths(value);
        // Without a valid result the anchor stays where it was.
        if (moved.isValid())
            date = Instant::fromDateTime(moved);
    } else {
        // In week mode a value of -2 moves back 14 days, in day mode 2.
        date = Days::addDays(date, mode == weekMode() ? value * 7 : value);
    }
    selectedDate = date;
}

void State::today(Instant now)
{
    date = now;
    selectedDate = now;
}

void State::setMode(const QString &next)
{
    // Setting the same mode again must not re-anchor: a month grid with a day of the next month
    // selected would jump to that month.
    if (next == mode)
        return;
    mode = next;
    date = selectedDate;
}

bool State::choose(Instant day)
{
    // Set before days() is asked, because in day mode the visible day comes from the selection.
    selectedDate = day;
    // Compared by local date, so a `day` with any time on it matches the cell of its date.
    const QDate wanted = Days::localDate(day);
    for (const Instant shown : days())
        if (Days::localDate(shown) == wanted)
            return false;
    date = day;
    return true;
}

QList<Instant> State::days() const
{
    return CalendarLogic::visibleDays(mode == dayMode() ? selectedDate : date, mode);
}

QString State::periodTitle() const
{
    const QLocale pt = locale();
    if (mode == dayMode())
        return Text::abbreviatedDate(selectedDate);
    if (mode == weekMode()) {
        const QList<Instant> shown = days();
        // The year stands only after the last day, so a week across New Year names the new year
        // alone. Should no days come back, the month title below is used.
        if (!shown.isEmpty())
            return pt.toString(Days::localDate(shown.first()), QStringLiteral("d MMM")) + QStringLiteral(" – ")
                   + pt.toString(Days::localDate(shown.last()), QStringLiteral("d MMM yyyy"));
    }
    return Text::monthAndYear(Days::localDate(date));
}

QList<CalendarItem> agenda(const WorkspaceData &data, const QList<CalendarEvent> &fetched, const QList<Instant> &days)
{
    if (days.isEmpty())
        return {};
    // Only the first and last entries are read, so `days` must be in ascending order.
    const Instant begin = days.first();
    const Instant end = Days::startOfDay(Days::localDate(days.last()).addDays(1));
    return CalendarLogic::agenda(data, fetched, begin, end);
}

QList<CalendarItem> eventsOn(const QList<CalendarItem> &items, Instant day)
{
    // An item is listed on every day it touches: one from 22:00 to 02:00 is on both days, one from
    // 22:00 to midnight on the first alone.
    const QDate date = Days::localDate(day);
    const Instant dayStart = Days::startOfDay(date);
    const Instant dayEnd = Days::startOfDay(date.addDays(1));
    QList<CalendarItem> out;
    for (const CalendarItem &item : items)
        if (item.start < dayEnd && item.end > dayStart)
            out.append(item);
    return out;
}

namespace {
// Whatever the locale does not count as a working day is weekend.
bool weekend(QDate d) { return !locale().weekdays().contains(Qt::DayOfWeek(d.dayOfWeek())); }

// The open, unarchived tasks due on each of `days`, by its place.
QList<int> openDeadlines(const WorkspaceData &data, const QList<Instant> &days)
{
    // Each day from the start of its local date to the start of the next;
    // a task falls in the last day starting at or before its due instant.
    struct Span {
        Instant start, end;
        // The place in the caller's list, kept because the spans get sorted.
        qsizetype index;
    };
    std::vector<Span> spans;
    spans.reserve(std::size_t(days.size()));
    for (qsizetype i = 0; i < days.size(); ++i) {
        const QDate d = Days::localDate(days[i]);
        spans.push_back({Days::startOfDay(d), Days::startOfDay(d.addDays(1)), i});
    }
    // The binary search below needs ascending starts, while the counts go back through `index` in
    // the caller's order.
    std::sort(spans.begin(), spans.end(), [](const Span &a, const Span &b) { return a.start < b.start; });
    QList<int> counts(days.size(), 0);
    for (const WorkTask &t : data.tasks) {
        if (t.archived || t.status == WorkStatus::done || !t.due)
            continue;
        // Finds the first span that starts after the due instant, then walks back. With days 1, 2
        // and 3 and a task due on day 2 at 15:00 it lands on day 3; stepping back counts day 2 and
        // stops at day 1, which has ended.
        auto after = std::upper_bound(spans.begin(), spans.end(), *t.due,
                                      [](Instant due, const Span &s) { return due < s.start; });
        // Every day that starts at or before it and has not ended (the same
        // day may be asked for twice).
        while (after != spans.begin()) {
            --after;
            if (*t.due >= after->end)
                break;
            ++counts[after->index];
        }
    }
    return counts;
}
} // namespace

QList<DayCell> dayCells(const State &state, const QList<CalendarItem> &items, const WorkspaceData &data,
                        const QList<Instant> &days, Instant now)
{
    // Runs parallel to `days`, so deadlines[i] belongs to the cell made from days[i].
    const QList<int> deadlines = openDeadlines(data, days);
    const QDate anchor = Days::localDate(state.date);
    const QDate today = Days::localDate(now);
    const QDate selected = Days::localDate(state.selectedDate);
    QList<DayCell> cells;
    cells.reserve(days.size());
    for (qsizetype i = 0; i < days.size(); ++i) {
        DayCell cell;
        const QDate d = Days::localDate(days[i]);
        cell.day = Days::startOfDay(d);
        cell.week = state.mode == weekMode();
        cell.today = d == today;
        cell.weekend = weekend(d);
        // Only month mode has outside days: a week that runs into the next month keeps its weekday
        // labels.
        cell.outside = state.mode == monthMode() && (d.month() != anchor.month() || d.year() != anchor.year());
        cell.selected = d == selected;
        if (cell.outside) {
            cell.label = cell.shortLabel = locale().toString(d, QStringLiteral("d MMM"));
        } else {
            const QString number = QString::number(d.day());
            cell.label = Text::weekday(d) + QLatin1Char(' ') + number;
            cell.shortLabel = Text::shortWeekday(d) + QLatin1Char(' ') + number;
        }
        const QList<CalendarItem> dayItems = eventsOn(items, days[i]);
        // With 5 items a month cell shows 2 and reports 3 left out; a week cell shows all 5, and
        // the max() turns -1 into 0.
        const int limit = cell.week ? 6 : 2;
        cell.shown = dayItems.mid(0, limit);
        cell.overflow = std::max(0, int(dayItems.size()) - limit);
        cell.openDeadlines = deadlines[i];
        cells.append(cell);
    }
    return cells;
}

DayCell dayCell(const State &state, const QList<CalendarItem> &items, const WorkspaceData &data, Instant day,
                Instant now)
{
    // One day in gives exactly one cell out, so first() has an element to return.
    return dayCells(state, items, data, {day}, now).first();
}

QString cellTime(const CalendarItem &item)
{
    return item.allDay ? QStringLiteral("Dia inteiro") : Text::shortTime(item.start);
}

QString detailsHeading(Instant day) { return Text::completeDate(day); }

QString detailSummary(const DetailRow &row)
{
    QStringList parts{row.item.title, row.times, row.item.source};
    if (!row.relation.isEmpty())
        parts << row.relation;
    if (row.overlap)
        parts << QStringLiteral("Sobreposição de horários");
    // An empty title or source would otherwise leave two separators in a row; QString() also
    // equals an empty text that is not null.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

QList<DetailRow> detailRows(const QList<CalendarItem> &dayItems, const WorkspaceData &data)
{
    QList<DetailRow> rows;
    rows.reserve(dayItems.size());
    for (const CalendarItem &item : dayItems) {
        DetailRow row;
        row.item = item;
        row.times = item.allDay ? QStringLiteral("Dia inteiro")
                                : Text::shortTime(item.start) + QStringLiteral(" – ") + Text::shortTime(item.end);
        row.relation = CalendarLinks::relationLabel(data, item.projectID, item.clientID, item.taskID);
        // Ids tell an item from itself, and one hit is enough. All-day items take part too, so one
        // of them marks the timed items of its day. Only the items passed in are compared.
        for (const CalendarItem &other : dayItems)
            if (other.id != item.id && CalendarLogic::overlaps(item, other)) {
                row.overlap = true;
                break;
            }
        rows.append(row);
    }
    return rows;
}

QList<WorkTask> deadlines(const WorkspaceData &data, Instant day)
{
    const QDate d = Days::localDate(day);
    // A task due exactly at midnight belongs to the day that begins then.
    const Instant start = Days::startOfDay(d), end = Days::startOfDay(d.addDays(1));
    QList<WorkTask> out;
    // Done tasks stay in, so this list can be longer than the cell's openDeadlines for the same
    // day.
    for (const WorkTask &t : data.tasks)
        if (!t.archived && t.due && *t.due >= start && *t.due < end)
            out.append(t);
    return out;
}

QList<WorkTask> schedulableTasks(const WorkspaceData &data)
{
    QList<WorkTask> out;
    for (const WorkTask &t : data.tasks) {
        if (out.size() == 20)
            break;
        if (!t.archived && t.status != WorkStatus::done)
            out.append(t);
    }
    return out;
}

QString dragText(const QUuid &task) { return task.toString(QUuid::WithoutBraces).toUpper(); }

std::optional<WorkTask> droppedTask(const WorkspaceData &data, const QString &text)
{
    // Checked before QUuid reads the text, since its parser also takes forms such as an id in
    // braces. Both letter cases pass, although dragText() writes upper case.
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QUuid id(text);
    for (const WorkTask &t : data.tasks)
        if (t.id == id)
            return t;
    return std::nullopt;
}

WorkEvent workBlock(const WorkTask &task, Instant day)
{
    // Qt moves a 09:00 that a DST change skips forward, as calendars do.
    const QDateTime nine(Days::localDate(day), QTime(9, 0));
    WorkEvent block(task.title, nine.isValid() ? Instant::fromDateTime(nine) : Days::startOfDay(day));
    // Counted from the start actually used, so the block lasts an hour even when that is not
    // 09:00.
    block.endDate = block.date.addSeconds(3600);
    block.taskID = task.id;
    return block;
}

QList<QString> toggledChoice(const std::optional<QList<QString>> &ids, const QString &id, bool on)
{
    QList<QString> out = ids.value_or(QList<QString>{});
    // Removing first keeps the id from appearing twice: switching "a" on in a, b, c gives b, c, a.
    out.removeAll(id);
    if (on)
        out.append(id);
    return out;
}

QString consultedLine(Instant updated)
{
    return QStringLiteral("Consulta: ") + Text::abbreviatedDateTime(updated);
}

QString fileProblemsHeading(qsizetype count)
{
    return count == 1 ? QStringLiteral("Não foi possível mostrar os eventos deste ficheiro:")
                      : QStringLiteral("Não foi possível mostrar os eventos destes %1 ficheiros:").arg(count);
}

QString fileProblemLine(const CalendarFileProblem &problem)
{
    using Kind = CalendarFileProblem::Kind;
    // The traditional format counts in steps of 1024, so 67108864 bytes with precision 0 read as
    // 64 MB.
    const auto size = [](qint64 bytes, int precision) {
        return locale().formattedDataSize(bytes, precision, QLocale::DataSizeTraditionalFormat);
    };
    QString why;
    // There is no default, so a kind added later leaves `why` empty until it gets a case here.
    switch (problem.kind) {
    case Kind::tooLarge:
        why = QStringLiteral("é demasiado grande (%1; o máximo é %2)").arg(size(problem.size, 1), size(problem.limit, 0));
        break;
    case Kind::unreadable: why = QStringLiteral("não foi possível abri-lo (sem permissão de leitura ou erro do disco)"); break;
    case Kind::notCalendar: why = QStringLiteral("não é um ficheiro de calendário"); break;
    case Kind::tooSlow: why = QStringLiteral("a leitura demorou demasiado e foi interrompida"); break;
    case Kind::failed: why = QStringLiteral("a leitura falhou e foi interrompida"); break;
    }
    // One arg() call with all three texts replaces the markers in a single pass; with chained
    // calls a file name holding "%2" would itself be filled in.
    return QStringLiteral("«%1» (%2): %3.").arg(problem.file, problem.calendarTitle, why);
}

QString moreFileProblems(qsizetype count)
{
    return count == 1 ? QStringLiteral("E mais 1 ficheiro.") : QStringLiteral("E mais %1 ficheiros.").arg(count);
}

} // namespace CalendarScreen
