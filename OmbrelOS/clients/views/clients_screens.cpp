/*
 * Registers how the clients' section is built: the shell's table gets a function that creates the
 * view from the shared services and gives it the means to open an event editor.
 */
#include "clients/views/clients_screens.h"

#include "dashboard/sections.h"
#include "shared/views/event_editor.h"
#include "clients/views/clients_view.h"

void ClientsViews::registerScreens(ScreenEntries &registry)
{
    registry.setSection({SectionId::clients, [](const Services &s, QWidget *parent) -> QWidget * {
                             auto *view = new ClientsView(s.store, s.calendar, s.clock, parent);
                             // `s` is captured by copy because the view keeps this factory after
                             // the builder returns.
                             view->setEventEditorFactory(
                                 [s](Store &, CalendarBridge &, const CalendarItem &item, const QUuid &space, QWidget *p) {
                                     return EventEditor::make(s, item, space, p);
                                 });
                             return view;
                         }});
}
