/*
 * Supplies the fixed source labels and the overlap test for agenda items.
 */
#include "calendar/calendar_item.h"

QString CalendarItem::workBlockSource() { return QStringLiteral("Bloco de trabalho"); }
QString CalendarItem::localSource() { return QStringLiteral("Agenda local"); }

namespace CalendarLogic {
// An item without length strictly inside another still overlaps it.
bool overlaps(const CalendarItem &a, const CalendarItem &b) { return a.start < b.end && b.start < a.end; }
} // namespace CalendarLogic

CalendarItem::CalendarItem() = default;
RECORD_MEMBERS_IMPL(CalendarItem)
