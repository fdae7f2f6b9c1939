/*
 * Builds the team section: a header with two buttons, then a stack of cards for three fixed
 * characters, the world's agents and the removed agents. The cards hold no state of their own;
 * refresh() deletes them and builds them again from the store's world. A button commits a change
 * to the store, whose worldChanged signal leads through refreshSoon() back to refresh(). The
 * header lies outside the rebuilt stack and is made once, in the constructor. What must outlast a
 * rebuild, such as whether the removed agents are unfolded, is kept in the view.
 */
#include "dashboard/views/team_overview_view.h"

#include "agents/agent_removal.h"
#include "agents/local_execution.h"
#include "agents/local_function.h"
#include "shared/views/people_view.h"
#include "core/date_text.h"
#include "core/text.h"
#include "dashboard/views/dashboard_card.h"
#include "shared/views/figure_thumbnail.h"
#include "office/workstations.h"
#include "ui/controls.h"
#include "ui/kit.h"
#include "ui/panel.h"
#include "ui/two_line_row.h"
#include "world/store.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>

namespace {
// A character at half size in a 36 × 44 frame.
QWidget *smallAvatar(const Appearance &look, QWidget *parent) { return new FigureThumbnail(look, QSize(36, 44), parent); }

// Looks the station up by name, not by id. A world without workstation data gives the same answer
// as a name that is not in it.
QString stationState(const World &world, const QString &name)
{
    return world.workstations && world.workstations->contains(name) ? QStringLiteral("Posto atribuído")
                                                                     : QStringLiteral("Sem posto");
}


} // namespace

TeamOverviewView::TeamOverviewView(Store &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("teamOverview"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(16);

    // The two buttons go under the title where the section is too narrow
    // for the one line.
    auto *headerRow = new Kit::TwoLineRow(this);
    headerRow->setObjectName(QStringLiteral("teamHeader"));
    QLabel *title = Kit::plainLabel(QStringLiteral("Equipa deste espaço"), Kit::TextStyle::boldTitle2, this);
    headerRow->first()->addWidget(title);
    QHBoxLayout *header = headerRow->second();
    header->addStretch();
    QPushButton *add = Kit::button(QStringLiteral("Adicionar posto completo"), QStringLiteral("teamAddStation"), this);
    connect(add, &QPushButton::clicked, this, [this] {
        // The message follows only when commit reports success.
        if (m_store.commit([](World &w) { Workstations::addWorkstation(w, std::nullopt); }))
            m_store.setMessage(QStringLiteral("Mesa com computador e cadeira adicionadas."));
    });
    header->addWidget(add);
    QPushButton *manage = Kit::button(QStringLiteral("Gerir equipa e funções"), QStringLiteral("teamManage"), this);
    connect(manage, &QPushButton::clicked, this, [this] {
        auto *sheet = new PeopleView(m_store, this);
        Kit::openSheet(sheet);
    });
    header->addWidget(manage);
    outer->addWidget(headerRow);
    QLabel *lead = Kit::secondaryLabel(QStringLiteral("Personagens com ferramentas locais e funcionários com funções "
                                                      "predefinidas. Cada espaço tem uma equipa independente."));
    lead->setWordWrap(true);
    outer->addWidget(lead);

    // A container of its own for the cards, so that refresh() can empty its layout without
    // touching the header and the lead text.
    m_body = new QWidget(this);
    m_stack = new QVBoxLayout(m_body);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(16);
    outer->addWidget(m_body);
    outer->addStretch(1);

    // Connected to the delayed form, since the signal can come from a commit made by a button that
    // refresh() would delete. The first fill below has no such caller and runs directly.
    connect(&m_store, &Store::worldChanged, this, &TeamOverviewView::refreshSoon);
    refresh();
}

// Actions commit from inside a card: rebuild on the next turn.
void TeamOverviewView::refreshSoon() { m_soon.request(); }

// The plain card of a fixed character, without buttons. The name is also the key by which the look
// is found, so it has to match the one the workstations use.
QWidget *TeamOverviewView::card(const QString &name, const QString &caption, const QString &state)
{
    QFrame *frame = new Kit::Panel(m_body, 12);
    frame->setAccessibleName(name);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(14, 14, 14, 14);
    row->addWidget(smallAvatar(Workstations::appearance(m_store.world(), name), frame));
    auto *texts = new QVBoxLayout;
    texts->addWidget(Kit::plainLabel(name, Kit::TextStyle::boldBody, frame));
    texts->addWidget(Kit::secondaryLabel(caption, Kit::TextStyle::caption, frame));
    row->addLayout(texts);
    row->addStretch();
    row->addWidget(Kit::plainLabel(state, Kit::TextStyle::caption, frame));
    return frame;
}

void TeamOverviewView::refresh()
{
    // takeAt hands over the layout item but not its widget, so both are deleted. The widgets go at
    // once rather than through deleteLater, which is why this must not run inside a click handler
    // of one of the cards.
    while (QLayoutItem *item = m_stack->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const World &world = m_store.world();
    // A local copy that lives to the end of the function; the list passed to addRemovedAgents is
    // part of it.
    const WorkspaceData records = world.workspace();
    for (const QString &name : {QStringLiteral("Tu"), QStringLiteral("Arquiteto"), QStringLiteral("Recursos Humanos")}) {
        // The last branch is the caption for "Tu", the one name not tested for.
        const QString caption = name == QLatin1String("Arquiteto")          ? QStringLiteral("Planta, mobiliário e sugestões")
                                : name == QLatin1String("Recursos Humanos") ? QStringLiteral("Perfis, funções e postos")
                                                                            : QStringLiteral("Direção e decisões");
        QWidget *c = card(name, caption, stationState(world, name));
        c->setObjectName(QStringLiteral("teamCore:") + name);
        m_stack->addWidget(c);
    }
    // Agents follow in the order the world lists them, below the fixed characters.
    for (const Bot &agent : world.bots)
        m_stack->addWidget(agentCard(agent));
    if (records.removedAgents && !records.removedAgents->isEmpty())
        addRemovedAgents(*records.removedAgents);
}

// An agent: its look, name and function, removing it, its station, running
// its function now, and its latest report.
QFrame *TeamOverviewView::agentCard(const Bot &agent)
{
    QFrame *frame = new Kit::Panel(m_body, 12);
    // The id without braces makes the object names of this card's widgets unique, as in "teamRun:"
    // followed by the id; names of agents might repeat.
    const QString key = agent.id.toString(QUuid::WithoutBraces);
    frame->setAccessibleName(agent.name);
    auto *col = new QVBoxLayout(frame);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->addWidget(smallAvatar(Workstations::appearance(m_store.world(), agent.name), frame));
    // The name takes the room the buttons leave: two lines, then "…".
    auto *texts = new QVBoxLayout;
    texts->addWidget(DashboardKit::rowText(agent.name, Kit::TextStyle::boldBody, 2, Kit::Color::text, frame));
    QLabel *function = Kit::secondaryLabel(LocalFunctions::title(agent.function()), Kit::TextStyle::caption, frame);
    function->setWordWrap(true);
    texts->addWidget(function);
    row->addLayout(texts, 1);
    QPushButton *remove = Kit::button(QStringLiteral("Eliminar"), QStringLiteral("teamRemove:") + key, frame);
    remove->setAccessibleDescription(agent.name);
    // The click handlers run long after this function has returned, when the reference into the
    // world's list may no longer hold, so they capture a copy.
    const Bot copy = agent;
    connect(remove, &QPushButton::clicked, this, [this, copy] {
        // The answer to the alert comes later still and needs only the id, so the removal acts on
        // the agent as the world has it by then.
        const QUuid id = copy.id;
        Kit::alert(this, QStringLiteral("Eliminar este agente?"),
                   QStringLiteral("O perfil fica recuperável. As tarefas passam para ti; o posto e o histórico "
                                  "permanecem."),
                   {{QStringLiteral("Cancelar"), Kit::AlertRole::cancel, QStringLiteral("teamRemoveCancel")},
                    {QStringLiteral("Eliminar"), Kit::AlertRole::destructive, QStringLiteral("teamRemoveConfirm")}},
                   [this, id](int index) {
                       // The index counts the buttons in the order given above: 0 is "Cancelar", 1
                       // is "Eliminar". Any other value leaves the agent alone.
                       if (index == 1)
                           m_store.commit([&](World &w) { Agents::removeAgent(w, id); });
                   })
            ->setObjectName(QStringLiteral("teamRemoveAlert"));
    });
    row->addWidget(remove);
    // Suspension hides the station state: a suspended agent with a station still reads "Suspenso".
    QLabel *state = Kit::plainLabel(agent.isSuspended() ? QStringLiteral("Suspenso") : stationState(m_store.world(), agent.name),
                                    Kit::TextStyle::caption, frame);
    state->setObjectName(QStringLiteral("teamState:") + key);
    row->addWidget(state);
    QPushButton *run = Kit::button(QStringLiteral("Executar função"), QStringLiteral("teamRun:") + key, frame);
    run->setAccessibleDescription(agent.name);
    // An agent that is suspended or has no function keeps the button, but greyed out.
    run->setEnabled(!agent.isSuspended() && agent.function() != LocalFunction::none);
    connect(run, &QPushButton::clicked, this, [this, copy] {
        // Read once before the commit, so the whole run carries a single time.
        const Instant at = m_store.now();
        if (m_store.commit([&](World &w) {
                // The records are taken out as a value, changed by the run and put back; without
                // the assignment to w.work the result would be lost.
                WorkspaceData records = w.workspace();
                LocalWork::executeLocal(records, copy, at, true);
                w.work = records;
            }))
            m_store.setMessage(QStringLiteral("Função de ") + copy.name
                               + QStringLiteral(" executada. Consulta o resultado abaixo."));
    });
    row->addWidget(run);
    col->addLayout(row);
    // Held in a local because the loop below walks a list inside it.
    const WorkspaceData records = m_store.world().workspace();
    if (records.localReports)
        for (const LocalReport &r : *records.localReports)
            if (r.agentID == agent.id) {
                QLabel *when = Kit::secondaryLabel(QStringLiteral("Última execução · ") + Text::abbreviatedDateTime(r.date),
                                                   Kit::TextStyle::caption, frame);
                when->setObjectName(QStringLiteral("teamReportDate:") + key);
                col->addWidget(when);
                QLabel *text = Kit::plainLabel(r.text, Kit::TextStyle::body, frame);
                text->setObjectName(QStringLiteral("teamReport:") + key);
                text->setWordWrap(true);
                text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
                col->addWidget(text);
                // Stops at the first report of this agent, so one is shown at most; it is the
                // latest only as long as the list has newer reports ahead of older ones. An agent
                // without reports gets no lines here.
                break;
            }
    return frame;
}

// The removed agents, folded away unless asked for, each with a way back.
void TeamOverviewView::addRemovedAgents(const QList<Bot> &removed)
{
    auto *group = new Kit::Disclosure(QStringLiteral("Agentes eliminados · recuperar"),
                                      QStringLiteral("teamRemovedToggle"), m_body);
    // The group is made anew at each refresh, whereas m_removedOpen belongs to the view and
    // outlives it.
    group->keepIn(m_removedOpen);
    m_stack->addWidget(group);
    // A sibling of the group in the stack, not its child; both are items of m_stack, so refresh()
    // deletes them together.
    auto *list = new QWidget(m_body);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(16, 0, 0, 0);
    for (const Bot &gone : removed) {
        auto *line = new QHBoxLayout;
        line->addWidget(DashboardKit::rowText(gone.name, Kit::TextStyle::body, 2, Kit::Color::text, list), 1);
        QPushButton *restore = Kit::button(QStringLiteral("Recuperar"),
                                           QStringLiteral("teamRestore:") + gone.id.toString(QUuid::WithoutBraces), list);
        restore->setAccessibleDescription(gone.name);
        // gone refers into the local records of refresh(), which end with that call, so the
        // handler takes the id by value.
        const QUuid id = gone.id;
        connect(restore, &QPushButton::clicked, this,
                [this, id] { m_store.commit([&](World &w) { Agents::restoreAgent(w, id); }); });
        line->addWidget(restore);
        rows->addLayout(line);
    }
    group->fold(list);
    m_stack->addWidget(list);
}
