#include "calendar/calendar_item.h"

QString CalendarItem::workBlockSource() { return QStringLiteral("Bloco de trabalho"); }
QString CalendarItem::localSource() { return QStringLiteral("Agenda local"); }

namespace CalendarLogic {
bool overlaps(const CalendarItem &a, const CalendarItem &b) { return a.start < b.end && b.start < a.end; }
} // namespace CalendarLogic

CalendarItem::CalendarItem() = default;
CalendarItem::CalendarItem(const CalendarItem &) = default;
CalendarItem::CalendarItem(CalendarItem &&) noexcept = default;
CalendarItem &CalendarItem::operator=(const CalendarItem &) = default;
CalendarItem &CalendarItem::operator=(CalendarItem &&) noexcept = default;
CalendarItem::~CalendarItem() = default;
