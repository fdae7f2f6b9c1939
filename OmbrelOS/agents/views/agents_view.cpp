/*
 * Builds the agents' work area as a fixed frame (header, daily limit, briefing button) above one
 * replaceable body that holds the agent cards, the client question and the run cards. Button
 * presses go to the runner or are written to the store, and nothing here edits a card in place:
 * the store's worldChanged and the runner's activeChanged both lead to refresh, which draws the
 * body again from the current world. What must outlive a redraw, such as opened results and the
 * context switch, is therefore kept in the view and not in the widgets. Much of the ordering
 * serves keyboard focus, which moves to the cancel button and back as runs start and end.
 */
#include "agents/views/agents_view.h"
#include "shared/views/people_view.h"

#include "agents/review.h"
#include "agents/services/runner.h"
#include "agents/views/context_review_sheet.h"
#include "agents/views/local_routines_view.h"
#include "core/date_text.h"
#include "platform/ai_key.h"
#include "records/briefing.h"
#include "records/clients.h"
#include "records/saving.h"
#include "ui/controls.h"
#include "ui/kit.h"
#include "ui/services.h"
#include "world/store.h"

#include <QBoxLayout>
#include <algorithm>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QPointer>
#include <QTimer>

namespace {
// These bounds serve both the spin box range and the clamp on the runner's stored value, so the
// two can't drift apart.
constexpr int minLimit = 1;
constexpr int maxLimit = 100;

QFrame *card(QWidget *parent, const QString &objectName)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(objectName);
    // Without auto fill a plain child widget doesn't paint its palette's Window colour, and the
    // surface colour set below would not show.
    frame->setAutoFillBackground(true);
    QPalette p = frame->palette();
    p.setColor(QPalette::Window, Kit::color(Kit::Color::surface));
    frame->setPalette(p);
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

// Returns the label it was given, so that a label can be made, wrapped and added to a layout in
// one expression.
QLabel *wrapped(QLabel *label)
{
    label->setWordWrap(true);
    return label;
}
} // namespace

// Only the widgets that survive every redraw are made here. The rest is built by refresh under
// m_holder, so a new element belongs here only if it doesn't depend on the world's contents.
AgentsView::AgentsView(Store &store, AgentRunner &runner, const Clock &clock, std::function<void()> openChat,
                       QWidget *parent)
    : QWidget(parent), m_store(store), m_runner(runner), m_clock(clock), m_openChat(std::move(openChat))
{
    setObjectName(QStringLiteral("agentsView"));
    auto *stack = new QVBoxLayout(this);
    stack->setSpacing(14);

    auto *header = new QHBoxLayout;
    header->addWidget(Kit::plainLabel(QStringLiteral("Trabalho dos agentes"), Kit::TextStyle::boldTitle));
    header->addStretch(1);
    QPushButton *configure = Kit::button(QStringLiteral("Configurar IA"), QStringLiteral("agentsConfigureAI"), this);
    // The callback may be empty, and calling an empty std::function throws, hence the test at the
    // time of the click.
    connect(configure, &QPushButton::clicked, this, [this] {
        if (m_openChat)
            m_openChat();
    });
    header->addWidget(configure);
    m_cancel = Kit::button(QStringLiteral("Cancelar execução"), QStringLiteral("agentsCancelRun"), this);
    // As a run ends the keyboard goes on from here to the run's card, where
    // its outcome is said.
    Kit::passesKeyboardOn(m_cancel);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_runner.cancel(); });
    header->addWidget(m_cancel);
    stack->addLayout(header);

    stack->addWidget(wrapped(Kit::secondaryLabel(QStringLiteral(
        "O Assistente executivo prepara o teu briefing e propostas. Para conversar ou gerar texto com IA, configura "
        "a tua chave API em Conversar. Sem API, podes usar o briefing local e as perguntas deste painel; não há "
        "conversas automáticas em segundo plano."))));

    auto *limitRow = new QHBoxLayout;
    m_limitLabel = Kit::plainLabel(QString());
    m_limitLabel->setObjectName(QStringLiteral("agentsDailyLimitLabel"));
    m_limit = Kit::name(new QSpinBox(this), QStringLiteral("agentsDailyLimit"), QStringLiteral("Limite diário"));
    // The range comes before the value: a spin box starts with a maximum of 99 and would cut a
    // limit of 100 down to it.
    m_limit->setRange(minLimit, maxLimit);
    m_limit->setSingleStep(1);
    // A limit outside the bounds is shown at the nearest one, so 0 appears as 1 and 250 as 100.
    // The signal is connected only further down, so showing the value doesn't write it back to the
    // runner, and the label has to be filled by hand.
    m_limit->setValue(std::clamp(m_runner.dailyLimit(), minLimit, maxLimit));
    setLimitText(m_limit->value());
    // From here on each change of the box goes to the runner first and then into the label, with
    // no save button in between.
    connect(m_limit, &QSpinBox::valueChanged, this, [this](int value) {
        m_runner.setDailyLimit(value);
        setLimitText(value);
    });
    limitRow->addWidget(m_limitLabel);
    limitRow->addWidget(m_limit);
    limitRow->addStretch(1);
    stack->addLayout(limitRow);

    stack->addWidget(wrapped(Kit::secondaryLabel(QStringLiteral(
        "Execução disponível: preparar uma proposta em texto a partir da tarefa, briefing do cliente e conhecimento "
        "confirmado. Sem envio, publicação ou alterações externas. Uma execução de cada vez."))));

    m_briefing = Kit::button(QStringLiteral("Guardar briefing local de hoje"), QStringLiteral("agentsSaveBriefing"),
                             this);
    connect(m_briefing, &QPushButton::clicked, this, &AgentsView::saveBriefing);
    stack->addWidget(m_briefing, 0, Qt::AlignLeft);

    // The agents' cards, the client question and the runs, rebuilt as one
    // body: an action that rebuilds them leaves the keyboard where it was.
    m_holder = new QVBoxLayout;
    // The holder is a layout inside the view's own layout. It stays in place while the body in it
    // is exchanged, which keeps the body above the final stretch.
    m_holder->setContentsMargins(0, 0, 0, 0);
    stack->addLayout(m_holder);
    stack->addStretch(1);

    // Any change of the world asks for a redraw, including those made by this view's own buttons.
    // That is why answer, decline, review and saveBriefing don't refresh by themselves.
    connect(&m_store, &Store::worldChanged, this, &AgentsView::refreshSoon);
    connect(&m_runner, &AgentRunner::activeChanged, this, [this] {
        // At once, not with the redraw: a run started from the review sheet
        // gives the keyboard's place to "Cancelar execução" before the sheet
        // closes and the window has the keyboard back.
        keepKeyboardOnCancel();
        refreshSoon();
    });
    // The first drawing is made directly, so the view already has its content when the constructor
    // returns.
    refresh();
}

void AgentsView::setLimitText(int value)
{
    m_limitLabel->setText(QStringLiteral("Limite diário: %1 pedidos iniciados").arg(value));
}

// Changes arrive from inside commits and runner callbacks, possibly while a
// button of a card is still being pressed: rebuild once, on the next turn.
void AgentsView::refreshSoon() { m_soon.request(); }

// Rebuilds the body from the world as it is now. Outside the constructor it should be reached
// through refreshSoon, since the old body may contain the very button whose click is still being
// handled.
void AgentsView::refresh()
{
    const World &world = m_store.world();
    const WorkspaceData data = world.workspace();
    const bool busy = m_runner.activeID().has_value();
    // Read before anything is moved or replaced: the decision about handing the keyboard back
    // needs to know where it was when the redraw began.
    QWidget *focus = window()->focusWidget();
    keepKeyboardOnCancel();
    // And as it ends, the keyboard goes from there to the run's card, once
    // the new body shows.
    const bool handBack = !busy && focus == m_cancel && m_cancel->isVisible();
    // Hiding a focused widget makes Qt pass the focus to some other one. So there are three cases:
    // during a run the button shows; with no run and the focus elsewhere it hides at once; with no
    // run and the focus on it, it stays until the timer below has moved the focus.
    if (!handBack)
        m_cancel->setVisible(busy);
    // The briefing button is offered only while the world reports itself as personal. It lies
    // outside the body, so its visibility has to be brought up to date on each redraw.
    m_briefing->setVisible(world.isPersonal());

    QVBoxLayout *stack = Kit::freshBody(m_holder, m_body, this, 14);
    // Set before any content is made, because the part lambda and clientQuestion use m_body as the
    // parent of their widgets.
    m_body = stack->parentWidget();

    // Adds a named, margin-free column to the body. The name matters: the focus step at the end
    // finds the runs by looking up "runCards".
    const auto part = [this, stack](const QString &name) {
        auto *box = new QWidget(m_body);
        box->setObjectName(name);
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        stack->addWidget(box);
        return column;
    };
    QVBoxLayout *agents = part(QStringLiteral("agentCards"));
    // Suspended agents get no card, so tasks assigned to them don't appear in this list until the
    // agent is active again.
    for (const Bot &agent : world.bots) {
        if (agent.isSuspended())
            continue;
        QList<WorkTask> pending;
        // A task counts as pending when it is neither archived nor done and is assigned to this
        // agent. The optional agentID is tested before it is read, so unassigned tasks drop out
        // here.
        for (const WorkTask &t : data.tasks)
            if (!t.archived && t.status != WorkStatus::done && t.agentID && *t.agentID == agent.id)
                pending.append(t);
        agents->addWidget(agentCard(agent, pending, agents->parentWidget()));
    }

    if (QWidget *question = clientQuestion(data))
        stack->addWidget(question);

    stack->addWidget(Kit::plainLabel(QStringLiteral("Execuções e propostas"), Kit::TextStyle::title2, m_body));
    QVBoxLayout *runCards = part(QStringLiteral("runCards"));
    const QList<AgentRun> runs = data.runs.value_or(QList<AgentRun>());
    // The list is walked from its end, so runs stored as A, B, C are shown as C, B, A. With no
    // runs the heading above stays, with an empty column under it.
    for (auto it = runs.crbegin(); it != runs.crend(); ++it)
        runCards->addWidget(runCard(*it, data.tasks, runCards->parentWidget()));
    m_holder->addWidget(m_body);
    // The focus is moved on the next event loop turn, when the new body is laid out and its
    // widgets count as visible.
    if (handBack)
        QTimer::singleShot(0, this, [this, body = QPointer<QWidget>(m_body)] {
            // Much can happen before the timer fires, so everything is checked again: the body may
            // be gone or replaced by another redraw, and the user may have moved the keyboard
            // elsewhere. In those cases the focus is left alone.
            if (body && body == m_body && window()->focusWidget() == m_cancel)
                if (QWidget *card = body->findChild<QWidget *>(QStringLiteral("runCards")))
                    for (QWidget *w : card->findChildren<QWidget *>())
                        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                            // The first widget that is visible, enabled and reachable by Tab wins.
                            // As the newest run is added first, the search begins in its card and
                            // goes on to older ones when that card has nothing to focus.
                            w->setFocus(Qt::OtherFocusReason);
                            break;
                        }
            // This runs whether or not the focus was moved. It asks the runner again instead of
            // assuming idleness, since a new run may have begun in the meantime and then the
            // button must stay.
            m_cancel->setVisible(m_runner.activeID().has_value());
        });
}

// A run disables every "Preparar proposta": the keyboard rests on
// "Cancelar execução" while it goes on, never on a button on its way out (or
// nowhere), the window's keyboard included while a sheet over it holds it
// (the window has it back there, with nothing heard on the way).
void AgentsView::keepKeyboardOnCancel()
{
    // With no active run there is nothing to cancel, and the button's visibility is left to
    // refresh.
    if (!m_runner.activeID())
        return;
    // Shown before it is focused, because a hidden widget can't take the focus at that moment.
    m_cancel->setVisible(true);
    // The window's own focus widget is asked for, not the application's: it is still remembered
    // when another window, such as the sheet, is the active one.
    QWidget *focus = window()->focusWidget();
    if (focus && m_body && m_body->isAncestorOf(focus) &&
        focus->objectName().startsWith(QStringLiteral("agentsPrepare_")))
        m_cancel->setFocus(Qt::OtherFocusReason);
}

// Lays out one agent with a row for each task it is given. The caller has already filtered the
// tasks, so an empty list here means that nothing is pending.
QWidget *AgentsView::agentCard(const Bot &agent, const QList<WorkTask> &tasks, QWidget *parent)
{
    QFrame *frame = card(parent, QStringLiteral("agentCard"));
    auto *col = new QVBoxLayout(frame);
    auto *head = new QHBoxLayout;
    head->addWidget(Kit::symbolLabel(QStringLiteral("person.crop.circle"), 18, frame));
    head->addWidget(wrapped(Kit::plainLabel(agent.name, Kit::TextStyle::headline, frame)), 1);
    col->addLayout(head);
    col->addWidget(wrapped(Kit::secondaryLabel(agent.role, Kit::TextStyle::body, frame)));
    if (tasks.isEmpty())
        col->addWidget(Kit::secondaryLabel(QStringLiteral("Sem tarefas pendentes atribuídas."), Kit::TextStyle::caption,
                                           frame));
    const bool busy = m_runner.activeID().has_value();
    for (const WorkTask &task : tasks) {
        auto *row = new QHBoxLayout;
        QLabel *title = wrapped(Kit::plainLabel(task.title, Kit::TextStyle::body, frame));
        title->setObjectName(QStringLiteral("agentTaskTitle"));
        row->addWidget(title, 1);
        // The prefix must stay the same as the one keepKeyboardOnCancel tests for, or the keyboard
        // would be left on a button that is about to be disabled. The task's id makes each name
        // distinct.
        QPushButton *prepare = Kit::button(QStringLiteral("Preparar proposta"),
                                           QStringLiteral("agentsPrepare_") + task.id.toString(QUuid::WithoutBraces),
                                           frame);
        prepare->setAccessibleDescription(task.title);
        // One run anywhere disables the button in each row. The redraw that follows activeChanged
        // enables them again.
        prepare->setEnabled(!busy);
        // The lambda holds its own copy of the task, as the list behind the reference ends with
        // refresh. The explicit this-> is needed because the local button hides the method of the
        // same name.
        connect(prepare, &QPushButton::clicked, this, [this, task] { this->prepare(task); });
        row->addWidget(prepare);
        col->addLayout(row);
    }
    return frame;
}

// Stacks the parts of one run, leaving out what the run doesn't have. Output and error are tested
// separately, so a run that carries both shows both.
QWidget *AgentsView::runCard(const AgentRun &run, const QList<WorkTask> &tasks, QWidget *parent)
{
    QFrame *frame = card(parent, QStringLiteral("runCard_") + run.id.toString(QUuid::WithoutBraces));
    auto *col = new QVBoxLayout(frame);
    col->addLayout(runHeader(run, tasks, frame));
    col->addWidget(runStarted(run, frame));
    if (run.output)
        runResult(run, col, frame);
    if (run.error) {
        QLabel *error = wrapped(Kit::plainLabel(*run.error, Kit::TextStyle::body, frame));
        error->setObjectName(QStringLiteral("runError"));
        Kit::setTextColor(error, Kit::Color::orange);
        col->addWidget(error);
    }
    // Usage is shown only when both counts are known. With 1200 and 300 the line reads "1200
    // tokens de entrada + 300 de saída"; with one of them missing there is no line.
    if (run.inputTokens && run.outputTokens)
        col->addWidget(wrapped(Kit::secondaryLabel(
            QStringLiteral("Consumo informado pela API: %1 tokens de entrada + %2 de saída. Cobrança pela conta "
                           "configurada.")
                .arg(*run.inputTokens)
                .arg(*run.outputTokens),
            Kit::TextStyle::caption, frame)));
    // The two decision buttons exist only in the review state. Once a decision changes the state,
    // the next redraw drops them.
    if (run.state == RunState::review)
        col->addLayout(reviewRow(run, taskTitle(run, tasks), frame));
    return frame;
}

// The title of the run's task, or that it is gone.
QString AgentsView::taskTitle(const AgentRun &run, const QList<WorkTask> &tasks)
{
    // The search covers the space's whole task list, not just the pending ones, so a run keeps its
    // title after its task is done or archived.
    for (const WorkTask &t : tasks)
        if (t.id == run.taskID)
            return t.title;
    return QStringLiteral("Tarefa indisponível");
}

// The task's title (or that it is gone) and the run's state.
QHBoxLayout *AgentsView::runHeader(const AgentRun &run, const QList<WorkTask> &tasks, QWidget *frame)
{
    const QString title = taskTitle(run, tasks);
    auto *head = new QHBoxLayout;
    QLabel *titleLabel = wrapped(Kit::plainLabel(title, Kit::TextStyle::headline, frame));
    titleLabel->setObjectName(QStringLiteral("runTitle"));
    head->addWidget(titleLabel, 1);
    QLabel *state = Kit::plainLabel(RunStates::label(run.state), Kit::TextStyle::body, frame);
    state->setObjectName(QStringLiteral("runState"));
    // Only a failed run is set apart by colour; the other states share the accent colour and
    // differ by their label.
    Kit::setTextColor(state, run.state == RunState::failed ? Kit::Color::orange : Kit::Color::accent);
    head->addWidget(state, 0, Qt::AlignTop);
    return head;
}

// When it started, with which model.
QLabel *AgentsView::runStarted(const AgentRun &run, QWidget *frame)
{
    return wrapped(Kit::secondaryLabel(Text::abbreviatedDateTime(run.started) + QStringLiteral(" · ") + run.model,
                                       Kit::TextStyle::caption, frame));
}

// "Ver resultado", closed unless the user opened it, over the whole output.
void AgentsView::runResult(const AgentRun &run, QVBoxLayout *col, QWidget *frame)
{
    auto *toggle = new Kit::Disclosure(QStringLiteral("Ver resultado"), QStringLiteral("runShowResult"), frame);
    // The output is read without a test here, so call this only for a run that has one, as runCard
    // does.
    QLabel *output = wrapped(Kit::plainLabel(*run.output, Kit::TextStyle::body, frame));
    output->setObjectName(QStringLiteral("runOutput"));
    output->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The open state is kept per run id in a set owned by the view. A result the user opened is
    // thus still open after the card has been rebuilt.
    toggle->keepIn(m_openResults, run.id);
    toggle->fold(output);
    col->addWidget(toggle, 0, Qt::AlignLeft);
    col->addWidget(output);
}

// A proposal in review: send it back or approve it. Each says which task's
// proposal it acts on, since several may wait.
QHBoxLayout *AgentsView::reviewRow(const AgentRun &run, const QString &title, QWidget *frame)
{
    auto *row = new QHBoxLayout;
    QPushButton *back = Kit::button(QStringLiteral("Pedir alterações"), QStringLiteral("runSendBack"), frame);
    QPushButton *approve = Kit::button(QStringLiteral("Aprovar e guardar entrega"), QStringLiteral("runApprove"), frame);
    back->setAccessibleDescription(title);
    approve->setAccessibleDescription(title);
    Kit::setProminent(approve);
    // Only the id is captured: the run itself belongs to refresh's local data and no longer exists
    // when a button is pressed.
    const QUuid id = run.id;
    connect(back, &QPushButton::clicked, this, [this, id] { review(id, false); });
    connect(approve, &QPushButton::clicked, this, [this, id] { review(id, true); });
    row->addWidget(back);
    row->addWidget(approve);
    row->addStretch(1);
    return row;
}

void AgentsView::prepare(const WorkTask &task)
{
    // One sheet at a time. The pointer is a QPointer, so it turns null when the sheet is destroyed
    // and the next press can open a new one.
    if (m_sheet)
        return;
    m_selected = task;
    // m_showContext is handed over by reference and lives in the view, so one sheet's choice about
    // the exact context carries over to the next.
    m_sheet = new ContextReviewSheet(task, m_store, m_runner, m_showContext, this);
    // The callback reaches the view through a QPointer and does nothing if the view has been
    // destroyed first.
    Kit::openSheet(m_sheet.data(), [self = QPointer<AgentsView>(this)] {
        if (self)
            self->m_selected.reset();
    });
}

void AgentsView::review(const QUuid &runID, bool approve)
{
    // A refusal (the run left review meanwhile) becomes the store's error
    // text and leaves the records as they were.
    m_store.commit([&](World &w) {
        // The active space is looked up inside the commit; when there is none, the records stay
        // untouched.
        if (w.activeSpaceID)
            w.editWorkspace(*w.activeSpaceID, [&](WorkspaceData &d) { reviewRun(d, runID, approve); });
    });
}

// One client at a time: the first active client of the space whose weekly
// publications are unknown and who was not declined; none when there is no
// such client.
QWidget *AgentsView::clientQuestion(const WorkspaceData &data)
{
    const QList<QUuid> declined = data.deferredQuestions.value_or(QList<QUuid>());
    const QList<WorkClient> clients = Clients::customerList(data);
    // Takes the first match in list order. If A is archived, B already has a frequency, C was
    // declined and D has none, the question is about D. Once D is answered or declined, the
    // following redraw moves on to the next match.
    const auto it = std::find_if(clients.cbegin(), clients.cend(), [&](const WorkClient &c) {
        return !c.archived && !c.frequency && !declined.contains(c.id);
    });
    if (it == clients.cend())
        return nullptr;
    // Copied out of the local list because the answer buttons keep the client beyond this call.
    const WorkClient client = *it;
    auto *block = new QWidget(m_body);
    block->setObjectName(QStringLiteral("clientQuestion"));
    auto *col = new QVBoxLayout(block);
    col->setContentsMargins(0, 0, 0, 0);
    QLabel *ask = wrapped(Kit::plainLabel(QStringLiteral("Para preparar conteúdos de ") + client.name +
                                              QStringLiteral(", falta a frequência de publicação. Quantas "
                                                             "publicações por semana?"),
                                          Kit::TextStyle::body, block));
    ask->setObjectName(QStringLiteral("clientQuestionText"));
    col->addWidget(ask);
    auto *row = new QHBoxLayout;
    for (const qint64 n : {1, 2, 3, 5}) {
        QPushButton *b = Kit::button(QString::number(n), QStringLiteral("clientFrequency%1").arg(n), block);
        connect(b, &QPushButton::clicked, this, [this, client, n] { answer(client, n); });
        row->addWidget(b);
    }
    QPushButton *never = Kit::button(QStringLiteral("Não perguntar novamente"), QStringLiteral("clientQuestionDecline"),
                                     block);
    const QUuid id = client.id;
    connect(never, &QPushButton::clicked, this, [this, id] { decline(id); });
    row->addWidget(never);
    row->addStretch(1);
    col->addLayout(row);
    col->addWidget(wrapped(Kit::secondaryLabel(
        QStringLiteral("A resposta fica apenas no dossiê deste cliente. Podes alterá-la em Clientes."),
        Kit::TextStyle::caption, block)));
    return block;
}

void AgentsView::answer(const WorkClient &client, qint64 perWeek)
{
    // The captured client can't be changed inside the lambda, so the frequency goes into a copy,
    // and that whole record is what gets saved.
    WorkClient copy = client;
    copy.frequency = perWeek;
    const std::optional<QUuid> space = m_store.world().activeSpaceID;
    // Without an active space there is nowhere to save the client, so no commit is started.
    if (!space)
        return;
    m_store.commit([&](World &w) { Saving::saveClient(w, copy, *space); });
}

void AgentsView::decline(const QUuid &clientID)
{
    m_store.updateWorkspace([&](WorkspaceData &d) {
        // The list is optional: the first refusal turns a missing list into one with a single id.
        // clientQuestion skips the clients named in it.
        QList<QUuid> list = d.deferredQuestions.value_or(QList<QUuid>());
        list.append(clientID);
        d.deferredQuestions = list;
    });
}

void AgentsView::saveBriefing()
{
    // The time is read once for both the text and the title, so they can't fall on different days
    // around midnight.
    const Instant now = m_clock.now();
    const QString text = Briefing::localBriefing(m_store.world(), now);
    const QString title = QStringLiteral("Briefing · ") + Text::abbreviatedDate(now);
    // The note is appended without looking for an earlier one, so two presses on the same day
    // leave two notes with the same title.
    m_store.updateWorkspace([&](WorkspaceData &d) { d.notes.append(WorkNote(title, text)); });
}

// Puts the work area first and, below it, the local routines when no AI key is available. The key
// is read once, while the section is being built, so a key set later only counts when the section
// is built again.
QWidget *AgentsViews::section(const Services &services, std::function<void()> openChat, QWidget *parent)
{
    auto *section = new QWidget(parent);
    section->setObjectName(QStringLiteral("agentsSection"));
    auto *stack = new QVBoxLayout(section);
    stack->addWidget(new AgentsView(services.store, services.runner, services.clock, openChat, section));
    // Without a key the team still works: its local routines come next.
    if (!services.secrets || AIKey::read(*services.secrets).isEmpty())
        stack->addWidget(new LocalRoutinesView(
            services.store, services.clock,
            [&store = services.store, section] { Kit::openSheet(new PeopleView(store, section)); }, section));
    stack->addStretch(1);
    return section;
}
