/*
 * Fills the shell's table of screens: the sections first, then the shell's own sheets, then those
 * of the subsystems. A sheet entry joins an id, a title, a symbol and what to do after the sheet
 * with a factory, which makes the dialog when it is called. The factories capture nothing at
 * registration; the store, the parent and the selection reach them through Services and
 * SheetContext.
 */
#include "app/views/screen_table.h"

#include "agents/views/agents_screens.h"
#include "app/views/campus_view.h"
#include "app/views/content_view.h"
#include "app/views/person_panel.h"
#include "app/views/station_panel.h"
#include "architect/views/architect_screens.h"
#include "calendar/views/calendar_screens.h"
#include "clients/views/clients_screens.h"
#include "connections/views/connections_screens.h"
#include "dashboard/views/dashboard_sections.h"
#include "finance/views/finance_screens.h"
#include "library/views/library_screens.h"
#include "mail/views/mail_screens.h"
#include "moloni/views/moloni_screens.h"
#include "shopify/views/shopify_screens.h"
#include "tables/views/tables_screens.h"

#include <QDialog>
#include <QPointer>

namespace {

// The shell's own sheets: the campus, the team and stations panel and the
// panel of a character of the office.
void registerShell(ScreenEntries &registry)
{
    // The object name is set here from outside; the team and person panels set theirs in their own
    // constructors.
    registry.addSheet({ScreenTable::campus, QStringLiteral("Campus"), QStringLiteral("building.2.crop.circle"),
                       AfterSheet::backToToday, [](const Services &s, const SheetContext &c) -> QDialog * {
                           auto *view = new CampusView(s.store, c.parent);
                           view->setObjectName(QStringLiteral("campusSheet"));
                           return view;
                       }});
    registry.addSheet({ScreenTable::team, QStringLiteral("Equipa e postos"), QStringLiteral("person.2"), AfterSheet::resetOffice,
                       [](const Services &s, const SheetContext &c) -> QDialog * {
                           // The cast gives null when the parent is not a ContentView, and the
                           // QPointer turns null when the window is destroyed, so one test covers
                           // both at the time of the click. Without a window the team sheet still
                           // opens, and its button to the people editor just closes it.
                           QPointer<ContentView> shell = qobject_cast<ContentView *>(c.parent);
                           return new StationPanel(s.store, [shell](const QString &sheet) {
                               if (shell)
                                   shell->presentLater(sheet);
                           }, c.parent);
                       }});
    // Title and symbol are empty because this sheet has no fixed name: the panel takes its window
    // title from the selected character.
    registry.addSheet({ScreenTable::person, QString(), QString(), AfterSheet::clearSelection,
                       [](const Services &s, const SheetContext &c) -> QDialog * {
                           // The panel walks the main window's residents; without that
                           // window there is nobody to show.
                           QPointer<ContentView> shell = qobject_cast<ContentView *>(c.parent);
                           // This has to come before shell->life() below, which would otherwise go
                           // through a null pointer.
                           if (!shell)
                               return placeholderSheet(c.parent, QStringLiteral("personSheet"), c.selected);
                           PersonPanel::Actions actions{[shell](const QString &sheet) {
                                                            // Tested again although the shell was there when the
                                                            // panel was made: the actions run later, when a
                                                            // button is pressed.
                                                            if (shell)
                                                                shell->presentLater(sheet);
                                                        },
                                                        [shell](SectionId section) {
                                                            if (shell)
                                                                shell->openSection(section);
                                                        }};
                           return new PersonPanel(s.store, shell->life(), c.selected, actions, c.parent);
                       }});
}

} // namespace

void ScreenTable::registerAll(ScreenEntries &registry)
{
    // The command centre's sections first, in sidebar order: the subsystems
    // then fill the sections that are theirs.
    DashboardSections::registerAll(registry);
    registerShell(registry);
    // A subsystem's screens come into the table through its call here, so a new subsystem needs a
    // line of its own.
    AgentsViews::registerScreens(registry);
    ArchitectViews::registerScreens(registry);
    CalendarViews::registerScreens(registry);
    ClientsViews::registerScreens(registry);
    ConnectionsViews::registerScreens(registry);
    FinanceViews::registerScreens(registry);
    LibraryViews::registerScreens(registry);
    MailViews::registerScreens(registry);
    MoloniViews::registerScreens(registry);
    ShopifyViews::registerScreens(registry);
    TablesViews::registerScreens(registry);
}
