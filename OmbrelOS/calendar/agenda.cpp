/*
 * Builds one time-ordered list from two unlike inputs: local appointments are expanded into
 * occurrences, while fetched events are taken one by one, filtered by calendar and window, and
 * joined to the space's links. Two keys are in play: one tells occurrences apart and becomes the
 * item's id, the other names the series and finds its link.
 */
#include "calendar/agenda.h"
#include "calendar/recurrence.h"
#include "world/workspace.h"

#include <QLocale>
#include <algorithm>

namespace CalendarLogic {
QString eventIdentifier(const CalendarEvent &event)
{
    const double unix = event.start.seconds + double(Instant::referenceMSecs) / 1000.0;
    QString seconds = QString::number(unix, 'f', QLocale::FloatingPointShortest);
    // A whole number prints without a point, so 1767225600 gets ".0"; a start with a fraction
    // already has its point.
    if (!seconds.contains(QLatin1Char('.')))
        seconds += QStringLiteral(".0");
    return QStringLiteral("mac:") + event.calendarID + QLatin1Char(':') + event.itemID + QLatin1Char(':') + seconds;
}

QString linkIdentifier(const CalendarEvent &event)
{
    return event.calendarID + QLatin1Char(':') + event.itemID;
}

QList<CalendarItem> agenda(const WorkspaceData &data, const QList<CalendarEvent> &fetched, Instant from, Instant to)
{
    QList<CalendarItem> items;
    for (const WorkEvent &event : data.events)
        items.append(occurrences(event, from, to));

    // An absent choice counts as an empty one: no fetched event passes then.
    const QList<QString> chosen = data.calendarIDs.value_or(QList<QString>());
    const QList<CalendarLink> links = data.calendarLinks.value_or(QList<CalendarLink>());
    for (const CalendarEvent &event : fetched) {
        // An event that ends exactly at `from` or starts exactly at `to` is left out.
        if (!chosen.contains(event.calendarID) || !(event.start < to) || !(event.end > from))
            continue;
        CalendarItem item;
        item.id = eventIdentifier(event);
        item.title = event.title.value_or(QStringLiteral("Sem título"));
        item.start = event.start;
        item.end = event.end;
        item.source = event.calendarTitle;
        // This key holds no start, so one link serves every occurrence of a series.
        const QString key = linkIdentifier(event);
        const auto link = std::find_if(links.begin(), links.end(), [&](const CalendarLink &l) { return l.id == key; });
        if (link != links.end()) {
            item.projectID = link->projectID;
            item.clientID = link->clientID;
            item.taskID = link->taskID;
        }
        item.allDay = event.allDay;
        items.append(std::move(item));
    }

    std::stable_sort(items.begin(), items.end(), [](const CalendarItem &a, const CalendarItem &b) { return a.start < b.start; });
    return items;
}
} // namespace CalendarLogic
