/*
 * Merges the agendas of the briefing sources into one short list by start time, and tells whether
 * calendar access is still needed.
 */
#include "dashboard/upcoming.h"

#include "calendar/upcoming.h"

#include <QSet>
#include <algorithm>

namespace Dashboard {

QList<Upcoming> upcoming(const QList<BriefingSource> &sources, const QList<CalendarEvent> &fetched, Instant now,
                         int limit)
{
    QList<Upcoming> all;
    for (const BriefingSource &s : sources)
        for (CalendarItem &item : CalendarLogic::upcoming(s.data, fetched, now, upcomingDays))
            all.append({s.id, s.name, std::move(item)});
    // Must be stable: equal starts keep source order, so the first source keeps an item that two
    // share.
    std::stable_sort(all.begin(), all.end(),
                     [](const Upcoming &a, const Upcoming &b) { return a.item.start < b.item.start; });
    QList<Upcoming> out;
    QSet<QString> seen;
    for (Upcoming &u : all) {
        // Checked before adding, so a limit of zero or less gives an empty list.
        if (out.size() >= limit)
            break;
        if (seen.contains(u.item.id))
            continue;
        seen.insert(u.item.id);
        out.append(std::move(u));
    }
    return out;
}

bool needsCalendarAccess(const QList<BriefingSource> &sources, bool authorized)
{
    if (authorized)
        return false;
    return std::any_of(sources.cbegin(), sources.cend(),
                       [](const BriefingSource &s) { return !s.data.calendarIDs.value_or(QList<QString>()).isEmpty(); });
}

} // namespace Dashboard
