/*
 * Folding panel that makes a project with its tasks from a template saved in the active space. The
 * choice is kept as id texts in m_selected and m_client, not as row numbers, so refill() can
 * rebuild both pickers on each world change and still name the chosen entry. The picker and the
 * name field lead to refreshButton(), which decides whether the create button works. create()
 * tests the same again, finds the template in the present world and hands the change to the
 * store's commit.
 */
#include "dashboard/views/template_view.h"

#include "core/identity.h"
#include "records/clients.h"
#include "records/templates.h"
#include "ui/controls.h"
#include "ui/date_field.h"
#include "ui/kit.h"
#include "ui/text_size.h"
#include "world/store.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSet>

TemplateView::TemplateView(Store &store, QWidget *parent)
    : QWidget(parent), m_store(store), m_date(store.now().toDateTime())
{
    setObjectName(QStringLiteral("templatePanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_header = new Kit::Disclosure(QStringLiteral("Criar projeto a partir de um modelo"),
                                   QStringLiteral("templatePanelHeader"), this);
    Kit::setTextStyle(m_header, Kit::TextStyle::callout);
    column->addWidget(m_header, 0, Qt::AlignLeft);

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("templatePanelContent"));
    auto *rows = new QVBoxLayout(m_content);
    rows->setContentsMargins(18, 10, 0, 10);
    rows->setSpacing(12);
    auto *form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->setVerticalSpacing(12);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);

    m_templates = Kit::name(new QComboBox(m_content), QStringLiteral("templatePicker"), QStringLiteral("Modelo"));
    m_templates->setMinimumWidth(Kit::textScaled(280));
    form->addRow(QStringLiteral("Modelo"), m_templates);
    const QString name = QStringLiteral("Nome do novo projeto");
    m_title = Kit::name(new QLineEdit(m_content), QStringLiteral("templateProjectName"), name);
    m_title->setPlaceholderText(name);
    m_title->setMinimumWidth(Kit::textScaled(280));
    m_title->setMaximumWidth(Kit::textScaled(420));
    rows->addLayout(form);
    form->addRow(m_title);
    m_clients = Kit::name(new QComboBox(m_content), QStringLiteral("templateClient"), QStringLiteral("Cliente / entidade"));
    m_clients->setMinimumWidth(Kit::textScaled(280));
    form->addRow(QStringLiteral("Cliente / entidade"), m_clients);
    m_dateEdit = new Kit::DateField(QStringLiteral("Primeiro prazo"), QStringLiteral("templateFirstDeadline"), m_content);
    // Set before dateChanged is connected further down, so this first value does not pass through
    // the handler that writes m_date.
    m_dateEdit->setDate(m_date.date());
    form->addRow(QStringLiteral("Primeiro prazo"), m_dateEdit->withLine());

    m_create = Kit::button(QStringLiteral("Criar projeto e tarefas"), QStringLiteral("createFromTemplate"), m_content);
    rows->addWidget(m_create, 0, Qt::AlignLeft);
    QLabel *note = Kit::secondaryLabel(
        QStringLiteral("Os modelos pertencem a este espaço. Detalhes e comentários de projetos associados a clientes "
                       "não são copiados. Revê títulos e listas de verificação antes de usar o modelo."),
        Kit::TextStyle::caption, m_content);
    note->setWordWrap(true);
    rows->addWidget(note);
    column->addWidget(m_content);
    m_header->fold(m_content);

    // `activated` fires for a choice by the user, not when code fills the picker or moves its row,
    // so refill() cannot overwrite m_selected through this handler.
    connect(m_templates, &QComboBox::activated, this, [this](int i) {
        m_selected = m_templates->itemData(i).toString();
        refreshButton();
    });
    // The client is optional and plays no part in whether the button works, so refreshButton() is
    // not called here.
    connect(m_clients, &QComboBox::activated, this,
            [this](int i) { m_client = m_clients->itemData(i).toString(); });
    // textChanged also fires when code changes the text: the clear() at the end of create() comes
    // through here and disables the button.
    connect(m_title, &QLineEdit::textChanged, this, &TemplateView::refreshButton);
    // Only the day is picked; the time of day stays the panel's own.
    connect(m_dateEdit, &Kit::DateField::dateChanged, this,
            [this](const QDate &day) { m_date = QDateTime(day, m_date.time()); });
    connect(m_create, &QPushButton::clicked, this, &TemplateView::create);
    connect(&m_store, &Store::worldChanged, this, &TemplateView::refill);
    // The first fill is made by hand and comes last: it ends in refreshButton(), which needs
    // m_create and m_title to exist.
    refill();
}

// The header's checked state is the one record of open or closed; the panel keeps no flag beside
// it that could differ.
bool TemplateView::expanded() const { return m_header->isChecked(); }

void TemplateView::setExpanded(bool open) { m_header->setOpen(open); }

void TemplateView::refill()
{
    const WorkspaceData space = m_store.world().workspace();
    // The first row carries an empty value, the same as an m_selected that names no template, and
    // refreshButton() reads that as nothing chosen.
    QList<std::pair<QString, QString>> templates{{QStringLiteral("Escolhe um modelo"), QString()}};
    const QList<ProjectTemplate> saved = space.templates.value_or(QList<ProjectTemplate>());
    for (const ProjectTemplate &t : saved)
        templates.append({t.name, uuidText(t.id)});
    Kit::fillPicker(m_templates, templates, m_selected);
    QList<std::pair<QString, QString>> clients{{QStringLiteral("Sem associação"), QString()}};
    // The list gets a const name so that the loop walks it with const iterators and a shared QList
    // is not detached. Archived clients are not offered for a new project.
    for (const QList<WorkClient> walked = Clients::customerList(space); const WorkClient &c : walked)
        if (!c.archived)
            clients.append({c.name, uuidText(c.id)});
    Kit::fillPicker(m_clients, clients, m_client);
    refreshButton();
}

void TemplateView::refreshButton()
{
    // A name of blanks counts as none: "   " trims to an empty text and the button stays disabled.
    m_create->setEnabled(!m_selected.isEmpty() && !m_title->text().trimmed().isEmpty());
}

void TemplateView::create()
{
    // The button's own conditions are tested again, with the date fields' check added; the button
    // does not follow the date fields.
    if (m_selected.isEmpty() || m_title->text().trimmed().isEmpty() || !Kit::DateField::checkAll(m_content))
        return;
    const World &world = m_store.world();
    const QList<ProjectTemplate> templates = world.workspace().templates.value_or(QList<ProjectTemplate>());
    // The template is looked up by id text in the world as it is now: it may have gone since it
    // was picked, and then nothing is made.
    const auto chosen = std::find_if(templates.cbegin(), templates.cend(),
                                     [&](const ProjectTemplate &t) { return uuidText(t.id) == m_selected; });
    if (chosen == templates.cend() || !world.activeSpaceID)
        return;
    const ProjectTemplate templ = *chosen;
    const QUuid space = *world.activeSpaceID;
    // Ids of the agents that are not suspended, handed to the template code along with the space.
    QSet<QUuid> active;
    for (const Bot &b : world.bots)
        if (!b.isSuspended())
            active.insert(b.id);
    const QString title = m_title->text();
    const std::optional<QUuid> client = parseUuid(m_client);
    // A panel made at 14:30 with 5 December picked starts the project on 5 December at 14:30.
    const Instant start = Instant::fromDateTime(m_date);
    // What the change needs was copied into locals above, so the lambda reads nothing through
    // `world` while the store is being changed.
    m_store.commit([&](World &w) {
        w.editWorkspace(space, [&](WorkspaceData &d) {
            Templates::instantiate(d, templ, title, client, start, space, active);
        });
    });
    // Reached once commit has returned. With the name empty the button is disabled, so a second
    // click does not make the same project twice; the chosen template, client and date are left
    // alone here.
    m_title->clear();
}
