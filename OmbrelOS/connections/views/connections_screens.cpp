/*
 * Enters the connections hub and the orders panel into the screen table as factories that run when
 * a screen is wanted. The hub knows nothing of its surroundings: it gets three callbacks that find
 * the enclosing SectionHost at the time of the press and pass the request to it.
 */
#include "connections/views/connections_screens.h"

#include "dashboard/sections.h"
#include "connections/views/connections_view.h"
#include "connections/views/orders_view.h"

#include <QPointer>
#include <memory>

void ConnectionsViews::registerScreens(ScreenEntries &registry)
{
    registry.setSection({SectionId::connections, [](const Services &s, QWidget *parent) -> QWidget * {
                             // The callbacks are made before the hub exists, so they share this
                             // cell, which is filled once the hub is constructed. Being a
                             // QPointer, it reads null after the hub is destroyed, and host() then
                             // returns null.
                             auto self = std::make_shared<QPointer<QWidget>>();
                             // The command centre that holds the hub when a card is pressed.
                             const auto host = [self] { return *self ? SectionHost::enclosing(*self) : nullptr; };
                             QWidget *hub = new ConnectionsView(
                                 s,
                                 [host](const QString &setup, const QUuid &space, QWidget *p) -> QWidget * {
                                     QWidget *panel = nullptr;
                                     if (SectionHost *h = host())
                                         panel = h->setupPanel(setup, space, p);
                                     // With no host or no panel for this name, the sheet gets an
                                     // empty widget instead of null.
                                     return panel ? panel : new QWidget(p);
                                 },
                                 [host] {
                                     if (SectionHost *h = host())
                                         h->openCalendarSettings();
                                 },
                                 [host] {
                                     if (SectionHost *h = host())
                                         h->openChatSheet();
                                 },
                                 parent);
                             *self = hub;
                             return hub;
                         }});
    registry.addSetup({QStringLiteral("orders"), [](const Services &s, const QUuid &, QWidget *parent) -> QWidget * {
                           return new OrdersView(s, parent);
                       }});
}
