// The runner over the real gateway, HTTP helper and a stand-in of the
// provider on 127.0.0.1: the window keeps running while the request is out,
// and a cancel reaches the transfer.
#include "ai_standin.h"
#include "runner_fixture.h"
#include "until.h"

#include "platform/ai_key.h"
#include "platform/memory_secret_store.h"
#include "agents/services/openai_gateway.h"
#include "platform/qt_http_client.h"


namespace {

struct ProviderRun : RunnerFixture {
    HttpStandIn server;
    QtHttpClient http;
    MemorySecretStore secrets;
    OpenAIGateway gateway{http, secrets};

    void SetUp() override
    {
        RunnerFixture::SetUp();
        qputenv("OPENAI_BASE_URL", server.url(QStringLiteral("/v1")).toEncoded());
        AIKey::save(secrets, QStringLiteral("sk-integração"));
        runner.setGateway(&gateway);
    }
    void TearDown() override
    {
        qunsetenv("OPENAI_BASE_URL");
        RunnerFixture::TearDown();
    }
    // Turns the loop until no run is in flight; counts the ticks of a
    // 10 ms timer meanwhile, as the window's own timers would tick.
    int waitForRun()
    {
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(10);
        drive::until([this] { return !runner.activeID(); }, 20000, "the run to end");
        drive::written(*store);
        return ticks;
    }
};

} // namespace

TEST_F(ProviderRun, TheRequestRunsOnTheEventLoopAndTheAnswerIsStored)
{
    const QByteArray reply = ai::response({ai::message({ai::text(QStringLiteral("Três ideias de posts."))})},
                                          "\"completed\"", ai::usage(812, 64));
    server.handler = [reply](const HttpStandIn::Request &) {
        HttpStandIn::Reply r{200, reply};
        r.delayMs = 300;
        return r;
    };
    startRun(post, studio);
    ASSERT_FALSE(store->error());
    EXPECT_TRUE(runner.activeID()); // start returned at once, the run in flight
    EXPECT_EQ(runs().last().state, RunState::running);
    const int ticks = waitForRun();
    EXPECT_GE(ticks, 5); // the loop kept turning while the provider thought
    const AgentRun run = runs().last();
    EXPECT_EQ(run.state, RunState::review);
    EXPECT_EQ(run.output, QStringLiteral("Três ideias de posts."));
    EXPECT_EQ(run.inputTokens, 812);
    EXPECT_EQ(run.outputTokens, 64);
    EXPECT_EQ(storedPost().status, WorkStatus::review);
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].header("Authorization"), QStringLiteral("Bearer sk-integração").toUtf8());
    // The request the runner builds from the task's context, and the reply,
    // as the provider publishes them.
    EXPECT_EQ(schemaCheck({server.requests[0].body}, QStringLiteral("openai/responses-request.schema.json")),
              QStringList{QStringLiteral("ok")})
        << server.requests[0].body.constData();
    EXPECT_EQ(schemaCheck({reply}, QStringLiteral("openai/response.schema.json")), QStringList{QStringLiteral("ok")});
}

TEST_F(ProviderRun, ACancelDuringTheTransferCancelsTheRun)
{
    server.handler = [](const HttpStandIn::Request &) {
        HttpStandIn::Reply r;
        r.mode = HttpStandIn::Reply::Mode::drip; // a body that never ends
        return r;
    };
    startRun(post, studio);
    ASSERT_TRUE(runner.activeID());
    QTimer::singleShot(150, &runner, [&] { runner.cancel(); });
    waitForRun();
    const AgentRun run = runs().last();
    EXPECT_EQ(run.state, RunState::cancelled);
    EXPECT_EQ(run.error, QStringLiteral("Cancelado pelo utilizador."));
    EXPECT_EQ(storedPost().status, WorkStatus::todo);
    EXPECT_FALSE(store->error());
}

TEST_F(ProviderRun, AKeyWithALineBreakIsRefusedWithoutARequest)
{
    AIKey::save(secrets, QStringLiteral("sk-1\nX-Other: 2"));
    startRun(post, studio);
    waitForRun();
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_EQ(runs().last().state, RunState::failed);
    EXPECT_EQ(runs().last().error, TextAI::badKeyMessage());
}
