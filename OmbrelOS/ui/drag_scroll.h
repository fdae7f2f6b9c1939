#pragma once
// A scroll area that scrolls while a drag hovers near its top or bottom
// edge, faster the nearer, so that a drop target out of sight comes into
// reach (a day of the agenda far above the task dragged from its list).
// Nothing else about the drag changes: the area itself takes no drop.
class QScrollArea;

namespace Kit {
void scrollWhileDragging(QScrollArea *area);
} // namespace Kit
