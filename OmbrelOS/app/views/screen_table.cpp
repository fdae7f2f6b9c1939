#include "app/views/screen_table.h"

#include "agents/views/agents_view.h"
#include "app/views/campus_view.h"
#include "architect/views/architect_chat_sheet.h"
#include "architect/views/architect_editor_sheet.h"
#include "calendar/views/calendar_view.h"
#include "dashboard/views/dashboard_sections.h"
#include "dashboard/views/dashboard_view.h"
#include "finance/views/finance_view.h"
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

SheetEntry placeholder(const QString &id, const QString &objectName, const QString &title, AfterSheet after)
{
    return {id, title, QString(), after, [objectName, title](const Services &, const SheetContext &c) {
                return placeholderSheet(c.parent, objectName, title);
            }};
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
    registry.addSheet(placeholder(people, QStringLiteral("peopleSheet"), QStringLiteral("Pessoas e agentes"),
                                  AfterSheet::resetOffice));
    registry.addSheet({chat, QStringLiteral("Conversar"), QString(), AfterSheet::nothing,
                       [](const Services &s, const SheetContext &c) -> QDialog * {
                           // Without the network and the keyring there is nobody to talk to.
                           if (!s.http || !s.secrets)
                               return placeholderSheet(c.parent, QStringLiteral("chatSheet"), QStringLiteral("Conversar"));
                           return new ArchitectChatSheet(s.store, *s.http, *s.secrets, c.parent);
                       }});
    registry.addSheet(placeholder(team, QStringLiteral("teamSheet"), QStringLiteral("Equipa e postos"),
                                  AfterSheet::resetOffice));
    registry.addSheet({person, QString(), QString(), AfterSheet::clearSelection,
                       [](const Services &, const SheetContext &c) {
                           return placeholderSheet(c.parent, QStringLiteral("personSheet"), c.selected);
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
                             return new CalendarView(s.store, s.calendar, s.clock, false, parent);
                         }});
    registry.setSection({QStringLiteral("Biblioteca"), QStringLiteral("books.vertical"),
                         [](const Services &s, QWidget *parent) -> QWidget * { return new LibraryView(s, parent); }});
    registry.setSection({QStringLiteral("Pesquisa"), QStringLiteral("magnifyingglass"),
                         [](const Services &s, QWidget *parent) -> QWidget * { return new SearchView(s.store, parent); }});
}
