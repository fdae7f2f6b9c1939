/*
 * Registers the builders of the people sheet and the agents section, each of which makes its
 * widget from the services and parent passed when it is called.
 */
#include "agents/views/agents_screens.h"

#include "dashboard/sections.h"
#include "agents/views/agents_view.h"
#include "shared/views/people_view.h"

#include <QPointer>
#include <memory>

void AgentsViews::registerScreens(ScreenEntries &registry)
{
    registry.addSheet({peopleSheet, QStringLiteral("Pessoas e agentes"), QString(), AfterSheet::resetOffice,
                       [](const Services &s, const SheetContext &c) -> QDialog * { return new PeopleView(s.store, c.parent); }});
    registry.setSection({SectionId::agents, [](const Services &s, QWidget *parent) -> QWidget * {
                             // "Configurar IA" opens the chat sheet of the command centre that
                             // holds the section when pressed (it may be placed after creation).
                             auto self = std::make_shared<QPointer<QWidget>>();
                             // The callback is needed before the section exists, so it captures a
                             // shared holder that is filled afterwards. The holder turns null if
                             // the section is destroyed.
                             QWidget *section = AgentsViews::section(s, [self] {
                                 if (SectionHost *host = SectionHost::enclosing(*self ? (*self)->parentWidget() : nullptr))
                                     host->openChatSheet();
                             }, parent);
                             *self = section;
                             return section;
                         }});
}
