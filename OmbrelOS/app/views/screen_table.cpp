#include "app/views/screen_table.h"

#include "agents/views/agents_view.h"
#include "agents/views/people_view.h"
#include "app/views/campus_view.h"
#include "app/views/content_view.h"
#include "app/views/person_panel.h"
#include "app/views/station_panel.h"
#include "architect/views/architect_chat_sheet.h"
#include "architect/views/architect_editor_sheet.h"
#include "calendar/views/calendar_view.h"
#include "calendar/views/event_editor.h"
#include "calendar/views/reminder_settings.h"
#include "connections/views/connections_view.h"
#include "connections/views/orders_view.h"
#include "connections/views/shopify_view.h"
#include "clients/views/clients_view.h"
#include "dashboard/views/dashboard_sections.h"
#include "dashboard/views/dashboard_view.h"
#include "dashboard/views/project_area.h"
#include "dashboard/views/team_overview_view.h"
#include "dashboard/views/approvals_area.h"
#include "dashboard/views/inbox_area.h"
#include "dashboard/views/task_area.h"
#include "finance/views/finance_view.h"
#include "moloni/views/moloni_view.h"
#include "mail/views/mail_view.h"
#include "library/views/documents_view.h"
#include "library/views/library_view.h"
#include "library/views/search_view.h"
#include "tables/views/tables_view.h"
#include "ui/kit.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

// A sheet whose screen is not part of the program yet: its name and a way
// out, so every header button already leads somewhere.
QDialog *placeholderSheet(QWidget *parent, const QString &objectName, const QString &title)
{
    auto *sheet = new QDialog(parent);
    sheet->setObjectName(objectName);
    QVBoxLayout *stack = Kit::sheetStack(sheet, 420, 16, 24);
    QLabel *heading = Kit::plainLabel(title, Kit::TextStyle::title2, sheet);
    stack->addWidget(heading);
    stack->addWidget(Kit::secondaryLabel(QStringLiteral("Em preparação."), Kit::TextStyle::body, sheet));
    auto *row = new QHBoxLayout;
    row->addStretch();
    QPushButton *close = Kit::button(QStringLiteral("Fechar"), QStringLiteral("closeButton"), sheet);
    // Nothing to confirm here: Return closes the sheet.
    close->setAutoDefault(true);
    QObject::connect(close, &QPushButton::clicked, sheet, &QDialog::reject);
    row->addWidget(close);
    stack->addLayout(row);
    return sheet;
}

} // namespace

void ScreenTable::registerAll(ScreenRegistry &registry)
{
    registry.addSheet({campus, QStringLiteral("Campus"), QStringLiteral("building.2.crop.circle"), AfterSheet::backToToday,
                       [](const Services &s, const SheetContext &c) -> QDialog * {
                           auto *view = new CampusView(s.store, c.parent);
                           view->setObjectName(QStringLiteral("campusSheet"));
                           return view;
                       }});
    registry.addSheet({editor, QStringLiteral("Construir"), QString(), AfterSheet::resetOffice,
                       [](const Services &s, const SheetContext &c) -> QDialog * {
                           return new ArchitectEditorSheet(s.store, c.parent);
                       }});
    registry.addSheet({people, QStringLiteral("Pessoas e agentes"), QString(), AfterSheet::resetOffice,
                       [](const Services &s, const SheetContext &c) -> QDialog * { return new PeopleView(s.store, c.parent); }});
    registry.addSheet({chat, QStringLiteral("Conversar"), QString(), AfterSheet::nothing,
                       [](const Services &s, const SheetContext &c) -> QDialog * {
                           // Without the network and the keyring there is nobody to talk to.
                           if (!s.http || !s.secrets)
                               return placeholderSheet(c.parent, QStringLiteral("chatSheet"), QStringLiteral("Conversar"));
                           return new ArchitectChatSheet(s.store, *s.http, *s.secrets, c.parent);
                       }});
    registry.addSheet({team, QStringLiteral("Equipa e postos"), QStringLiteral("person.2"), AfterSheet::resetOffice,
                       [](const Services &s, const SheetContext &c) -> QDialog * {
                           QPointer<ContentView> shell = qobject_cast<ContentView *>(c.parent);
                           return new StationPanel(s.store, [shell](const QString &sheet) {
                               if (shell)
                                   shell->presentLater(sheet);
                           }, c.parent);
                       }});
    registry.addSheet({person, QString(), QString(), AfterSheet::clearSelection,
                       [](const Services &s, const SheetContext &c) -> QDialog * {
                           // The panel walks the main window's residents; without that
                           // window there is nobody to show.
                           QPointer<ContentView> shell = qobject_cast<ContentView *>(c.parent);
                           if (!shell)
                               return placeholderSheet(c.parent, QStringLiteral("personSheet"), c.selected);
                           PersonPanel::Actions actions{[shell](const QString &sheet) {
                                                            if (shell)
                                                                shell->presentLater(sheet);
                                                        },
                                                        [shell](const QString &section) {
                                                            if (shell)
                                                                shell->openSection(section);
                                                        }};
                           return new PersonPanel(s.store, shell->life(), c.selected, actions, c.parent);
                       }});
    // The command centre's sections in their order, then the screens that fill them.
    DashboardSections::registerAll(registry);
    registry.setSection({QStringLiteral("Financeiro"), QStringLiteral("chart.bar"), FinanceViews::full});
    registry.setSection({QStringLiteral("Tabelas"), QStringLiteral("tablecells"),
                         [](const Services &s, QWidget *parent) -> QWidget * { return new TablesView(s.store, parent); }});
    registry.setSection({QStringLiteral("Agentes"), QStringLiteral("person.2.wave.2"),
                         [](const Services &s, QWidget *parent) -> QWidget * {
                             // "Configurar IA" opens the chat sheet of the command centre that
                             // holds the section when pressed (it may be placed after creation).
                             auto self = std::make_shared<QPointer<QWidget>>();
                             QWidget *section = AgentsViews::section(s, [self] {
                                 for (QWidget *w = *self ? (*self)->parentWidget() : nullptr; w; w = w->parentWidget())
                                     if (auto *centre = qobject_cast<DashboardView *>(w)) {
                                         if (centre->openChat())
                                             centre->openChat()();
                                         return;
                                     }
                             }, parent);
                             *self = section;
                             return section;
                         }});
    registry.setSection({QStringLiteral("Agenda"), QStringLiteral("calendar"), [](const Services &s, QWidget *parent) -> QWidget * {
                             // Opened by a request for calendar access or from the connections
                             // hub's calendar card: with its settings shown.
                             const DashboardView *centre = DashboardView::enclosing(parent);
                             return new CalendarView(s.store, s.calendar, s.clock, centre && centre->calendarSetup(), parent);
                         }});
    registry.setSection({QStringLiteral("Ligações"), QStringLiteral("link"), [](const Services &s, QWidget *parent) -> QWidget * {
                             auto self = std::make_shared<QPointer<QWidget>>();
                             // The command centre that holds the hub when a card is pressed.
                             const auto centre = [self] { return *self ? DashboardView::enclosing(*self) : nullptr; };
                             QWidget *hub = new ConnectionsView(
                                 s,
                                 [s](const QString &setup, const QUuid &space, QWidget *p) -> QWidget * {
                                     if (setup == QLatin1String("mail"))
                                         return new MailView(s, space, p);
                                     if (setup == QLatin1String("reminders"))
                                         return new ReminderSettings(s, p);
                                     if (setup == QLatin1String("orders"))
                                         return new OrdersView(s, p);
                                     if (setup == QLatin1String("shopify"))
                                         return new ShopifyView(s, space, p);
                                     if (setup == QLatin1String("moloni"))
                                         return new MoloniView(s, space, p);
                                     if (setup == QLatin1String("files"))
                                         return new DocumentsView(s, p);
                                     return new QWidget(p);
                                 },
                                 [centre] {
                                     if (DashboardView *c = centre())
                                         c->openCalendarSettings();
                                 },
                                 [centre] {
                                     if (DashboardView *c = centre(); c && c->openChat())
                                         c->openChat()();
                                 },
                                 parent);
                             *self = hub;
                             return hub;
                         }});
    registry.setSection({QStringLiteral("Projetos"), QStringLiteral("square.stack.3d.up"),
                         [](const Services &s, QWidget *parent) -> QWidget * { return new ProjectArea(s, parent); }});
    registry.setSection({QStringLiteral("Equipa"), QStringLiteral("person.2"),
                         [](const Services &s, QWidget *parent) -> QWidget * { return new TeamOverviewView(s.store, parent); }});
    registry.setSection({QStringLiteral("Tarefas"), QStringLiteral("checklist"), [](const Services &s, QWidget *parent)
                         -> QWidget * { return new TaskArea(s.store, s.clock, parent); }});
    registry.setSection({QStringLiteral("Aprovações"), QStringLiteral("checkmark.seal"), [](const Services &s, QWidget *parent)
                         -> QWidget * { return new ApprovalsArea(s.store, s.clock, parent); }});
    registry.setSection({QStringLiteral("Caixa de entrada"), QStringLiteral("tray"), [](const Services &s, QWidget *parent)
                         -> QWidget * { return new InboxArea(s.store, parent); }});
    registry.setSection({QStringLiteral("Clientes"), QStringLiteral("person.crop.square"),
                         [](const Services &s, QWidget *parent) -> QWidget * {
                             auto *view = new ClientsView(s.store, s.calendar, s.clock, parent);
                             view->setEventEditorFactory(
                                 [s](Store &, CalendarBridge &, const CalendarItem &item, const QUuid &space, QWidget *p) {
                                     return EventEditor::make(s, item, space, p);
                                 });
                             return view;
                         }});
    registry.setSection({QStringLiteral("Biblioteca"), QStringLiteral("books.vertical"),
                         [](const Services &s, QWidget *parent) -> QWidget * { return new LibraryView(s, parent); }});
    registry.setSection({QStringLiteral("Pesquisa"), QStringLiteral("magnifyingglass"),
                         [](const Services &s, QWidget *parent) -> QWidget * { return new SearchView(s.store, parent); }});
}
