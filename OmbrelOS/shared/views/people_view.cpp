/*
 * Shows a two-column dialog: a searchable list of core members and agents, and a scrolling form
 * for the one chosen. Selecting a row loads stored values over the draft members, discarding
 * unsaved edits to them, and the form works on that draft until save commits it to the store.
 * m_core decides the mode: set, a core member with only a look; empty, an agent or a new draft. A
 * change of the world requests a redraw through m_soon, and rebuildForm replaces the whole form
 * while keeping m_error and, for the same profile, the scroll position.
 */
#include "shared/views/people_view.h"

#include "agents/local_function.h"
#include "agents/team_editor.h"
#include "core/date_text.h"
#include "office/palette.h"
#include "shared/views/avatar_view.h"
#include "shared/views/figure_thumbnail.h"
#include "office/workstations.h"
#include "agents/agent_removal.h"
#include "core/text.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/focus.h"
#include "ui/kit.h"
#include "ui/text_size.h"
#include "ui/lines_label.h"
#include "world/store.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QMessageBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>

namespace {
const QString kReviewed = QStringLiteral("Perfil guardado.");

// A list row: a full-width row button holding its own content, the chosen
// one on a lime wash.
QPushButton *row(const QString &objectName, const QString &name, bool selected, QWidget *parent)
{
    auto *button = Kit::RowButton::withFace(objectName, name, parent);
    button->setMinimumHeight(Kit::textScaled(44));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (selected) {
        const Palette::Rgb c = Palette::color(QStringLiteral("Lima"));
        button->setFill(Kit::rgb({c.r, c.g, c.b}, 0.15), 6);
    }
    return button;
}

} // namespace

PeopleView::PeopleView(Store &store, QWidget *parent)
    : QDialog(parent), m_store(store), m_editing(TeamEditor::blankDraft(false)),
      m_permission(TeamEditor::defaultPermission())
{
    setObjectName(QStringLiteral("peopleSheet"));
    setWindowTitle(QStringLiteral("Pessoas e agentes"));
    setFixedSize(Kit::textScaled(880), Kit::textScaled(720));

    // Opening on the first agent, when the space has any.
    if (m_editing.name.isEmpty() && !m_store.world().bots.isEmpty()) {
        // m_editing takes a copy, so edits stay out of the world until saved. An agent without
        // permissions of its own keeps the default text set by the initializer.
        const Bot &first = m_store.world().bots.first();
        m_editing = first;
        m_appearance = TeamEditor::agentLook(first);
        if (first.permissions)
            m_permission = *first.permissions;
    }

    auto *split = new QHBoxLayout(this);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);

    auto *column = new QWidget(this);
    column->setFixedWidth(Kit::textScaled(240));
    auto *left = new QVBoxLayout(column);
    left->setContentsMargins(14, 18, 14, 14);
    left->setSpacing(10);
    left->addWidget(Kit::plainLabel(QStringLiteral("Pessoas e agentes"), Kit::TextStyle::boldTitle2));
    m_search = Kit::name(new QLineEdit(column), QStringLiteral("peopleSearch"), QStringLiteral("Pesquisar"));
    m_search->setPlaceholderText(QStringLiteral("Pesquisar"));
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Only the list is rebuilt, so searching leaves an unsaved form as it is.
        m_query = text;
        rebuildList();
    });
    left->addWidget(m_search);
    QPushButton *newAgent = Kit::button(QStringLiteral("Novo agente"), QStringLiteral("peopleNewAgent"), column);
    connect(newAgent, &QPushButton::clicked, this, &PeopleView::startNewAgent);
    left->addWidget(newAgent);
    auto *listScroll = new QScrollArea(column);
    Kit::nameRegion(listScroll, QStringLiteral("Pessoas e agentes"));
    listScroll->setWidgetResizable(true);
    listScroll->setFrameShape(QFrame::NoFrame);
    listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listBox = new QWidget(listScroll);
    m_listStack = new QVBoxLayout(m_listBox);
    m_listStack->setContentsMargins(0, 0, 0, 0);
    m_listStack->setSpacing(2);
    m_listStack->setAlignment(Qt::AlignTop);
    listScroll->setWidget(m_listBox);
    Kit::tabThrough(listScroll);
    left->addWidget(listScroll, 1);
    QPushButton *close = Kit::button(QStringLiteral("Fechar"), QStringLiteral("peopleClose"), column);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    left->addWidget(close);
    split->addWidget(column);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    split->addWidget(divider);

    m_formScroll = new QScrollArea(this);
    m_formScroll->setObjectName(QStringLiteral("peopleForm"));
    Kit::nameRegion(m_formScroll, QString()); // named by the form's title
    m_formScroll->setWidgetResizable(true);
    m_formScroll->setFrameShape(QFrame::NoFrame);
    Kit::tabThrough(m_formScroll);
    split->addWidget(m_formScroll, 1);

    // A commit may come from inside a button of the form: redraw on the next turn.
    connect(&m_store, &Store::worldChanged, this, [this] { m_soon.request(); });
    rebuildList();
    rebuildForm();
}

// True once a bot with the draft's id is in the store. The form's title and several of its
// controls depend on it, so they change with the first save and not with typing.
bool PeopleView::existing() const
{
    for (const Bot &b : m_store.world().bots)
        if (b.id == m_editing.id)
            return true;
    return false;
}

// The name a workstation is looked up and added under. A stored agent's
// desk belongs to its stored name: an unsaved rename must not leave a desk
// under a name no agent carries.
QString PeopleView::personKey() const
{
    if (m_core)
        return *m_core;
    // Renaming Ana to Rita in the form still gives Ana until the save is stored; a draft with no
    // stored bot gives the typed name.
    for (const Bot &b : m_store.world().bots)
        if (b.id == m_editing.id)
            return b.name;
    return m_editing.name;
}

void PeopleView::selectCore(const QString &name)
{
    // m_editing is left as it is; personKey and save ask m_core first. The look is read from the
    // world again, which drops unsaved changes to it.
    m_core = name;
    m_appearance = Workstations::appearance(m_store.world(), name);
    m_error.clear();
    rebuildList();
    rebuildForm();
}

void PeopleView::selectAgent(const Bot &agent)
{
    // Clearing m_core puts the dialog in agent mode, and all three parts of the draft are replaced
    // together, so no look or limits of the former agent can be saved with this one.
    m_core.reset();
    m_error.clear();
    m_editing = agent;
    m_appearance = TeamEditor::agentLook(agent);
    m_permission = agent.permissions.value_or(TeamEditor::defaultPermission());
    rebuildList();
    rebuildForm();
}

void PeopleView::startNewAgent()
{
    m_core.reset();
    m_editing = TeamEditor::blankDraft(true);
    m_appearance = Appearance();
    m_permission = TeamEditor::defaultPermission();
    rebuildList();
    rebuildForm();
}

void PeopleView::chooseFunction(LocalFunction function)
{
    m_editing.localFunction = function;
    // A function with a role and department of its own overwrites what was typed in the draft;
    // otherwise both stay. The rebuild then shows the new texts and the settings of the function.
    if (const auto written = TeamEditor::roleAndDepartment(function)) {
        m_editing.role = written->first;
        m_editing.department = written->second;
    }
    rebuildForm();
}

// Carries success messages too. The text is kept in m_error because the label goes with each
// rebuild, and it is shown at once if a label exists.
void PeopleView::setError(const QString &text)
{
    m_error = text;
    if (m_message) {
        m_message->setText(text);
        m_message->setVisible(!text.isEmpty());
    }
}

void PeopleView::save(std::function<void()> then)
{
    // The outcome is said once the change is written: a write that fails
    // says why instead.
    const auto reviewed = [this, then = std::move(then)](std::function<void()> stored) {
        // A successful commit only means the world has changed; the answer about the write comes
        // here. The order inside counts: stored updates the draft, then the standard message is
        // set, then the caller's step runs and may replace that message, as runNow does.
        m_store.whenWritten(this, [this, then, stored = std::move(stored)](bool written) {
            if (!written) {
                setError(m_store.error().value_or(QStringLiteral("Erro ao guardar.")));
                return;
            }
            if (stored)
                stored();
            setError(kReviewed);
            if (then)
                then();
        });
    };
    if (m_core) {
        const QString name = *m_core;
        const Appearance look = m_appearance;
        if (m_store.commit([&](World &w) { TeamEditor::saveCore(w, name, look); }))
            reviewed({});
        return;
    }
    // Joins draft, look and limits into one agent. The name is checked against the world first, so
    // a refused one changes nothing.
    const Bot agent = TeamEditor::toStore(m_editing, m_appearance, m_permission);
    if (const auto refusal = TeamEditor::nameRefusal(m_store.world(), agent)) {
        setError(*refusal);
        return;
    }
    // Asked before the commit: once the agent is in the world, existing() would answer true even
    // for a new one.
    const bool existed = existing();
    const bool createStation = m_createStation;
    const Instant at = m_store.now();
    // The draft takes the agent as stored only after the write succeeded. A failed commit never
    // reaches whenWritten, so its error is reported here.
    if (m_store.commit([&](World &w) { TeamEditor::saveAgent(w, agent, existed, createStation, at); }))
        reviewed([this, agent] { m_editing = agent; });
    else
        setError(m_store.error().value_or(QStringLiteral("Erro ao guardar.")));
}

void PeopleView::addStation()
{
    const QString key = personKey();
    m_store.commit([&](World &w) { Workstations::addWorkstation(w, key); });
}

// Saving a stored agent already runs its function once, forced: running it
// again here would run it twice per press.
void PeopleView::runNow()
{
    save([this] { setError(QStringLiteral("Função executada. O resultado está no histórico abaixo.")); });
}

void PeopleView::askToSave()
{
    const QString name = m_core ? *m_core : m_editing.name;
    Kit::alert(this, QStringLiteral("Guardar o perfil de ") + name + QStringLiteral("?"), QString(),
               {{QStringLiteral("Cancelar"), Kit::AlertRole::cancel, QStringLiteral("peopleConfirmCancel")},
                {QStringLiteral("Aprovar e guardar"), Kit::AlertRole::normal, QStringLiteral("peopleConfirmSave")}},
               [this](int index) {
                   if (index == 1)
                       save();
               })
        ->setObjectName(QStringLiteral("peopleSaveConfirmation"));
}

void PeopleView::askToRemove()
{
    // Copied, so that the alert removes the agent it was opened for even if the selection changes
    // meanwhile.
    const QUuid id = m_editing.id;
    Kit::alert(this, QStringLiteral("Eliminar este agente?"),
               QStringLiteral("O perfil fica recuperável na Equipa. As tarefas passam para ti; o mobiliário e o "
                              "histórico são preservados."),
               {{QStringLiteral("Cancelar"), Kit::AlertRole::cancel, QStringLiteral("peopleRemoveCancel")},
                {QStringLiteral("Eliminar"), Kit::AlertRole::destructive, QStringLiteral("peopleRemoveConfirm")}},
               [this, id](int index) {
                   // Open until the removal is written.
                   if (index == 1 && m_store.commit([&](World &w) { Agents::removeAgent(w, id); }))
                       m_store.whenWritten(this, [this](bool written) {
                           if (written)
                               accept();
                       });
               })
        ->setObjectName(QStringLiteral("peopleRemoveAlert"));
}

void PeopleView::rebuildList()
{
    // Taking an item out of a layout leaves its widget alive in the parent, so widget and item are
    // deleted separately.
    while (QLayoutItem *item = m_listStack->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const TeamEditor::CoreCharacter &c : TeamEditor::coreCharacters()) {
        if (!TeamEditor::admits(c.name, m_query))
            continue;
        QPushButton *b = row(QStringLiteral("peopleCore:") + c.name, c.name, m_core && *m_core == c.name, m_listBox);
        auto *line = new QHBoxLayout(b);
        line->setContentsMargins(8, 4, 8, 4);
        line->addWidget(Kit::symbolLabel(c.symbol, 18, b));
        line->addWidget(Kit::plainLabel(c.name, Kit::TextStyle::body, b), 1);
        // A copy, because the loop variable is gone by the time the button is clicked. The agent
        // rows copy the whole Bot, so a click loads the agent as it was when the list was built.
        const QString picked = c.name;
        connect(b, &QPushButton::clicked, this, [this, picked] { selectCore(picked); });
        m_listStack->addWidget(b);
    }
    auto *divider = new QFrame(m_listBox);
    divider->setFrameShape(QFrame::HLine);
    m_listStack->addWidget(divider);
    for (const Bot &agent : m_store.world().bots) {
        if (!TeamEditor::admits(agent.name, m_query))
            continue;
        QPushButton *b = row(QStringLiteral("peopleAgent:") + agent.id.toString(QUuid::WithoutBraces), agent.name,
                             agent.id == m_editing.id, m_listBox);
        b->setMinimumHeight(Kit::textScaled(48));
        auto *line = new QHBoxLayout(b);
        line->setContentsMargins(6, 4, 6, 4);
        line->addWidget(new FigureThumbnail(TeamEditor::agentLook(agent), QSize(30, 40), b));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        // A long name ends in "…" within the list's width.
        texts->addWidget(new Kit::LinesLabel(agent.name, Kit::font(Kit::TextStyle::boldBody), 1, b));
        texts->addWidget(Kit::secondaryLabel(agent.isSuspended() ? QStringLiteral("Suspenso") : agent.department,
                                             Kit::TextStyle::caption, b));
        line->addLayout(texts, 1);
        const Bot picked = agent;
        connect(b, &QPushButton::clicked, this, [this, picked] { selectAgent(picked); });
        m_listStack->addWidget(b);
    }
}

void PeopleView::refreshSaveEnabled()
{
    if (!m_saveButton)
        return;
    // Only an agent needs texts: name, role and department must each hold something besides
    // spaces. A name of two blanks trims to nothing and disables the button. nameRefusal still has
    // its say on saving.
    const bool blank = !m_core && (m_editing.name.trimmed().isEmpty() || m_editing.role.trimmed().isEmpty()
                                   || m_editing.department.trimmed().isEmpty());
    m_saveButton->setEnabled(!blank);
}

void PeopleView::refreshStationBlock()
{
    if (!m_stationLine)
        return;
    const World &w = m_store.world();
    const bool has = w.workstations && w.workstations->contains(personKey());
    m_stationLine->setText(has ? QStringLiteral("Posto de trabalho atribuído") : QStringLiteral("Sem posto atribuído"));
    // A new draft gets no button, as no stored person carries the name yet; its desk comes with
    // the save, through the switch in the function block.
    if (m_addStation)
        m_addStation->setVisible(!has && (m_core || existing()));
}

void PeopleView::rebuildForm()
{
    // Keep the place the user was reading: a save redraws the form.
    const QString shown = m_core ? *m_core : m_editing.id.toString();
    // For the same profile the position is kept, for another it starts at the top: from 300, a
    // redraw returns to 300 and choosing a different row gives 0.
    const int scrolled = shown == m_shownProfile ? m_formScroll->verticalScrollBar()->value() : 0;
    m_shownProfile = shown;
    // takeWidget hands the old form over to this method, and deleteLater lets a signal still
    // running inside one of its controls finish first.
    QWidget *old = m_formScroll->takeWidget();
    if (old)
        old->deleteLater();
    // These point into the old form. They are cleared before the builders run, because the refresh
    // methods test them and must not write to the widgets being dropped.
    m_figure = nullptr;
    m_saveButton = nullptr;
    m_stationLine = nullptr;
    m_addStation = nullptr;
    m_message = nullptr;

    auto *form = new QWidget(m_formScroll);
    auto *stack = new QVBoxLayout(form);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(12);

    buildHeader(stack, form);
    if (m_core) {
        buildCoreCaption(stack);
    } else {
        buildIdentity(stack, form);
        buildFunction(stack, form);
        buildAIOptions(stack, form);
    }
    buildLook(stack, form);
    buildStation(stack, form);
    if (!m_core)
        buildLastReport(stack, form);
    buildActions(stack, form);
    stack->addStretch(1); // a short form sits at the top

    m_formScroll->setWidget(form);
    // The scroll range is known only after the new form has been laid out; a value set now could
    // be cut to a range that does not fit it. With m_formScroll as context the call is dropped if
    // the scroll area is destroyed first.
    QTimer::singleShot(0, m_formScroll, [scroll = m_formScroll, scrolled] { scroll->verticalScrollBar()->setValue(scrolled); });
}
