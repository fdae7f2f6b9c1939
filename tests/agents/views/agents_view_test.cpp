// The agents' work view driven as a user would, over the real gateway and a
// stand-in of the provider on 127.0.0.1: prepare, read the exact context,
// start, cancel, start again, then approve or send back the proposal.
#include "../ai_standin.h"
#include "../runner_fixture.h"
#include "drive.h"

#include "agents/context.h"
#include "agents/services/openai_gateway.h"
#include "agents/views/agents_view.h"
#include "agents/views/context_review_sheet.h"
#include "platform/ai_key.h"
#include "platform/memory_secret_store.h"
#include "platform/qt_http_client.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>

namespace {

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
    bool offersPrepare() const { return view->findChild<QPushButton *>(prepareName()); }
    static QString cardName(const AgentRun &run) { return QStringLiteral("runCard_") + run.id.toString(QUuid::WithoutBraces); }
    QWidget *runCard(const AgentRun &run, Here at = {}) { return find<QWidget>(cardName(run), at); }
    QString stateOf(const AgentRun &run)
    {
        QWidget *card = view->findChild<QWidget *>(cardName(run));
        return card ? need<QLabel>(card, QStringLiteral("runState"))->text() : QString();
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
    QLabel *context = find<QLabel>(sheet, QStringLiteral("contextReviewText"));
    EXPECT_FALSE(context->isVisible());
    drive::click(toggle);
    EXPECT_TRUE(context->isVisible());
    // The bytes shown are the bytes the runner will send.
    EXPECT_EQ(context->text(), AgentContext::input(post, studioData(), marta).text);
    EXPECT_EQ(context->textFormat(), Qt::PlainText);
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
    wait([&] { return view->findChild<QWidget *>(cardName(runs().last())) != nullptr; },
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
    const QList<QWidget *> cards = view->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^runCard_")));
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
    EXPECT_FALSE(runCard(run)->findChild<QPushButton *>(QStringLiteral("runApprove")));
    bool delivered = false;
    for (const WorkNote &n : studioData().notes)
        delivered |= n.title == QStringLiteral("Entrega · Post") && n.text == *run.output;
    EXPECT_TRUE(delivered);
    // Done, the task leaves Marta's card.
    EXPECT_FALSE(offersPrepare());
    EXPECT_FALSE(store->error());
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
    EXPECT_TRUE(offersPrepare());
    EXPECT_TRUE(studioData().notes.isEmpty());
}

TEST_F(AgentsViewTest, ARefusedContextHidesTheGroupAndTheRunnerSaysWhy)
{
    editAgent([](Bot &b) { b.suspended = true; });
    drive::settle();
    // A suspended agent has no card and her tasks are listed nowhere.
    EXPECT_FALSE(offersPrepare());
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
    // Reopen the sheet directly for the copy of the task, as the view would.
    editAgent([](Bot &b) { b.suspended = true; });
    bool show = false;
    ContextReviewSheet sheet(post, *store, runner, show, nullptr);
    sheet.show();
    drive::settle();
    EXPECT_FALSE(sheet.findChild<QToolButton *>(QStringLiteral("contextReviewShowContext")));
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
        auto *scroll = find<QScrollArea>(&sheet, QStringLiteral("contextReviewScroll"));
        QLabel *text = find<QLabel>(&sheet, QStringLiteral("contextReviewText"));
        ASSERT_TRUE(scroll && text);
        const int whole = text->heightForWidth(scroll->viewport()->width());
        EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, scrolls) << task.detail.size();
        if (scrolls)
            EXPECT_EQ(scroll->height(), 220);
        else
            EXPECT_GE(scroll->viewport()->height(), whole);
    }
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
    store->openSpace(office);
    drive::settle();
    QPushButton *briefing = find(view.get(), QStringLiteral("agentsSaveBriefing"));
    ASSERT_TRUE(briefing->isVisible());
    EXPECT_FALSE(offersPrepare()); // Marta works in the studio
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
    EXPECT_FALSE(runCard(gone)->findChild<QPushButton *>(QStringLiteral("runApprove")));
    for (QLabel *l : view->findChildren<QLabel *>())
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
    auto question = [&] {
        QLabel *l = view->findChild<QLabel *>(QStringLiteral("clientQuestionText"));
        return l && l->isVisible() ? l : nullptr;
    };
    ASSERT_TRUE(question());
    EXPECT_EQ(question()->text(), QStringLiteral("Para preparar conteúdos de Ana, falta a frequência de publicação. "
                                                 "Quantas publicações por semana?"));
    drive::click(need<QPushButton>(view, QStringLiteral("clientFrequency5")));
    const QList<WorkClient> stored = *studioData().clients;
    EXPECT_EQ(stored[2].frequency, 5);
    EXPECT_EQ(stored[2].name, QStringLiteral("Ana"));
    EXPECT_FALSE(stored[3].frequency);
    ASSERT_TRUE(question());
    EXPECT_TRUE(question()->text().contains(QStringLiteral("<b>Bea</b>")));
    EXPECT_EQ(question()->textFormat(), Qt::PlainText);

    const auto officeDeferred = data(office).deferredQuestions;
    drive::click(need<QPushButton>(view, QStringLiteral("clientQuestionDecline")));
    EXPECT_EQ(studioData().deferredQuestions, QList<QUuid>{bea.id});
    EXPECT_FALSE(studioData().clients->at(3).frequency);
    EXPECT_EQ(data(office).deferredQuestions, officeDeferred);
    EXPECT_FALSE(question());
    EXPECT_FALSE(store->error());
}
