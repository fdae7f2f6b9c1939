/*
 * Shows the agents' local routines, one card per agent with its function, its latest report and a
 * button that runs the routine at once. A press commits the result to the active space, the store
 * announces the change, and the cards are then rebuilt from the world on a later turn. No card is
 * updated directly, so the world remains the only source of what is shown.
 */
#include "agents/views/local_routines_view.h"

#include "agents/local_execution.h"
#include "agents/local_function.h"
#include "core/date_text.h"
#include "ui/kit.h"
#include "world/store.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLocale>

// Header, card container and footnote are made once; only the contents of m_cardStack change
// afterwards.
LocalRoutinesView::LocalRoutinesView(Store &store, const Clock &clock, std::function<void()> openTeam,
                                     QWidget *parent)
    : QWidget(parent), m_store(store), m_clock(clock), m_openTeam(std::move(openTeam))
{
    setObjectName(QStringLiteral("localRoutinesView"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);

    auto *header = new QHBoxLayout;
    auto *lead = new QVBoxLayout;
    lead->addWidget(Kit::plainLabel(QStringLiteral("Uma equipa útil, sem IA"), Kit::TextStyle::headline));
    QLabel *line = Kit::secondaryLabel(QStringLiteral(
        "Rotinas diárias, executadas com a app aberta e quando pedires uma atualização. Usam os dados guardados "
        "neste computador."));
    line->setWordWrap(true);
    lead->addWidget(line);
    header->addLayout(lead, 1);
    // The team button exists only when a callback was given, so its handler can call m_openTeam
    // without testing it again.
    if (m_openTeam) {
        QPushButton *team = Kit::button(QStringLiteral("Configurar equipa"), QStringLiteral("localConfigureTeam"), this);
        connect(team, &QPushButton::clicked, this, [this] { m_openTeam(); });
        header->addWidget(team, 0, Qt::AlignTop);
    }
    stack->addLayout(header);

    m_cards = new QWidget(this);
    m_cardStack = new QVBoxLayout(m_cards);
    m_cardStack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(m_cards);

    QLabel *foot = Kit::secondaryLabel(
        QStringLiteral("O Arquiteto funciona sem IA: planta, mobiliário e sugestões baseadas no espaço. Recursos "
                       "Humanos configura perfis, postos e funções. As rotinas não enviam mensagens, não emitem "
                       "faturas e não concluem trabalho criativo automaticamente."),
        Kit::TextStyle::caption);
    foot->setWordWrap(true);
    stack->addWidget(foot);
    stack->addStretch(1);

    connect(&m_store, &Store::worldChanged, this, &LocalRoutinesView::refreshSoon);
    refresh();
}

// A run commits from inside a card's button: rebuild on the next turn.
void LocalRoutinesView::refreshSoon() { m_soon.request(); }

// Empties the card column and fills it again. The widgets are deleted on the spot, so this must
// not run while a card's button is still handling its click; changes go through refreshSoon for
// that reason.
void LocalRoutinesView::refresh()
{
    while (QLayoutItem *item = m_cardStack->takeAt(0)) {
        // A layout item doesn't own its widget, so both have to be deleted, the widget first
        // because it is reached through the item. takeAt returns null once the column is empty,
        // which ends the loop.
        delete item->widget();
        delete item;
    }
    // Suspended agents are listed too. They keep their card and are marked by its badge.
    for (const Bot &agent : m_store.world().bots)
        m_cardStack->addWidget(agentCard(agent));
}

QWidget *LocalRoutinesView::agentCard(const Bot &agent)
{
    auto *frame = new QFrame(m_cards);
    frame->setObjectName(QStringLiteral("localCard_") + agent.id.toString(QUuid::WithoutBraces));
    frame->setFrameShape(QFrame::StyledPanel);
    auto *col = new QVBoxLayout(frame);

    auto *head = new QHBoxLayout;
    head->addWidget(Kit::symbolLabel(QStringLiteral("person.crop.circle"), 18, frame));
    QLabel *name = Kit::plainLabel(agent.name, Kit::TextStyle::headline, frame);
    name->setWordWrap(true);
    head->addWidget(name);
    QLabel *badge = Kit::secondaryLabel(agent.isSuspended() ? QStringLiteral("Suspenso") : QStringLiteral("Sem IA"),
                                        Kit::TextStyle::caption, frame);
    badge->setObjectName(QStringLiteral("localBadge"));
    head->addWidget(badge);
    head->addStretch(1);
    QPushButton *now = Kit::button(QStringLiteral("Executar agora"), QStringLiteral("localRunNow"), frame);
    now->setAccessibleDescription(agent.name);
    // Running needs an agent that is not suspended and has a local function. Otherwise the button
    // stays visible but disabled.
    now->setEnabled(!agent.isSuspended() && agent.function() != LocalFunction::none);
    // The agent is captured by value, because the world's list may change between the drawing of
    // the card and the click.
    connect(now, &QPushButton::clicked, this, [this, agent] { run(agent); });
    head->addWidget(now);
    col->addLayout(head);

    // The card is as wide as the section: the function's texts wrap.
    QLabel *title = Kit::plainLabel(LocalFunctions::title(agent.function()), Kit::TextStyle::headline, frame);
    title->setWordWrap(true);
    col->addWidget(title);
    QLabel *detail = Kit::secondaryLabel(LocalFunctions::detail(agent.function()), Kit::TextStyle::body, frame);
    detail->setObjectName(QStringLiteral("localFunctionDetail"));
    detail->setWordWrap(true);
    col->addWidget(detail);

    // The reports come from the active workspace and the list may be missing, which is treated as
    // empty. The card then ends after the function's description.
    const QList<LocalReport> reports = m_store.world().workspace().localReports.value_or(QList<LocalReport>());
    // Finds this agent's first report and stops there. With reports ordered B2, A2, A1, the card
    // of agent A shows A2 and leaves A1 out.
    for (const LocalReport &r : reports) {
        if (r.agentID != agent.id)
            continue;
        auto *rule = new QFrame(frame);
        rule->setFrameShape(QFrame::HLine);
        col->addWidget(rule);
        QLabel *when = Kit::secondaryLabel(Text::abbreviatedDateTime(r.date), Kit::TextStyle::caption, frame);
        when->setObjectName(QStringLiteral("localReportDate"));
        col->addWidget(when);
        QLabel *text = Kit::plainLabel(r.text, Kit::TextStyle::body, frame);
        text->setObjectName(QStringLiteral("localReport"));
        text->setWordWrap(true);
        // The report can be selected by mouse and keyboard, so its text can be copied out of the
        // card.
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        col->addWidget(text);
        break; // newest first: the first is the agent's latest
    }
    return frame;
}

// Runs the agent's routine inside a commit. It doesn't touch the cards: the worldChanged signal
// brings the new report onto the screen.
void LocalRoutinesView::run(const Bot &agent)
{
    // The time is taken before the commit and handed in, so the routine works with one fixed
    // moment from the view's clock.
    const Instant now = m_clock.now();
    m_store.commit([&](World &w) {
        // With no active space there is no workspace to run on, and the commit changes nothing.
        if (w.activeSpaceID)
            w.editWorkspace(*w.activeSpaceID, [&](WorkspaceData &d) { LocalWork::executeLocal(d, agent, now, true); });
    });
}
