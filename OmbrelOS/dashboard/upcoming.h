#pragma once
// The briefing's upcoming appointments: the next agenda items of the coming
// 14 days across the briefing sources, each once, and whether the card must
// ask for calendar access first.
#include "calendar/calendar_item.h"
#include "core/calendar_event.h"
#include "world/world.h"

namespace Dashboard {

struct Upcoming {
    QUuid spaceID;
    QString spaceName;
    CalendarItem item;
};
inline constexpr int upcomingDays = 14;
inline constexpr int shownUpcoming = 5;

// Every source's agenda over the 14 days from the start of today, paired
// with its source, by start (sources in order for equal starts); an item id
// met again later is dropped, so a calendar two spaces chose shows once,
// under the first. At most `limit` rows.
QList<Upcoming> upcoming(const QList<BriefingSource> &sources, const QList<CalendarEvent> &fetched, Instant now,
                         int limit = shownUpcoming);

// Without access, a source that chose calendars cannot show them.
bool needsCalendarAccess(const QList<BriefingSource> &sources, bool authorized);

} // namespace Dashboard
