/*
 * Drives the gateway over a fake client with a result queued beforehand, then with none queued so
 * that the request waits to be cancelled.
 */
#include "testing.h"

#include "platform/fake_http_client.h"
#include "platform/memory_secret_store.h"
#include "agents/services/openai_gateway.h"

#include <QCoreApplication>

namespace {
void turn()
{
    // processEvents() returns at once when nothing is pending, so several passes let an answer
    // that takes more than one posted event arrive.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}
} // namespace

// The fake answers as the real helper does: later, once, and with a
// cancellation when asked to stop; the gateway hands it the bounds it set.
TEST(FakeHttpClient, AnswersLaterOnceAndHonoursCancel)
{
    // The default address is expected below, so a base URL inherited from the environment must not
    // be set.
    qunsetenv("OPENAI_BASE_URL");
    FakeHttpClient http;
    MemorySecretStore secrets;
    OpenAIGateway gateway(http, secrets);
    gateway.overallTimeoutMs = 1234;

    HttpResult slow;
    slow.outcome = HttpResult::Outcome::overallTimeout;
    http.enqueue(slow);
    std::optional<AIOutcome> got;
    gateway.generate({QStringLiteral("m"), QStringLiteral("sk"), QStringLiteral("i"), QStringLiteral("x")},
                     [&](const AIOutcome &o) { got = o; });
    // Though its result was queued before the call, nothing may be answered from inside
    // generate().
    EXPECT_FALSE(got);
    turn();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->error, TextAI::tooSlowMessage());
    ASSERT_EQ(http.requests().size(), 1);
    EXPECT_EQ(http.requests()[0].url.toString(), QStringLiteral("https://api.openai.com/v1/responses"));
    EXPECT_EQ(http.requests()[0].overallTimeoutMs, 1234);

    int answers = 0;
    got.reset();
    auto stop = gateway.generate({QStringLiteral("m"), QStringLiteral("sk"), QStringLiteral("i"), QStringLiteral("x")},
                                 [&](const AIOutcome &o) { got = o; ++answers; });
    // The first request used up the only queued result, so this one stays open until stop().
    EXPECT_EQ(http.waiting(), 1);
    stop();
    turn();
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->cancelled);
    HttpResult late;
    late.outcome = HttpResult::Outcome::answered;
    late.status = 200;
    // The cancellation already settled the request, so a late 200 finds none waiting and the count
    // stays at 1.
    EXPECT_FALSE(http.answer(late));
    EXPECT_EQ(answers, 1);
}
