/*
 * Shows one character as a column of blocks that is built anew at each change of the world, while
 * a change among the residents rewrites just the status line. rebuild() asks for a fresh body and
 * lets the add methods append to its layout, so the order of the calls is the order on screen. The
 * buttons end in leave(), which closes the panel before it runs the next step.
 */
#include "app/views/person_panel.h"

#include "agents/bot.h"
#include "app/roster.h"
#include "agents/views/agents_screens.h"
#include "app/views/screen_table.h"
#include "dashboard/sections.h"
#include "architect/views/architect_screens.h"
#include "office/office_life.h"
#include "ui/focus.h"
#include "ui/kit.h"
#include "ui/text_size.h"
#include "ui/priority_badge.h"
#include "world/store.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>

namespace {
// Returns the label it was given, so that it can wrap a label inside the call that adds it.
QLabel *wrapped(QLabel *label)
{
    label->setWordWrap(true);
    return label;
}
} // namespace

// The outer layout must be in m_stack before rebuild() runs, since the body is placed in it.
// `life` is kept in a QPointer, which turns null if the office goes first; later uses test it.
PersonPanel::PersonPanel(Store &store, OfficeLife &life, const QString &selected, Actions actions, QWidget *parent)
    : QDialog(parent), m_store(store), m_life(&life), m_selected(selected), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("personSheet"));
    setWindowTitle(selected.isEmpty() ? QStringLiteral("Personagem") : selected);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = outer;
    rebuild();
    connect(&m_store, &Store::worldChanged, this, &PersonPanel::rebuild);
    connect(&life, &OfficeLife::residentsChanged, this, &PersonPanel::refreshStatus);
}

// Replaces the whole body. m_body still holds the former body when freshBody() is called, null the
// first time, and has to point to the new one before the blocks are added, as they make their
// widgets its children.
void PersonPanel::rebuild()
{
    auto *stack = Kit::freshBody(m_stack, m_body, this, 20);
    m_body = stack->parentWidget();
    m_stack->addWidget(m_body);
    stack->setContentsMargins(30, 30, 30, 30);
    m_body->setFixedWidth(Kit::textScaled(430));
    addIdentity(stack);
    addShortcuts(stack);
    // With nobody selected the roster is not asked, and an empty list leaves the block out, header
    // included.
    const QList<WorkTask> tasks = m_selected.isEmpty() ? QList<WorkTask>() : Roster::openTasks(m_store.world(), m_selected);
    if (!tasks.isEmpty())
        addTasks(stack, tasks);
    addAgentLinks(stack);
    addButton(stack, QStringLiteral("Voltar à secretária"), QStringLiteral("backToDeskButton"), [this] { backToDesk(); });
    QPushButton *close = addButton(stack, QStringLiteral("Fechar"), QStringLiteral("closeButton"), [this] { leave(); });
    // Nothing to confirm here: Return closes the panel.
    close->setAutoDefault(true);
    stack->addStretch();
}

QPushButton *PersonPanel::addButton(QVBoxLayout *stack, const QString &text, const QString &objectName,
                                    const std::function<void()> &action)
{
    // The button belongs to the body and goes with it, so each rebuild connects new ones. It is
    // returned for callers that adjust it further, as rebuild() does with "Fechar".
    QPushButton *b = Kit::button(text, objectName, m_body);
    connect(b, &QPushButton::clicked, this, action);
    stack->addWidget(b, 0, Qt::AlignLeft);
    return b;
}

// Who it is, what it is doing, and what characters show.
void PersonPanel::addIdentity(QVBoxLayout *stack)
{
    QLabel *title = Kit::plainLabel(m_selected.isEmpty() ? QStringLiteral("Personagem") : m_selected,
                                    Kit::TextStyle::boldTitle, m_body);
    title->setObjectName(QStringLiteral("personTitle"));
    stack->addWidget(wrapped(title));
    // m_status is moved to the new label before refreshStatus() fills it; otherwise the text would
    // go to the label of the former body.
    m_status = Kit::secondaryLabel(QString(), Kit::TextStyle::body, m_body);
    m_status->setObjectName(QStringLiteral("personStatus"));
    stack->addWidget(wrapped(m_status));
    refreshStatus();
    stack->addWidget(wrapped(Kit::plainLabel(
        QStringLiteral("As personagens mostram o estado das propostas de IA e o movimento do escritório. "
                       "Os resultados das rotinas locais estão disponíveis em Rotinas."),
        Kit::TextStyle::caption, m_body)));
}

// The Architect's workshop and chat; the people editor of human resources.
void PersonPanel::addShortcuts(QVBoxLayout *stack)
{
    // The step that follows the closing holds its own copy of the actions, so it needs nothing of
    // the panel once leave() has closed it. Characters other than these two get no shortcuts here.
    if (m_selected == OfficeLife::architect()) {
        addButton(stack, QStringLiteral("Abrir oficina"), QStringLiteral("openWorkshopButton"),
                  [this] { leave([a = m_actions] { a.presentLater(ArchitectViews::editorSheet); }); });
        addButton(stack, QStringLiteral("Conversar"), QStringLiteral("personChatButton"),
                  [this] { leave([a = m_actions] { a.presentLater(ArchitectViews::chatSheet); }); });
    } else if (m_selected == OfficeLife::humanResources()) {
        addButton(stack, QStringLiteral("Gerir pessoas e agentes"), QStringLiteral("managePeopleButton"),
                  [this] { leave([a = m_actions] { a.presentLater(AgentsViews::peopleSheet); }); });
    }
}

// The open tasks assigned to the character, in a short scrolling list.
void PersonPanel::addTasks(QVBoxLayout *stack, const QList<WorkTask> &tasks)
{
    QLabel *header = Kit::plainLabel(QStringLiteral("Tarefas atribuídas · ") + QString::number(tasks.size()),
                                     Kit::TextStyle::headline, m_body);
    header->setObjectName(QStringLiteral("personTasksHeader"));
    stack->addWidget(header);
    auto *scroll = new QScrollArea(m_body);
    scroll->setObjectName(QStringLiteral("personTasks"));
    Kit::nameRegion(scroll, QStringLiteral("Tarefas atribuídas"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The list takes the width of the scroll area, so with the horizontal bar off the rows have to
    // fit in it.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget(scroll);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    for (const WorkTask &t : tasks) {
        auto *row = new QHBoxLayout;
        QLabel *taskTitle = Kit::plainLabel(t.title, Kit::TextStyle::body, list);
        taskTitle->setObjectName(QStringLiteral("personTaskTitle"));
        row->addWidget(taskTitle, 1);
        row->addWidget(new PriorityBadge(t.priority, list));
        rows->addLayout(row);
    }
    // Takes up the spare height, so that a few rows stay together at the top.
    rows->addStretch();
    scroll->setWidget(list);
    Kit::tabThrough(scroll);
    scroll->setMaximumHeight(Kit::textScaled(180));
    // Read after the rows are in, since the hint depends on them. A list that asks for 64 pixels
    // gets a minimum of 64 and shows whole; one that asks for 400 gets 180 and scrolls.
    scroll->setMinimumHeight(std::min(180, list->sizeHint().height()));
    stack->addWidget(scroll);
    stack->addWidget(wrapped(Kit::secondaryLabel(QStringLiteral("Atribuição registada. Inicia e revê propostas na área Agentes."),
                                                 Kit::TextStyle::caption, m_body)));
}

// An agent's local function and the way to the agents' work.
void PersonPanel::addAgentLinks(QVBoxLayout *stack)
{
    // A null agent, for nobody or for a character the roster does not find among the agents, ends
    // the block here. The pointer is used during this call and not kept in the button actions.
    const Bot *agent = m_selected.isEmpty() ? nullptr : Roster::agent(m_store.world(), m_selected);
    if (!agent)
        return;
    // An agent with a local function gets its title and two buttons, the first to the team
    // section; one without gets just the button to the agents section.
    if (agent->function() != LocalFunction::none) {
        QLabel *function = Kit::plainLabel(LocalFunctions::title(agent->function()), Kit::TextStyle::headline, m_body);
        function->setObjectName(QStringLiteral("personFunction"));
        stack->addWidget(function);
        addButton(stack, QStringLiteral("Ver função e resultado local"), QStringLiteral("seeFunctionButton"),
                  [this] { leave([a = m_actions] { a.openSection(SectionId::team); }); });
    }
    addButton(stack, QStringLiteral("Abrir trabalho dos agentes"), QStringLiteral("openAgentsButton"),
              [this] { leave([a = m_actions] { a.openSection(SectionId::agents); }); });
}

// Falls back to "No escritório" in three cases: the office is gone, nobody is selected, or the
// office has no resident of that name.
void PersonPanel::refreshStatus()
{
    if (!m_status)
        return;
    const Resident *r = m_life && !m_selected.isEmpty() ? m_life->resident(m_selected) : nullptr;
    m_status->setText(r ? r->status : QStringLiteral("No escritório"));
}

// The character is sent to its seat when the office finds a workstation for it; with none it stays
// where it is. The panel closes either way.
void PersonPanel::backToDesk()
{
    if (m_life && !m_selected.isEmpty()) {
        const World &world = m_store.world();
        if (const std::optional<GridCell> seat = m_life->workstation(m_selected, world))
            m_life->move(m_selected, *seat, OfficeStatus::atDesk(), world);
    }
    leave();
}

// The order matters: reject() comes first, so that a sheet or section opened by `then` does not
// meet this panel still open. An empty `then`, the default, just closes.
void PersonPanel::leave(const std::function<void()> &then)
{
    reject();
    if (then)
        then();
}
