#include "clients/views/clients_view.h"

#include "calendar/services/bridge.h"
#include "clients/dossier.h"
#include "clients/routine.h"
#include "clients/views/brief_text.h"
#include "clients/views/client_editor.h"
#include "core/date_text.h"
#include "core/hashing.h"
#include "core/identity.h"
#include "core/text.h"
#include "shared/views/workspace_editor.h"
#include "finance/money.h"
#include "records/clients.h"
#include "records/reference.h"
#include "records/saving.h"
#include "ui/saving.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/date_field.h"
#include "ui/expander.h"
#include "ui/kit.h"
#include "ui/lazy_rows.h"
#include "ui/lines_label.h"
#include "ui/panel.h"
#include "ui/priority_badge.h"
#include "ui/two_line_row.h"
#include "world/store.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <QShowEvent>
#include <QtMath>

namespace {

// The room between the widgets of a row button's face.
constexpr int kFaceSpacing = 10;

// Lays `widgets` out inside a row button, which then takes their size.
void fillRow(QPushButton *b, const QList<QWidget *> &widgets, bool stretch, int verticalPadding = 0)
{
    auto *row = new QHBoxLayout(b);
    row->setContentsMargins(0, verticalPadding, 0, verticalPadding);
    row->setSpacing(kFaceSpacing);
    for (QWidget *w : widgets) {
        row->addWidget(w);
        if (stretch && w == widgets.first() && widgets.size() > 1)
            row->addStretch();
    }
    if (!stretch)
        row->addStretch();
    b->setMinimumHeight(row->sizeHint().height());
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// An open task of a dossier, as its row shows it.
struct TaskRow {
    QUuid id;
    QString title;
    WorkPriority priority = WorkPriority::normal;
    bool operator==(const TaskRow &) const = default;
    friend size_t qHash(const TaskRow &r, size_t seed) { return Hashing::parts(seed, r.id, r.title, int(r.priority)); }
};

// Room above and below a dossier's task.
constexpr int kTaskPadding = 4;

// A dossier's task as its row shows it: its title, and its priority at the end.
int taskRowHeight(const TaskRow &t, const Kit::Ruler &ruler)
{
    const int badge = PriorityBadge::pillSize(t.priority).height();
    return ruler.faceRow(2 * kTaskPadding + std::max(ruler.line(t.title, Kit::TextStyle::body).height(), badge));
}

// A client's card: its margins and the room between its parts; the lines of
// the brief a closed card shows.
constexpr int kCardMargin = 18;
constexpr int kCardSpacing = 12;
constexpr int kBriefLines = 2;
constexpr int kBadge = 54;

QString archiveText(bool archived) { return archived ? QStringLiteral("Repor") : QStringLiteral("Arquivar"); }

} // namespace

// Everything a client's card shows: a closed card whose value is unchanged
// is kept; the open one, whose dossier reads the whole world, is made again
// at each rebuild.
struct ClientsView::Card {
    QUuid id;
    QString name;
    QString brief;
    std::optional<QString> symbol;
    std::optional<QString> color;
    QImage logo; // decoded once per picture: compared as the same image
    bool archived = false;
    bool expanded = false;
    quint64 generation = 0;
    bool operator==(const Card &) const = default;
    friend size_t qHash(const Card &c, size_t seed)
    {
        return Hashing::parts(seed, c.id, c.name, c.brief, c.symbol.value_or(QString()), c.color.value_or(QString()),
                              c.logo.cacheKey(), c.archived, c.expanded, c.generation);
    }
};

ClientsView::ClientsView(Store &store, CalendarBridge &calendar, const Clock &clock, QWidget *parent)
    : QWidget(parent), m_store(store), m_calendar(calendar), m_clock(clock), m_month(clock.now())
{
    setObjectName(QStringLiteral("clientsView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(0);
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("clientsBody"));
    auto *stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(18);

    // The switch and the button go under the title where the section lacks
    // the width for the one line.
    auto *header = new Kit::TwoLineRow(body);
    header->setObjectName(QStringLiteral("clientsHeader"));
    QLabel *title = Kit::plainLabel(QStringLiteral("Dossiês deste espaço"), Kit::TextStyle::boldTitle2, body);
    title->setObjectName(QStringLiteral("clientsTitle"));
    header->first()->addWidget(title);
    header->second()->addStretch();
    auto *toggle = new Kit::Switch(QStringLiteral("Arquivo"), QStringLiteral("clientsArchive"), body);
    toggle->bind([this] { return m_archived; }, [this](bool on) { setArchived(on); });
    header->second()->addWidget(toggle);
    QPushButton *add = Kit::button(QStringLiteral("Novo cliente / entidade"), QStringLiteral("newClient"), body);
    connect(add, &QPushButton::clicked, this, &ClientsView::newClient);
    header->second()->addWidget(add);
    stack->addWidget(header);

    m_hint = Kit::secondaryLabel(QStringLiteral("Cria um cliente, fornecedor ou entidade e associa os projetos ao seu dossiê."),
                                 Kit::TextStyle::body, body);
    m_hint->setObjectName(QStringLiteral("clientsHint"));
    m_hint->setWordWrap(true);
    stack->addWidget(m_hint);

    m_cards = new Kit::LazyRows(
        QStringLiteral("clientCards"), 18, 120, [this](qsizetype i) { return cardOf(m_clients.at(i)); },
        [this](const Card &client, QWidget *parent) { return card(client, parent); }, &ClientsView::cardHeight, body);
    stack->addWidget(m_cards);
    column->addWidget(body);
    connect(&m_store, &Store::worldChanged, this, &ClientsView::scheduleRebuild);
    connect(&m_calendar, &CalendarBridge::changed, this, &ClientsView::scheduleRebuild);
    rebuild();
}

ClientEditor *ClientsView::clientEditor() const { return m_editorSheet; }
WorkspaceEditor *ClientsView::recordEditor() const { return m_recordSheet; }
QDialog *ClientsView::eventSheet() const { return m_eventSheet; }

void ClientsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        refreshCalendar();
}

void ClientsView::refreshCalendar()
{
    // What the refresh changes comes back through the bridge's `changed`,
    // which rebuilds; a refresh that changes nothing rebuilds nothing.
    m_calendar.refresh(m_store.world().workspace().calendarIDs.value_or(QList<QString>()), m_clock.now());
}

void ClientsView::setArchived(bool on)
{
    if (on == m_archived)
        return;
    m_archived = on;
    scheduleRebuild();
}

// ---- Actions ---------------------------------------------------------------

void ClientsView::toggle(const QUuid &clientID)
{
    if (m_selected == clientID)
        m_selected.reset();
    else
        m_selected = clientID;
    scheduleRebuild();
}

void ClientsView::newClient()
{
    WorkClient blank{QString()};
    edit(blank);
}

void ClientsView::edit(const WorkClient &client)
{
    if (m_editorSheet)
        return; // the open editor is modal
    m_editor = client;
    auto *sheet = new ClientEditor(m_store, client, m_store.world().activeSpaceID, this);
    m_editorSheet = sheet;
    Kit::openSheet(sheet, [self = QPointer<ClientsView>(this)] {
        if (self)
            self->m_editor.reset();
    });
}

void ClientsView::archive(const WorkClient &client)
{
    WorkClient copy = client;
    copy.archived = !copy.archived;
    const std::optional<QUuid> space = m_store.world().activeSpaceID;
    if (!space)
        return;
    m_store.commit([&](World &w) { Saving::saveClient(w, copy, *space); });
}

void ClientsView::openRecord(const WorkspaceRecord &record)
{
    if (m_recordSheet)
        return;
    m_record = record;
    m_recordSheet = WorkspaceEditor::present(m_store, record, m_store.world().activeSpaceID, this,
                                             [self = QPointer<ClientsView>(this)] {
                                                 if (self)
                                                     self->m_record.reset();
                                             });
}

void ClientsView::openExternal(const CalendarItem &item)
{
    if (m_eventSheet)
        return;
    const std::optional<QUuid> space = m_store.world().activeSpaceID;
    // Without a space there is nothing the sheet could show, and an empty
    // modal sheet could not be closed: the request is dropped.
    if (!space)
        return;
    QDialog *sheet = m_eventEditor ? m_eventEditor(m_store, m_calendar, item, *space, this) : nullptr;
    if (!sheet) {
        // The occurrence in brief, read-only.
        sheet = new QDialog(this);
        sheet->setObjectName(QStringLiteral("externalEventSheet"));
        sheet->setWindowTitle(item.title);
        QVBoxLayout *stack = Kit::sheetStack(sheet, 380, 10, 22);
        stack->addWidget(Kit::plainLabel(item.title, Kit::TextStyle::title2, sheet));
        stack->addWidget(Kit::secondaryLabel(item.source, Kit::TextStyle::caption, sheet));
        stack->addWidget(Kit::plainLabel(Text::abbreviatedDateTime(item.start) + QStringLiteral(" – ") + Text::abbreviatedDateTime(item.end), Kit::TextStyle::body, sheet));
        QPushButton *close = Kit::button(QStringLiteral("Fechar"), QStringLiteral("closeButton"), sheet);
        close->setAutoDefault(true);
        QObject::connect(close, &QPushButton::clicked, sheet, &QDialog::reject);
        stack->addWidget(close, 0, Qt::AlignRight);
    }
    m_externalEvent = item;
    m_eventSheet = sheet;
    Kit::openSheet(sheet, [self = QPointer<ClientsView>(this)] {
        if (self)
            self->m_externalEvent.reset();
    });
}

void ClientsView::generate(const WorkClient &client, bool keep)
{
    const std::optional<QUuid> space = m_store.world().activeSpaceID;
    if (!space)
        return;
    m_store.commit([&](World &w) { ClientRoutine::generate(w, *space, client.id, m_month, m_agent, keep); });
}

// ---- Building --------------------------------------------------------------

// Clicks come from widgets of the body: rebuild after they return.
void ClientsView::scheduleRebuild() { m_soon.request(); }

void ClientsView::rebuild()
{
    ++m_generation;
    const QList<WorkClient> all = Clients::customerList(m_store.world().workspace());
    m_hint->setVisible(all.isEmpty());
    // Where every client is listed the list is the stored one itself,
    // shared rather than copied record by record.
    if (std::all_of(all.cbegin(), all.cend(), [this](const WorkClient &c) { return c.archived == m_archived; })) {
        m_clients = all;
    } else {
        m_clients.clear();
        for (const WorkClient &c : all)
            if (c.archived == m_archived)
                m_clients.append(c);
    }
    m_cards->setRecords(m_clients);
}

ClientsView::Card ClientsView::cardOf(const WorkClient &client)
{
    const bool expanded = m_selected == client.id;
    return {client.id,
            client.name,
            client.brief,
            client.symbol,
            client.color,
            m_logos.logo(client),
            m_archived,
            expanded,
            expanded ? m_generation : 0};
}

int ClientsView::cardHeight(const Card &client, const Kit::Ruler &ruler)
{
    const QSize edit = ruler.button(QStringLiteral("Editar"));
    const QSize archive = ruler.button(archiveText(client.archived));
    const QMargins margins(kCardMargin, kCardMargin, kCardMargin, kCardMargin);
    // The name wraps beside the badge; the row is never shorter than the
    // name as it asked to be before it was given its width.
    const int open = ruler.rest(margins, Kit::Ruler::spacing(), {edit.width(), archive.width()});
    const QFontMetrics &headline = ruler.metrics(Kit::TextStyle::headline);
    const int name = ruler.wrapped(client.name, headline, open - kBadge - kFaceSpacing);
    const int face = std::max({kBadge, name, ruler.wrappedHint(client.name, headline).height()});
    const int top = std::max({face, edit.height(), archive.height()});
    // The brief, in lines of the body's spacing; the open card's dossier
    // under it is counted once the card is made.
    const QFont body = Kit::font(Kit::TextStyle::body);
    const qsizetype lines = Kit::wrapLines(client.brief, body, std::max(ruler.width() - 2 * kCardMargin, 1),
                                           client.expanded ? 0 : kBriefLines, Kit::LineBreaks::kept)
                                .size();
    const int brief = qCeil(double(lines) * QFontMetricsF(body).lineSpacing());
    return 2 * kCardMargin + top + kCardSpacing + brief;
}

QWidget *ClientsView::card(const Card &client, QWidget *parent)
{
    const QString id = uuidText(client.id);
    const bool expanded = client.expanded;
    // White at 4 % on the window, as every card of the command centre.
    auto *box = new Kit::Panel(parent, 14);
    box->setObjectName(QStringLiteral("clientCard-") + id);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(kCardMargin, kCardMargin, kCardMargin, kCardMargin);
    column->setSpacing(kCardSpacing);

    auto *row = new QHBoxLayout;
    QPushButton *open = Kit::RowButton::withFace(QStringLiteral("clientOpen-") + id, client.name, box);
    // Heard as what opens the dossier, and whether it is open: the card is
    // made anew as it opens or closes, with the keyboard back on its name.
    Kit::expander(open, expanded);
    QLabel *name = Kit::plainLabel(client.name, Kit::TextStyle::headline);
    name->setObjectName(QStringLiteral("clientName-") + id);
    // A long name wraps beside the badge, so the buttons stay in the card.
    name->setWordWrap(true);
    fillRow(open, {new ClientBadge(client.symbol, client.color, client.logo), name}, false);
    static_cast<QBoxLayout *>(open->layout())->setStretchFactor(name, 1);
    open->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    const QUuid clientID = client.id;
    connect(open, &QPushButton::clicked, this, [this, clientID] { toggle(clientID); });
    row->addWidget(open, 1);
    QPushButton *editButton = Kit::button(QStringLiteral("Editar"), QStringLiteral("clientEdit-") + id, box);
    editButton->setAccessibleDescription(client.name);
    connect(editButton, &QPushButton::clicked, this, [this, clientID] {
        if (const WorkClient *c = Clients::firstClient(m_store.world().workspace(), clientID))
            edit(*c);
    });
    row->addWidget(editButton);
    QPushButton *archiveButton = Kit::button(archiveText(client.archived), QStringLiteral("clientArchive-") + id, box);
    archiveButton->setAccessibleDescription(client.name);
    // A closed card outlives commits that leave its face alone: it acts on
    // the client as the list holds it now, never on the copy it was made of.
    connect(archiveButton, &QPushButton::clicked, this, [this, clientID] {
        if (const WorkClient *c = firstWithId(m_clients, clientID))
            archive(*c);
    });
    row->addWidget(archiveButton);
    column->addLayout(row);

    auto *brief = new BriefText(client.brief, expanded ? 0 : kBriefLines, box);
    brief->setObjectName(QStringLiteral("clientBrief-") + id);
    Kit::setTextStyle(brief, Kit::TextStyle::body);
    Kit::setTextColor(brief, Kit::Color::secondary);
    column->addWidget(brief);

    if (const WorkClient *whole = firstWithId(m_clients, clientID); expanded && whole)
        column->addWidget(details(*whole, box));
    return box;
}

QWidget *ClientsView::disclosure(const QString &objectName, const QString &title, QSet<QUuid> &open,
                                 const QUuid &client, const QList<QWidget *> &rows, QWidget *parent)
{
    auto *group = new QWidget(parent);
    auto *column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new Kit::Disclosure(title, objectName, group);
    header->keepIn(open, client);
    column->addWidget(header);
    auto *body = new QWidget(group);
    body->setObjectName(objectName + QStringLiteral("Body"));
    auto *list = new QVBoxLayout(body);
    list->setContentsMargins(18, 4, 0, 0);
    list->setSpacing(0);
    for (QWidget *r : rows) {
        r->setParent(body);
        list->addWidget(r);
    }
    header->fold(body);
    column->addWidget(body);
    return group;
}

QWidget *ClientsView::details(const WorkClient &client, QWidget *parent)
{
    const ClientDossier::Dossier d =
        ClientDossier::build(m_store.world().workspace(), m_calendar.items(), client, m_clock.now());

    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("clientDossier"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    dossierContact(column, box, d);
    dossierProjects(column, box, d);
    dossierTasks(column, box, client, d);
    dossierAgenda(column, box, client, d);
    dossierFinance(column, box, d);
    dossierRoutine(column, box, client, d);
    return box;
}

// How to reach the client, and its figures.
void ClientsView::dossierContact(QVBoxLayout *column, QWidget *box, const ClientDossier::Dossier &d)
{
    QLabel *contact = Kit::plainLabel(d.contactLine, Kit::TextStyle::body, box);
    contact->setObjectName(QStringLiteral("dossierContact"));
    contact->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(contact);
    QLabel *figures = Kit::plainLabel(d.figures, Kit::TextStyle::callout, box);
    figures->setObjectName(QStringLiteral("dossierFigures"));
    figures->setWordWrap(true);
    column->addWidget(figures);
}

// Its projects, each with how many of its tasks are done.
void ClientsView::dossierProjects(QVBoxLayout *column, QWidget *box, const ClientDossier::Dossier &d)
{
    QLabel *projectsTitle = Kit::plainLabel(QStringLiteral("Projetos · ") + QString::number(d.projects.size()),
                                            Kit::TextStyle::headline, box);
    projectsTitle->setObjectName(QStringLiteral("dossierProjects"));
    column->addWidget(projectsTitle);
    for (const ClientDossier::ProjectRow &p : d.projects) {
        const QString label = p.project.title + QStringLiteral(" · ") + QString::number(p.done) + QLatin1Char('/') +
                              QString::number(p.total);
        QPushButton *b =
            Kit::RowButton::withFace(QStringLiteral("dossierProject-") + uuidText(p.project.id), label, box);
        QLabel *text = Kit::plainLabel(label);
        Kit::setTextColor(text, Kit::Color::blue);
        fillRow(b, {text}, false);
        const WorkProject project = p.project;
        connect(b, &QPushButton::clicked, this, [this, project] { openRecord(WorkspaceRecord(project)); });
        column->addWidget(b);
    }
}

// Its open tasks, folded away unless asked for.
void ClientsView::dossierTasks(QVBoxLayout *column, QWidget *box, const WorkClient &client, const ClientDossier::Dossier &d)
{
    // A client may have hundreds of open tasks: folded away, none is made;
    // open, those in view. The card is made again at each rebuild, so the
    // rows' copies of the tasks are never older than the world shown.
    const QList<WorkTask> tasks = d.tasks;
    auto *rows = new Kit::LazyRows(
        QStringLiteral("dossierTaskList"), 0, 30,
        [tasks](qsizetype i) { return TaskRow{tasks.at(i).id, tasks.at(i).title, tasks.at(i).priority}; },
        [this, tasks](const TaskRow &t, QWidget *parent) {
            QPushButton *b = Kit::RowButton::withFace(QStringLiteral("dossierTask-") + uuidText(t.id), t.title, parent);
            fillRow(b, {Kit::plainLabel(t.title), new PriorityBadge(t.priority)}, true, kTaskPadding);
            connect(b, &QPushButton::clicked, this, [this, tasks, id = t.id] {
                if (const WorkTask *task = firstWithId(tasks, id))
                    openRecord(WorkspaceRecord(*task));
            });
            return b;
        },
        taskRowHeight);
    rows->setRecords(tasks);
    column->addWidget(disclosure(QStringLiteral("dossierTasks"), QStringLiteral("Tarefas · ") + QString::number(d.tasks.size()),
                                 m_tasksOpen, client.id, {rows}, box));
}

// Its appointments of the coming 30 days, folded away unless asked for.
void ClientsView::dossierAgenda(QVBoxLayout *column, QWidget *box, const WorkClient &client, const ClientDossier::Dossier &d)
{
    QList<QWidget *> eventRows;
    for (qsizetype i = 0; i < d.agenda.size(); ++i) {
        const CalendarItem item = d.agenda.at(i);
        const QString label = item.title + QStringLiteral(" · ") + Text::abbreviatedDateTime(item.start);
        QPushButton *b = Kit::RowButton::withFace(QStringLiteral("dossierEvent-") + QString::number(i), label, nullptr);
        fillRow(b, {Kit::plainLabel(label)}, false, 4);
        connect(b, &QPushButton::clicked, this, [this, item] {
            if (item.local)
                openRecord(WorkspaceRecord(*item.local)); // a repeating one opens as the whole series
            else
                openExternal(item);
        });
        eventRows.append(b);
    }
    column->addWidget(disclosure(QStringLiteral("dossierAgenda"),
                                 QStringLiteral("Compromissos · próximos 30 dias · ") + QString::number(d.agenda.size()),
                                 m_agendaOpen, client.id, eventRows, box));
}

// The money of this year's entries tied to its projects.
void ClientsView::dossierFinance(QVBoxLayout *column, QWidget *box, const ClientDossier::Dossier &d)
{
    column->addWidget(Kit::plainLabel(QStringLiteral("Financeiro associado · ano atual"), Kit::TextStyle::headline, box));
    QLabel *money = Kit::plainLabel(QStringLiteral("Recebido: ") + Money::format(d.year.received) +
                                        QStringLiteral(" · A receber: ") + Money::format(d.year.receivable) +
                                        QStringLiteral(" · Por confirmar: ") + Money::format(d.year.unknown),
                                    Kit::TextStyle::callout, box);
    money->setObjectName(QStringLiteral("dossierFinance"));
    column->addWidget(money);
    column->addWidget(Kit::secondaryLabel(
        QStringLiteral("Associa movimentos aos projetos em Financeiro. Não inclui documentos sem associação."),
        Kit::TextStyle::caption, box));
}

// The monthly content routine: whether it runs, and making this month's plan.
void ClientsView::dossierRoutine(QVBoxLayout *column, QWidget *box, const WorkClient &client, const ClientDossier::Dossier &d)
{
    for (const MonthlyRoutine &r : d.routines) {
        auto *toggle = new Kit::Switch(QStringLiteral("Gerar planeamento ao abrir a app"),
                                       QStringLiteral("routineToggle-") + uuidText(r.id), box);
        const QUuid routineID = r.id;
        Kit::bindStored(
            toggle, m_store,
            [this, routineID] {
                for (const MonthlyRoutine &stored : m_store.world().workspace().routines.value_or(QList<MonthlyRoutine>{}))
                    if (stored.id == routineID)
                        return stored.enabled;
                return false;
            },
            [this, routineID](bool on) {
                return m_store.updateWorkspace([&](WorkspaceData &s) { ClientRoutine::setEnabled(s, routineID, on); });
            });
        column->addWidget(toggle, 0, Qt::AlignLeft);
    }
    column->addWidget(Kit::plainLabel(QStringLiteral("Rotina mensal de conteúdos"), Kit::TextStyle::headline, box));

    auto *pickers = new QHBoxLayout;
    pickers->setSpacing(10);
    auto *month = new Kit::DateField(QStringLiteral("Mês"), QStringLiteral("routineMonth"), box);
    month->setDate(Days::localDate(m_month));
    pickers->addWidget(month->rowLabel(QStringLiteral("Mês")), 0, Qt::AlignTop);
    connect(month, &Kit::DateField::dateChanged, this, [this](QDate day) { m_month = Days::startOfDay(day); });
    pickers->addWidget(month->withLine(), 0, Qt::AlignTop);
    pickers->addSpacing(12);
    auto *agent = Kit::name(new QComboBox(box), QStringLiteral("routineAgent"), QStringLiteral("Atribuir a"));
    pickers->addWidget(Kit::fieldLabel(QStringLiteral("Atribuir a"), agent, Kit::TextStyle::body, box));
    Kit::fillPicker(agent, ClientRoutine::agentOptions(m_store.world()), m_agent);
    connect(agent, &QComboBox::activated, this, [this, agent](int i) { m_agent = agent->itemData(i).toString(); });
    pickers->addWidget(agent);
    pickers->addStretch();
    column->addLayout(pickers);

    auto *buttons = new QHBoxLayout;
    QPushButton *create = Kit::button(QStringLiteral("Criar planeamento deste mês"), QStringLiteral("routineCreate"), box);
    QPushButton *activate = Kit::button(QStringLiteral("Ativar rotina mensal"), QStringLiteral("routineActivate"), box);
    create->setEnabled(!client.archived);
    activate->setEnabled(!client.archived);
    // A month typed that is no day keeps both back, its field saying why.
    connect(create, &QPushButton::clicked, this, [this, client, box] {
        if (Kit::DateField::checkAll(box))
            generate(client, false);
    });
    connect(activate, &QPushButton::clicked, this, [this, client, box] {
        if (Kit::DateField::checkAll(box))
            generate(client, true);
    });
    buttons->addWidget(create);
    buttons->addWidget(activate);
    buttons->addStretch();
    column->addLayout(buttons);
    QLabel *explain = Kit::secondaryLabel(
        QStringLiteral("Cria 7 etapas encadeadas. A rotina gera o mês atual ao abrir a app; não executa publicação nem "
                       "funciona com a app fechada. Repetir o mesmo mês não duplica o projeto."),
        Kit::TextStyle::caption, box);
    explain->setWordWrap(true);
    column->addWidget(explain);
}
