#include "calendar/views/calendar_screens.h"

#include "dashboard/sections.h"
#include "calendar/views/calendar_view.h"
#include "calendar/views/reminder_settings.h"

void CalendarViews::registerScreens(ScreenEntries &registry)
{
    registry.setSection({SectionId::agenda, [](const Services &s, QWidget *parent) -> QWidget * {
                             // Opened by a request for calendar access or from the connections
                             // hub's calendar card: with its settings shown.
                             const SectionHost *host = SectionHost::enclosing(parent);
                             return new CalendarView(s.store, s.calendar, s.clock, host && host->calendarSetup(), parent);
                         }});
    registry.addSetup({QStringLiteral("reminders"), [](const Services &s, const QUuid &, QWidget *parent) -> QWidget * {
                           return new ReminderSettings(s, parent);
                       }});
}
