#pragma once
// The briefing's card "Próximos compromissos": the next five agenda items
// of the coming 14 days across the shown sources, the request for calendar
// access when a source chose calendars the program may not read, and rows
// that open the matching editor (or, for another space's appointment, that
// space).
#include "ui/services.h"
#include "world/workspace.h"

class DashboardView;
class QWidget;

namespace UpcomingCard {
// `frame` may be null: the rows and the access button then do nothing.
QWidget *make(const Services &services, DashboardView *frame, const QList<BriefingSource> &sources, QWidget *parent);
} // namespace UpcomingCard
