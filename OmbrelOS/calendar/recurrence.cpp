#include "calendar/recurrence.h"
#include "core/identity.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
enum class Unit { day, week, month };

struct Repeat {
    const char16_t *text;
    Unit unit;
};
constexpr Repeat kRepeats[] = {{u"Diária", Unit::day}, {u"Semanal", Unit::week}, {u"Mensal", Unit::month}};

std::optional<Unit> unitOf(const std::optional<QString> &recurrence)
{
    if (!recurrence)
        return std::nullopt;
    // Exact comparison: a text differing only in case or accents repeats nothing.
    for (const Repeat &r : kRepeats)
        if (QStringView(r.text) == *recurrence)
            return r.unit;
    return std::nullopt;
}

// `base` moved by `count` units in the local calendar, keeping its wall-clock
// time (a time that falls in a DST gap moves forward by the gap).
std::optional<Instant> addUnits(Instant base, Unit unit, qint64 count)
{
    // Move the whole second: the date-time keeps only milliseconds and would
    // round a fraction of .9995 or more up into the next second.
    const double whole = std::floor(base.seconds);
    const QDateTime dt = Instant{whole}.toDateTime();
    QDateTime moved;
    switch (unit) {
    case Unit::day: moved = dt.addDays(count); break;
    case Unit::week: moved = dt.addDays(count * 7); break;
    case Unit::month:
        if (count > std::numeric_limits<int>::max())
            return std::nullopt;
        moved = dt.addMonths(int(count));
        break;
    }
    if (!moved.isValid())
        return std::nullopt;
    // carry the stored fraction over unchanged
    return Instant::fromDateTime(moved).addSeconds(base.seconds - whole);
}

// Whole units from `start` to `target`: the largest n with start + n units
// not after target; 0 when the target is not after the start.
qint64 wholeUnits(Instant start, Instant target, Unit unit)
{
    if (target <= start)
        return 0;
    const QDate a = Days::localDate(start);
    const QDate b = Days::localDate(target);
    qint64 n = 0;
    switch (unit) {
    case Unit::day: n = a.daysTo(b); break;
    case Unit::week: n = a.daysTo(b) / 7; break;
    case Unit::month: n = (qint64(b.year()) - a.year()) * 12 + (b.month() - a.month()); break;
    }
    // The estimate lands on the target's day (or month) at the start's time
    // of day; one step back when that is already past the target. Beyond the
    // period limit the exact count no longer matters.
    if (n > 0 && n <= CalendarLogic::maxPeriods + 1) {
        const std::optional<Instant> at = addUnits(start, unit, n);
        if (!at || *at > target)
            --n;
    }
    return std::max<qint64>(0, n);
}

CalendarItem itemAt(const WorkEvent &event, qint64 index, Instant start, double duration)
{
    CalendarItem item;
    item.id = uuidText(event.id) + QLatin1Char(':') + QString::number(index);
    item.title = event.title;
    item.start = start;
    item.end = start.addSeconds(duration);
    item.source = event.taskID ? CalendarItem::workBlockSource() : CalendarItem::localSource();
    item.projectID = event.projectID;
    item.clientID = event.clientID;
    item.taskID = event.taskID;
    item.local = event;
    item.allDay = event.isAllDay();
    return item;
}
} // namespace

namespace CalendarLogic {
QList<QString> repetitions()
{
    QList<QString> out{QStringLiteral("Não repetir")};
    for (const Repeat &r : kRepeats)
        out.append(QString::fromUtf16(r.text));
    return out;
}

QList<Instant> visibleDays(Instant around, const QString &mode)
{
    const QDate day = Days::localDate(around);
    if (!day.isValid())
        return {};
    QDate first;
    int count = 0;
    if (mode == QStringLiteral("Dia")) {
        first = day;
        count = 1;
    } else if (mode == QStringLiteral("Semana")) {
        first = day.addDays(1 - day.dayOfWeek()); // Qt: Monday is 1
        count = 7;
    } else {
        const QDate monthStart(day.year(), day.month(), 1);
        first = monthStart.addDays(1 - monthStart.dayOfWeek());
        count = 42;
    }
    QList<Instant> days;
    days.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QDate d = first.addDays(i);
        if (d.isValid())
            days.append(Days::startOfDay(d));
    }
    return days;
}

QList<CalendarItem> occurrences(const WorkEvent &event, Instant from, Instant to)
{
    if (event.archived)
        return {};
    const std::optional<Unit> unit = unitOf(event.recurrence);
    const double duration = event.endDate ? std::max(60.0, event.endDate->seconds - event.date.seconds) : 3600.0;

    // Start one period before the one that could still run into the window,
    // so a call visits only the periods near it however old the series is.
    qint64 index = 0;
    Instant start = event.date;
    if (unit) {
        index = std::max<qint64>(0, wholeUnits(event.date, from.addSeconds(-duration), *unit) - 1);
        if (index >= maxPeriods)
            return {};
        const std::optional<Instant> first = addUnits(event.date, *unit, index);
        if (!first)
            return {};
        start = *first;
    }

    QList<CalendarItem> items;
    while (start < to && index < maxPeriods) {
        if (start.addSeconds(duration) > from)
            items.append(itemAt(event, index, start, duration));
        if (!unit)
            break;
        ++index;
        const std::optional<Instant> next = addUnits(event.date, *unit, index);
        if (!next)
            break;
        start = *next;
    }
    return items;
}
} // namespace CalendarLogic
