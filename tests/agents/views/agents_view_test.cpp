// The agents' work view driven as a user would, over the real gateway and a
// stand-in of the provider on 127.0.0.1: prepare, read the exact context,
// start, cancel, start again, then approve or send back the proposal.
#include "../ai_standin.h"
#include "runner_fixture.h"
#include "drive.h"
#include "focus_trail.h"

#include "agents/context.h"
#include "agents/services/openai_gateway.h"
#include "agents/views/agents_view.h"
#include "agents/views/context_review_sheet.h"
#include "agents/views/run_outcomes.h"
#include "platform/ai_key.h"
#include "platform/memory_secret_store.h"
#include "platform/qt_http_client.h"
#include "writes.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>

namespace {

// Gives `window` the keyboard as a sheet it watches hides.
struct BackAtOnce : QObject {
    explicit BackAtOnce(QWidget *window) : window(window) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            QApplication::setActiveWindow(window);
        return false;
    }
    QWidget *window;
};

struct AgentsViewTest : RunnerFixture, Lookups<QPushButton> {
    HttpStandIn server;
    QtHttpClient http;
    MemorySecretStore secrets;
    OpenAIGateway gateway{http, secrets};
    int chats = 0;
    std::unique_ptr<AgentsView> view;

    void SetUp() override
    {
        RunnerFixture::SetUp();
        qputenv("OPENAI_BASE_URL", server.url(QStringLiteral("/v1")).toEncoded());
        AIKey::save(secrets, QStringLiteral("sk-vista"));
        runner.setGateway(&gateway);
        open();
    }
    void TearDown() override
    {
        view.reset();
        drive::settle();
        qunsetenv("OPENAI_BASE_URL");
        RunnerFixture::TearDown();
    }
    void open()
    {
        view = std::make_unique<AgentsView>(*store, runner, clock, [this] { ++chats; });
        view->resize(760, 900);
        view->show();
        drive::settle();
    }
    const QObject *lookIn() const override { return view.get(); }
    void wait(const std::function<bool()> &done, const std::string &what, Here at = {})
    {
        drive::until(done, 20000, what, at);
        drive::settle();
    }
    QString prepareName() const { return QStringLiteral("agentsPrepare_") + post.id.toString(QUuid::WithoutBraces); }
    QPushButton *prepareButton(Here at = {}) { return find(prepareName(), at); }

    static QString cardName(const AgentRun &run) { return QStringLiteral("runCard_") + run.id.toString(QUuid::WithoutBraces); }
    QWidget *runCard(const AgentRun &run, Here at = {}) { return find<QWidget>(cardName(run), at); }
    // The run's state as its card shows it, or nothing while it has none.
    QString stateOf(const AgentRun &run)
    {
        const QList<QWidget *> card = every(view.get(), cardName(run));
        return card.isEmpty() ? QString() : need<QLabel>(card.first(), QStringLiteral("runState"))->text();
    }
    void shot(const QString &file)
    {
        const QByteArray dir = qgetenv("OMBREL_SHOTS");
        if (!dir.isEmpty())
            view->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + file);
    }
    void answerWith(const QString &text)
    {
        const QByteArray reply = ai::response({ai::message({ai::text(text)})}, "\"completed\"", ai::usage(700, 40));
        server.handler = [reply](const HttpStandIn::Request &) { return HttpStandIn::Reply{200, reply}; };
    }
    // Prepare → start through the sheet; the sheet has closed when it returns.
    void prepareAndStart(Here at = {})
    {
        drive::click(prepareButton(at), at);
        drive::click(find(required(view->sheet(), QStringLiteral("the context review sheet"), at),
                          QStringLiteral("contextReviewStart"), at),
                     at);
        EXPECT_FALSE(view->sheet());
    }
};

} // namespace

TEST_F(AgentsViewTest, PrepareReadStartCancelStartAgainAndApprove)
{
    drive::click(prepareButton());
    ContextReviewSheet *sheet = view->sheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(find<QLabel>(sheet, QStringLiteral("contextReviewTask"))->text(), QStringLiteral("Post"));
    auto *toggle = find<QToolButton>(sheet, QStringLiteral("contextReviewShowContext"));
    ASSERT_TRUE(toggle);
    auto *context = find<QPlainTextEdit>(sheet, QStringLiteral("contextReviewText"));
    EXPECT_FALSE(context->isVisible());
    drive::click(toggle);
    EXPECT_TRUE(context->isVisible());
    // The bytes shown are the bytes the runner will send.
    EXPECT_EQ(context->toPlainText(), AgentContext::input(post, studioData(), marta).text);
    if (const QByteArray dir = qgetenv("OMBREL_SHOTS"); !dir.isEmpty())
        sheet->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/agents-context.png"));

    server.handler = [](const HttpStandIn::Request &) {
        HttpStandIn::Reply r;
        r.mode = HttpStandIn::Reply::Mode::drip; // the provider takes its time
        return r;
    };
    drive::click(find(sheet, QStringLiteral("contextReviewStart")));
    ASSERT_TRUE(runner.activeID());
    ASSERT_FALSE(store->error());
    wait([&] { return !every(view.get(), cardName(runs().last())).isEmpty(); },
         "the run's card " + cardName(runs().last()).toStdString());
    EXPECT_EQ(stateOf(runs().last()), QStringLiteral("A executar"));
    EXPECT_FALSE(prepareButton()->isEnabled());
    QPushButton *cancel = find(view.get(), QStringLiteral("agentsCancelRun"));
    EXPECT_TRUE(cancel->isVisible());
    shot(QStringLiteral("agents-running.png"));

    drive::click(cancel);
    wait([&] { return !runner.activeID() && !find(view.get(), QStringLiteral("agentsCancelRun"))->isVisible(); },
         "the run to end and its cancel button to go");
    EXPECT_EQ(stateOf(runs().last()), QStringLiteral("Cancelado"));
    EXPECT_TRUE(prepareButton()->isEnabled());

    // Markup in the answer stays text.
    answerWith(QStringLiteral("<b>Três</b> ideias de posts."));
    drive::click(prepareButton());
    ASSERT_TRUE(view->sheet());
    // The group opens as the user left it.
    EXPECT_TRUE(find<QToolButton>(view->sheet(), QStringLiteral("contextReviewShowContext"))->isChecked());
    drive::click(find(view->sheet(), QStringLiteral("contextReviewStart")));
    wait([&] { return !runner.activeID() && stateOf(runs().last()) == QStringLiteral("Para aprovação"); },
         "the run's card " + cardName(runs().last()).toStdString() + " to show its proposal");
    const AgentRun run = runs().last();
    ASSERT_EQ(run.state, RunState::review);
    EXPECT_EQ(stateOf(run), QStringLiteral("Para aprovação"));
    // Newest first.
    const QList<QWidget *> cards = needPrefixed(view.get(), QStringLiteral("runCard_"));
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards.first(), runCard(run));
    QLabel *output = find<QLabel>(runCard(run), QStringLiteral("runOutput"));
    EXPECT_FALSE(output->isVisible());
    drive::click(need<QToolButton>(runCard(run), QStringLiteral("runShowResult")));
    EXPECT_TRUE(output->isVisible());
    EXPECT_EQ(output->textFormat(), Qt::PlainText);
    EXPECT_EQ(output->text(), QStringLiteral("<b>Três</b> ideias de posts."));
    shot(QStringLiteral("agents-review.png"));

    drive::click(need<QPushButton>(runCard(run), QStringLiteral("runApprove")));
    drive::settle();
    EXPECT_EQ(stateOf(run), QStringLiteral("Concluído"));
    EXPECT_TRUE(absent<QPushButton>(runCard(run), QStringLiteral("runApprove")));
    bool delivered = false;
    for (const WorkNote &n : studioData().notes)
        delivered |= n.title == QStringLiteral("Entrega · Post") && n.text == *run.output;
    EXPECT_TRUE(delivered);
    // Done, the task leaves Marta's card.
    EXPECT_TRUE(lacks(prepareName()));
    EXPECT_FALSE(store->error());
}

// Worked from the keyboard: "Enviar e iniciar" and "Aprovar e guardar
// entrega" leave the keyboard on a control of the screen, never passing by
// one on its way out; the run's end is said where the user is, and the
// review's two buttons say whose proposal they act on.
TEST_F(AgentsViewTest, TheKeyboardStaysOnTheScreenAndTheRunsEndIsHeard)
{
    AgentsViews::announceRunOutcomes(runner, *store, view.get());
    answerWith(QStringLiteral("Rascunho"));
    // The provider takes a while: the window has the keyboard back before the run ends.
    server.handler = [answer = server.handler](const HttpStandIn::Request &r) {
        HttpStandIn::Reply reply = answer(r);
        reply.delayMs = 2000;
        return reply;
    };
    drive::activate(view.get());
    const auto inView = [this] { return view->isAncestorOf(QApplication::focusWidget()); };
    const auto heard = drive::heard;

    QPushButton *prepare = prepareButton();
    prepare->setFocus(Qt::TabFocusReason);
    drive::key(prepare, Qt::Key_Return);
    ASSERT_TRUE(view->sheet());
    drive::activate(view->sheet());
    QPushButton *start = find(view->sheet(), QStringLiteral("contextReviewStart"));
    start->setFocus(Qt::TabFocusReason);
    FocusTrail trail(view.get());
    drive::key(start, Qt::Key_Return);
    // The screen is drawn again before the window manager hands the window
    // the keyboard back.
    for (int i = 0; i < 4; ++i)
        drive::settle();
    drive::activate(view.get());
    // While it runs, the keyboard rests on a control there to act on.
    ASSERT_TRUE(runner.activeID()) << "the run ended before the window had the keyboard back";
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("agentsCancelRun"));
    wait([&] { return !runner.activeID() && stateOf(runs().last()) == QStringLiteral("Para aprovação"); },
         "the run's card " + cardName(runs().last()).toStdString() + " to show its proposal");
    wait([&] { return inView(); }, "the keyboard back on the screen");
    EXPECT_EQ(trail.lost(), QStringList()) << trail.names().join(u' ').toStdString();
    EXPECT_EQ(trail.gone(), QStringList()) << trail.names().join(u' ').toStdString();
    EXPECT_EQ(heard(), QStringLiteral("Para aprovação: Post"));

    const AgentRun run = runs().last();
    auto *approve = need<QPushButton>(runCard(run), QStringLiteral("runApprove"));
    for (const char *name : {"runApprove", "runSendBack"})
        EXPECT_EQ(QAccessible::queryAccessibleInterface(need<QPushButton>(runCard(run), QString::fromLatin1(name)))
                      ->text(QAccessible::Description),
                  QStringLiteral("Post"))
            << name;
    approve->setFocus(Qt::TabFocusReason);
    FocusTrail approving(view.get());
    drive::key(approve, Qt::Key_Return);
    wait([&] { return stateOf(run) == QStringLiteral("Concluído") && inView(); }, "the approved run with the keyboard");
    EXPECT_EQ(approving.lost(), QStringList()) << approving.names().join(u' ').toStdString();
    EXPECT_EQ(approving.gone(), QStringList()) << approving.names().join(u' ').toStdString();
    // The approved run's card, its result still there to read.
    EXPECT_TRUE(runCard(run)->isAncestorOf(QApplication::focusWidget()))
        << QApplication::focusWidget()->objectName().toStdString();
}

// "Enviar e iniciar" from the keyboard: the keyboard goes from the sheet
// straight to "Cancelar execução", however soon the window has it back,
// never by the "Preparar proposta" that opened the sheet (heard for nothing,
// disabled as the run starts).
TEST_F(AgentsViewTest, StartingARunTakesTheKeyboardFromTheSheetStraightToCancel)
{
    server.handler = [](const HttpStandIn::Request &) {
        HttpStandIn::Reply r;
        r.mode = HttpStandIn::Reply::Mode::drip;
        return r;
    };
    drive::activate(view.get());
    QPushButton *prepare = prepareButton();
    prepare->setFocus(Qt::TabFocusReason);
    drive::key(prepare, Qt::Key_Space);
    ASSERT_TRUE(view->sheet());
    drive::activate(view->sheet());
    QPushButton *start = find(view->sheet(), QStringLiteral("contextReviewStart"));
    start->setFocus(Qt::TabFocusReason);
    FocusTrail trail(view.get());
    // The window has the keyboard back the moment the sheet hides, the
    // soonest a window manager could give it.
    BackAtOnce back(view.get());
    view->sheet()->installEventFilter(&back);
    drive::key(start, Qt::Key_Space);
    ASSERT_TRUE(runner.activeID());
    EXPECT_EQ(drive::focusName(), QStringLiteral("agentsCancelRun"));
    EXPECT_EQ(trail.names(), QStringList{QStringLiteral("agentsCancelRun")});
}

TEST_F(AgentsViewTest, SendingBackCancelsTheProposalAndKeepsTheTaskPending)
{
    answerWith(QStringLiteral("Rascunho"));
    prepareAndStart();
    wait([&] { return !runner.activeID() && stateOf(runs().last()) == QStringLiteral("Para aprovação"); },
         "the run's card " + cardName(runs().last()).toStdString() + " to show its proposal");
    const AgentRun run = runs().last();
    drive::click(need<QPushButton>(runCard(run), QStringLiteral("runSendBack")));
    drive::settle();
    EXPECT_EQ(stateOf(run), QStringLiteral("Cancelado"));
    EXPECT_EQ(storedPost().status, WorkStatus::progress);
    EXPECT_TRUE(prepareButton());
    EXPECT_TRUE(studioData().notes.isEmpty());
}

TEST_F(AgentsViewTest, ARefusedContextHidesTheGroupAndTheRunnerSaysWhy)
{
    editAgent([](Bot &b) { b.suspended = true; });
    drive::settle();
    // A suspended agent has no card and her tasks are listed nowhere.
    EXPECT_TRUE(lacks(prepareName()));
    editAgent([](Bot &b) { b.suspended = false; });
    drive::settle();
    drive::click(prepareButton());
    ASSERT_TRUE(view->sheet());
    // Suspended while the sheet is open: the group is computed when drawn,
    // the runner refuses at start.
    editAgent([](Bot &b) { b.suspended = true; });
    QPointer<ContextReviewSheet> sheet = view->sheet();
    drive::click(find(sheet, QStringLiteral("contextReviewStart")));
    EXPECT_FALSE(view->sheet());
    EXPECT_FALSE(runner.activeID());
    EXPECT_TRUE(store->error());
    EXPECT_TRUE(runs().isEmpty());
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(AgentsViewTest, NoContextGroupForASuspendedAgentsTask)
{
    // Reopen the sheet directly for the copy of the task, as the view would:
    // the group is there for an active agent, and not once she is suspended.
    bool show = false;
    {
        ContextReviewSheet active(post, *store, runner, show, nullptr);
        EXPECT_TRUE(find<QToolButton>(&active, QStringLiteral("contextReviewShowContext")));
    }
    editAgent([](Bot &b) { b.suspended = true; });
    ContextReviewSheet sheet(post, *store, runner, show, nullptr);
    sheet.show();
    drive::settle();
    EXPECT_TRUE(absent<QToolButton>(&sheet, QStringLiteral("contextReviewShowContext")));
    drive::click(find(&sheet, QStringLiteral("contextReviewCancel")));
    EXPECT_TRUE(runs().isEmpty());
}

TEST_F(AgentsViewTest, TheExactContextShowsWholeUpTo220PointsThenScrolls)
{
    WorkTask longer = post;
    longer.detail = QString(QStringLiteral("Texto longo do briefing para a semana. ")).repeated(80);
    // A short context is shown whole, in a box of its own height; a long one
    // fills the 220 points and scrolls.
    for (const auto &[task, scrolls] : {std::pair(post, false), std::pair(longer, true)}) {
        bool show = false;
        ContextReviewSheet sheet(task, *store, runner, show, nullptr);
        sheet.show();
        drive::settle();
        drive::click(find<QToolButton>(&sheet, QStringLiteral("contextReviewShowContext")));
        auto *text = find<QPlainTextEdit>(&sheet, QStringLiteral("contextReviewText"));
        EXPECT_EQ(text->verticalScrollBar()->maximum() > 0, scrolls) << task.detail.size();
        if (scrolls)
            EXPECT_EQ(text->height(), 220);
        else
            EXPECT_LT(text->height(), 220);
    }
}

// The exact context is a document a reader moves through: a read-only text
// named by what it is, a stop of Tab that Tab leaves again, whose lines the
// reader's caret reaches.
TEST_F(AgentsViewTest, TheExactContextIsAReadOnlyTextAReaderMovesThrough)
{
    bool show = true;
    ContextReviewSheet sheet(post, *store, runner, show, nullptr);
    sheet.show();
    drive::settle();
    drive::activate(&sheet);
    auto *text = find<QPlainTextEdit>(&sheet, QStringLiteral("contextReviewText"));
    ASSERT_TRUE(text->isVisible());
    QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(text);
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->role(), QAccessible::EditableText);
    EXPECT_EQ(heard->text(QAccessible::Name), QStringLiteral("Contexto exato"));
    EXPECT_TRUE(heard->state().readOnly);
    QAccessibleTextInterface *lines = heard->textInterface();
    ASSERT_TRUE(lines);
    const QString context = AgentContext::input(post, studioData(), marta).text;
    EXPECT_EQ(lines->text(0, lines->characterCount()), context);

    // Tab from the disclosure reaches it; the arrows move its caret; Tab
    // goes on to the sheet's buttons.
    auto *toggle = find<QToolButton>(&sheet, QStringLiteral("contextReviewShowContext"));
    toggle->setFocus(Qt::TabFocusReason);
    drive::key(toggle, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), text);
    const int before = lines->cursorPosition();
    drive::key(text, Qt::Key_Down);
    EXPECT_GT(lines->cursorPosition(), before);
    EXPECT_EQ(text->toPlainText(), context) << "nothing typed into it";
    drive::key(text, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("contextReviewCancel"));
}

TEST_F(AgentsViewTest, TheDailyLimitStepperPersistsWithinOneToHundred)
{
    auto *limit = find<QSpinBox>(view.get(), QStringLiteral("agentsDailyLimit"));
    auto *label = find<QLabel>(view.get(), QStringLiteral("agentsDailyLimitLabel"));
    EXPECT_EQ(limit->value(), Setting::dailyRunLimit.fallback());
    EXPECT_EQ(label->text(), QStringLiteral("Limite diário: 10 pedidos iniciados"));
    limit->setValue(0);
    EXPECT_EQ(limit->value(), 1);
    limit->setValue(500);
    EXPECT_EQ(limit->value(), 100);
    limit->stepDown();
    EXPECT_EQ(preferences.values.value(Setting::dailyRunLimit.key()), 99); // kept where the runs read it
    EXPECT_EQ(label->text(), QStringLiteral("Limite diário: 99 pedidos iniciados"));
    open();
    EXPECT_EQ(find<QSpinBox>(view.get(), QStringLiteral("agentsDailyLimit"))->value(), 99);
}

TEST_F(AgentsViewTest, TheStepperShowsTheKeptLimitWithinOneToHundred)
{
    const struct {
        const char *name;
        QVariant kept;
        int shown;
    } cases[] = {
        {"as a settings file gives it back", QStringLiteral("7"), 7},
        {"zero", 0, 1},
        {"beyond a hundred", 500, 100},
        {"no whole number", QStringLiteral("muitos"), Setting::dailyRunLimit.fallback()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        preferences.values.insert(Setting::dailyRunLimit.key(), c.kept);
        open();
        EXPECT_EQ(find<QSpinBox>(view.get(), QStringLiteral("agentsDailyLimit"))->value(), c.shown);
        EXPECT_EQ(preferences.values.value(Setting::dailyRunLimit.key()), c.kept); // showing is no writing
    }
}

TEST_F(AgentsViewTest, ConfigureOpensTheChatAndTheBriefingButtonIsOnlyInTheOffice)
{
    drive::click(find(view.get(), QStringLiteral("agentsConfigureAI")));
    EXPECT_EQ(chats, 1);
    EXPECT_FALSE(find(view.get(), QStringLiteral("agentsSaveBriefing"))->isVisible());
    opened(*store, office);
    drive::settle();
    QPushButton *briefing = find(view.get(), QStringLiteral("agentsSaveBriefing"));
    ASSERT_TRUE(briefing->isVisible());
    EXPECT_TRUE(lacks(prepareName())); // Marta works in the studio
    const qsizetype before = data(office).notes.size();
    drive::click(briefing);
    drive::click(briefing);
    const QList<WorkNote> notes = data(office).notes;
    ASSERT_EQ(notes.size(), before + 2);
    EXPECT_TRUE(notes.last().title.startsWith(QStringLiteral("Briefing · ")));
    EXPECT_EQ(notes.last().title, notes[before].title);
    EXPECT_FALSE(notes.last().projectID);
}

TEST_F(AgentsViewTest, RunsOfRemovedTasksAndRecordTextStayPlain)
{
    AgentRun gone(QUuid::createUuid(), marta.id, QStringLiteral("gpt-4.1-mini"), clock.now());
    gone.state = RunState::failed;
    gone.error = QStringLiteral("<i>Falha</i> do fornecedor");
    gone.inputTokens = 5; // one count only: no consumption line
    edit([&](WorkspaceData &d) {
        d.runs = QList<AgentRun>{gone};
        d.tasks[0].title = QStringLiteral("<b>Post</b>");
    });
    drive::settle();
    EXPECT_EQ(find<QLabel>(runCard(gone), QStringLiteral("runTitle"))->text(), QStringLiteral("Tarefa indisponível"));
    EXPECT_EQ(stateOf(gone), QStringLiteral("Falhou"));
    QLabel *error = find<QLabel>(runCard(gone), QStringLiteral("runError"));
    EXPECT_EQ(error->textFormat(), Qt::PlainText);
    for (QLabel *l : every<QLabel>(view.get()))
        EXPECT_FALSE(l->text().startsWith(QStringLiteral("Consumo")));
    QLabel *task = find<QLabel>(view.get(), QStringLiteral("agentTaskTitle"));
    EXPECT_EQ(task->text(), QStringLiteral("<b>Post</b>"));
    EXPECT_EQ(task->textFormat(), Qt::PlainText);
}

TEST_F(AgentsViewTest, ClientQuestionsAskOneClientAtATime)
{
    WorkClient zero{QStringLiteral("Zero")};
    zero.frequency = 0; // an answer already
    WorkClient old{QStringLiteral("Antiga")};
    old.archived = true;
    WorkClient bea{QStringLiteral("<b>Bea</b>")};
    edit([&](WorkspaceData &d) { d.clients = QList<WorkClient>{zero, old, ana, bea}; });
    drive::settle();
    // The question shown, or the end of the test; whether one is shown.
    auto question = [&](Here at = {}) { return findShown<QLabel>(QStringLiteral("clientQuestionText"), at); };
    auto asks = [&] { return shownNow<QLabel>(QStringLiteral("clientQuestionText")); };
    EXPECT_EQ(question()->text(), QStringLiteral("Para preparar conteúdos de Ana, falta a frequência de publicação. "
                                                 "Quantas publicações por semana?"));
    drive::click(need<QPushButton>(view, QStringLiteral("clientFrequency5")));
    const QList<WorkClient> stored = *studioData().clients;
    EXPECT_EQ(stored[2].frequency, 5);
    EXPECT_EQ(stored[2].name, QStringLiteral("Ana"));
    EXPECT_FALSE(stored[3].frequency);
    EXPECT_TRUE(question()->text().contains(QStringLiteral("<b>Bea</b>")));
    EXPECT_EQ(question()->textFormat(), Qt::PlainText);

    const auto officeDeferred = data(office).deferredQuestions;
    drive::click(need<QPushButton>(view, QStringLiteral("clientQuestionDecline")));
    EXPECT_EQ(studioData().deferredQuestions, QList<QUuid>{bea.id});
    EXPECT_FALSE(studioData().clients->at(3).frequency);
    EXPECT_EQ(data(office).deferredQuestions, officeDeferred);
    EXPECT_FALSE(asks());
    EXPECT_FALSE(store->error());
}
