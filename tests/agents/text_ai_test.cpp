#include "ai_standin.h"
#include "testing.h"

#include "platform/memory_secret_store.h"
#include "agents/services/openai_gateway.h"
#include "platform/qt_http_client.h"

#include <QTimer>

namespace {

// Expected when a reply is completed but yields nothing beyond blanks, refusals or malformed
// output.
const QString noText = QStringLiteral("A IA não devolveu uma proposta em texto.");
// Expected whenever the status is not the string "completed": another value, a number, no status,
// or a top level that is no object. Text that did arrive is then not returned.
const QString incomplete = QStringLiteral("A geração ficou incompleta. Não foi guardada como uma entrega concluída.");
// Shared by the idle time-out and the dropped connection, which the outcome does not tell apart.
const QString contact = QStringLiteral("Não foi possível contactar a IA. Verifica a Internet e tenta novamente.");

struct Provider : ::testing::Test {
    HttpStandIn server;
    QtHttpClient http;
    MemorySecretStore secrets;
    // Holds on to http and secrets, so it must stay declared after them: members are built in this
    // order and destroyed in reverse.
    OpenAIGateway gateway{http, secrets};

    void SetUp() override { qputenv("OPENAI_BASE_URL", server.url(QStringLiteral("/v1")).toEncoded()); }
    // The variable belongs to the whole process; left set, it would point later tests at a server
    // that is gone.
    void TearDown() override { qunsetenv("OPENAI_BASE_URL"); }

    // Answers every request with `status` and `body`.
    void reply(int status, const QByteArray &body)
    {
        // Status and body are captured by value because the handler runs after reply() has
        // returned.
        server.handler = [status, body](const HttpStandIn::Request &) { return HttpStandIn::Reply{status, body}; };
    }
    // The key travels in the request itself; the fixture's secret store stays empty in these
    // tests.
    AIOutcome run(const AIRequest &request = {QStringLiteral("gpt-4.1-mini"), QStringLiteral("sk-test"),
                                              QStringLiteral("És um assistente."), QStringLiteral("{\"task\":\"x\"}")})
    {
        const auto out = ai::ask(gateway, request);
        EXPECT_TRUE(out);
        // An empty answer has already been recorded as a failure above; the substitute lets the
        // caller read an outcome without checking again.
        return out.value_or(AIOutcome::failure(QStringLiteral("no answer")));
    }
};

// Each kind of reply the gateway reads. `onContract` marks the replies shaped
// as the provider's published schema says real ones are.
struct ReplyCase {
    const char *name;
    int status;
    QByteArray body;
    QString text;       // expected result text, when `error` is empty
    QString error;      // expected message (prefix for the JSON reader's)
    // nullopt means the count must be absent, which is not the same as zero. Rows that expect an
    // error do not compare the counts.
    std::optional<qint64> in = std::nullopt, out = std::nullopt;
    // False keeps a row out of the schema test. The 299 row needs it despite its well-formed body,
    // because that test files each status other than 200 under error bodies.
    bool onContract = true;
};

// Text parts are joined by a line break, within an item and across items: "A" and "B" give "A\nB",
// and an empty part before "B" gives "\nB". Refusals and reasoning add neither text nor break.
// Rows that do not pass usage expect 10 and 20, the helper's default; an empty QByteArray leaves
// out the status or the usage.
QList<ReplyCase> replyCases()
{
    using namespace ai;
    // Tolerance differs by place. A part whose text is a number is skipped and the next one is
    // used, but a bare string among the output items voids the whole output. The document is read
    // to its end first, so a broken tail loses the text before it. Of two equal keys the first
    // counts. A count of 1.5 is dropped while the 7 beside it is kept. From 300 on the status
    // decides, so the HTML body of the 500 never reaches the JSON reader.
    return {
        {"one text, spaces kept", 200, response({message({text(QStringLiteral("  Proposta  "))})}), QStringLiteral("  Proposta  "), {}, 10, 20},
        {"two parts of one item", 200, response({message({text(QStringLiteral("A")), text(QStringLiteral("B"))})}), QStringLiteral("A\nB"), {}, 10, 20},
        {"two items, reasoning between", 200, response({message({text(QStringLiteral("A"))}), reasoning(), message({text(QStringLiteral("B"))})}), QStringLiteral("A\nB"), {}, 10, 20},
        {"an empty part keeps its line", 200, response({message({text(QString()), text(QStringLiteral("B"))})}), QStringLiteral("\nB"), {}, 10, 20},
        {"refusal parts are not text", 200, response({message({ai::refusal(QStringLiteral("Não posso")), text(QStringLiteral("Sim"))})}), QStringLiteral("Sim"), {}, 10, 20},
        {"no usage", 200, response({message({text(QStringLiteral("T"))})}, "\"completed\"", QByteArray()), QStringLiteral("T"), {}, std::nullopt, std::nullopt},
        {"only a refusal", 200, response({message({ai::refusal(QStringLiteral("Não posso"))})}), {}, noText},
        {"blank text", 200, response({message({text(QStringLiteral("\n  "))})}), {}, noText},
        {"no output", 200, response({}), {}, noText},
        {"incomplete with text", 200, response({message({text(QStringLiteral("Meio"))})}, "\"incomplete\"", usage(1, 2), R"({"reason":"max_output_tokens"})"), {}, incomplete},
        {"no status", 200, response({message({text(QStringLiteral("T"))})}, QByteArray()), {}, incomplete},
        {"status not a string", 200, R"({"status":1,"output":[]})", {}, incomplete, {}, {}, false},
        {"the first of two statuses", 200, R"({"status":"completed","output":[{"content":[{"type":"output_text","text":"x"}]}],"status":"failed"})", QStringLiteral("x"), {}, {}, {}, false},
        {"output holding a text", 200, R"({"status":"completed","output":[{"content":[{"type":"output_text","text":"x"}]},"y"]})", {}, noText, {}, {}, false},
        {"a broken tail after the text", 200, R"({"status":"completed","output":[{"content":[{"type":"output_text","text":"x"}]}],"usage":{"input_tokens":1,)", {}, QStringLiteral("O documento não é JSON válido"), {}, {}, false},
        {"top level array", 200, "[]", {}, incomplete, {}, {}, false},
        {"text not a string is skipped", 200, R"({"status":"completed","output":[{"content":[{"type":"output_text","text":5},{"type":"output_text","text":"x"}]}]})", QStringLiteral("x"), {}, {}, {}, false},
        {"fractional count is absent", 200, R"({"status":"completed","output":[{"content":[{"type":"output_text","text":"x"}]}],"usage":{"input_tokens":1.5,"output_tokens":7}})", QStringLiteral("x"), {}, std::nullopt, 7, false},
        {"empty body", 200, "", {}, QStringLiteral("O documento não é JSON válido"), {}, {}, false},
        {"2xx upper edge", 299, response({message({text(QStringLiteral("T"))})}), QStringLiteral("T"), {}, 10, 20, false},
        {"401", 401, errorBody("invalid_request_error", "Incorrect API key", "invalid_api_key"), {}, QStringLiteral("A chave de API foi recusada. Configura-a em Conversar.")},
        {"429", 429, errorBody("insufficient_quota", "Quota", "insufficient_quota"), {}, QStringLiteral("A API atingiu um limite ou não tem saldo. Verifica a conta do fornecedor.")},
        {"500, body not read", 500, "<html>oops", {}, QStringLiteral("A IA recusou o pedido (HTTP 500). Verifica o modelo e o acesso da conta."), {}, {}, false},
        {"300", 300, "", {}, QStringLiteral("A IA recusou o pedido (HTTP 300). Verifica o modelo e o acesso da conta."), {}, {}, false},
    };
}

} // namespace

TEST_F(Provider, SendsOneCompactRequestWithTheKeyAndTheContextAsAString)
{
    reply(200, ai::response({ai::message({ai::text(QStringLiteral("Ok"))})}));
    const AIRequest req{QStringLiteral("gpt-4.1-mini"), QStringLiteral("sk-abc"), QStringLiteral("Papel: a/b"),
                        QStringLiteral(R"({"task":"Post\/Instagram","detail":"á"})")};
    run(req);
    // Asserted, not expected, since the next line indexes the list.
    ASSERT_EQ(server.requests.size(), 1);
    const auto &r = server.requests[0];
    EXPECT_EQ(r.method, "POST");
    // The base address ends in /v1; the gateway adds the rest of the path.
    EXPECT_EQ(r.path, "/v1/responses");
    EXPECT_EQ(r.header("Authorization"), "Bearer sk-abc");
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    // Compared byte for byte, so key order, spacing and escapes all count. The context is embedded
    // as a string, not as an object, and is therefore escaped again: its \/ becomes \\\/, one
    // escaped backslash and one escaped slash, while á stays plain UTF-8.
    EXPECT_EQ(r.body, QStringLiteral(R"({"model":"gpt-4.1-mini","instructions":"Papel: a\/b","input":"{\"task\":\"Post\\\/Instagram\",\"detail\":\"á\"}","store":false,"max_output_tokens":2500})").toUtf8());
}

TEST_F(Provider, ReadsEachKindOfReply)
{
    for (const ReplyCase &c : replyCases()) {
        SCOPED_TRACE(c.name);
        reply(c.status, c.body);
        const AIOutcome o = run();
        EXPECT_FALSE(o.cancelled);
        if (c.error.isEmpty()) {
            // A failed assertion leaves the whole test, so the rows after it are not tried; the
            // expectations below let the loop go on.
            ASSERT_TRUE(o.result) << o.error.toStdString();
            EXPECT_EQ(o.result->text, c.text);
            EXPECT_EQ(o.result->inputTokens, c.in);
            EXPECT_EQ(o.result->outputTokens, c.out);
        } else {
            EXPECT_FALSE(o.result);
            // A prefix is enough because the JSON reader adds its own detail after the fixed
            // words.
            EXPECT_TRUE(o.error.startsWith(c.error)) << o.error.toStdString();
        }
    }
}

TEST_F(Provider, RefusesAKeyThatCouldForgeHeadersBeforeSendingAnything)
{
    // A good reply is waiting, so a key that slipped through would give a result and a recorded
    // request instead of the expected message.
    reply(200, ai::response({ai::message({ai::text(QStringLiteral("T"))})}));
    // CR and LF would end the Authorization line and start another header; tab and 0x7f are
    // control characters too. An empty key gets the same message.
    for (const QString &key : {QStringLiteral("sk-1\r\nX-Evil: 1"), QStringLiteral("sk-\n"), QStringLiteral("sk\t1"),
                               QStringLiteral("sk\x7f"), QString()}) {
        const AIOutcome o = run({QStringLiteral("m"), key, QStringLiteral("i"), QStringLiteral("x")});
        EXPECT_EQ(o.error, TextAI::badKeyMessage());
    }
    EXPECT_TRUE(server.requests.isEmpty());
}

// Cancellation sets the flag and leaves the error empty; the other endings do the reverse. The
// limits set on the gateway carry over from step to step, so the order of the steps matters.
TEST_F(Provider, TellsCancellationTimeOutsAndOversizeApart)
{
    using M = HttpStandIn::Reply::Mode;
    auto mode = [&](M m) {
        server.handler = [m](const HttpStandIn::Request &) {
            HttpStandIn::Reply r;
            r.mode = m;
            return r;
        };
    };
    const AIRequest req{QStringLiteral("m"), QStringLiteral("sk"), QStringLiteral("i"), QStringLiteral("x")};

    mode(M::hold);
    auto o = ai::ask(gateway, req, [](std::function<void()> stop) { QTimer::singleShot(50, stop); });
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->cancelled);
    EXPECT_TRUE(o->error.isEmpty());

    // The server still holds its reply, so nothing arrives and the idle limit ends the wait.
    gateway.idleTimeoutMs = 300;
    o = ai::ask(gateway, req);
    ASSERT_TRUE(o);
    EXPECT_FALSE(o->cancelled);
    EXPECT_EQ(o->error, contact);

    mode(M::drip);
    // Raised above the overall limit of 700 ms, so that the overall limit is the one that strikes.
    gateway.idleTimeoutMs = 5000;
    gateway.overallTimeoutMs = 700;
    o = ai::ask(gateway, req);
    ASSERT_TRUE(o);
    EXPECT_FALSE(o->cancelled);
    EXPECT_EQ(o->error, TextAI::tooSlowMessage());

    mode(M::flood);
    // Raised again to leave the flood time to pass 1 << 20 bytes, 1,048,576, before the clock can
    // end the request.
    gateway.overallTimeoutMs = 20000;
    gateway.maxReplyBytes = 1 << 20;
    o = ai::ask(gateway, req);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->error, TextAI::tooLargeMessage());

    mode(M::drop);
    o = ai::ask(gateway, req);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->error, contact);
}

TEST(ProviderAddress, FollowsOpenAIBaseUrlButNeverSendsTheKeyInTheClear)
{
    qunsetenv("OPENAI_BASE_URL");
    EXPECT_EQ(OpenAIGateway::endpoint()->toString(), QStringLiteral("https://api.openai.com/v1/responses"));
    const QList<QPair<QByteArray, QString>> cases = {
        {"https://proxy.example.pt/openai/v1/", QStringLiteral("https://proxy.example.pt/openai/v1/responses")},
        {"http://127.0.0.1:8080/v1", QStringLiteral("http://127.0.0.1:8080/v1/responses")},
        {"http://localhost:8080/v1", QStringLiteral("http://localhost:8080/v1/responses")},
        {"http://api.example.pt/v1", QString()},
        {"ftp://127.0.0.1/v1", QString()},
        {"https://user:pw@api.example.pt/v1", QString()},
        {"nonsense", QString()},
    };
    for (const auto &c : cases) {
        qputenv("OPENAI_BASE_URL", c.first);
        const auto url = OpenAIGateway::endpoint();
        EXPECT_EQ(url ? url->toString() : QString(), c.second) << c.first.constData();
    }
    qunsetenv("OPENAI_BASE_URL");
}

// What the gateway sends, and the replies the stand-in gives above as the
// provider's, against the provider's published schemas; the checker must
// also reject a request the provider would.
using ProviderContract = Provider;

TEST_F(ProviderContract, RequestsAndCannedRepliesFollowTheSchemas)
{
    reply(200, ai::response({ai::message({ai::text(QStringLiteral("Ok"))})}));
    // Chosen for what escaping can spoil: quotes, a line break, a tab, characters outside ASCII
    // and an empty context.
    const QList<AIRequest> asked = {
        {QStringLiteral("gpt-4.1-mini"), QStringLiteral("sk-test"), QStringLiteral("És um assistente."),
         QStringLiteral("{\"task\":\"x\"}")},
        {QStringLiteral("gpt-4.1-mini"), QStringLiteral("sk-abc"), QStringLiteral("Papel: a/b"),
         QStringLiteral(R"({"task":"Post\/Instagram","detail":"á \"citação\"\n€ 😀"})")},
        {QStringLiteral("o4-mini"), QStringLiteral("sk-x"), QStringLiteral("Linha 1\nLinha 2\t«fim»"), QString()},
    };
    for (const AIRequest &r : asked)
        run(r);
    QList<QByteArray> requests = pluck(server.requests, &HttpStandIn::Request::body);
    ASSERT_EQ(requests.size(), asked.size());
    // Appended last as the one body that must be refused; a checker that accepted everything would
    // fail here.
    requests.append(R"({"model":"m","instructions":"i","input":"x","store":false,"max_output_tokens":10})");
    QStringList results = schemaCheck(requests, QStringLiteral("openai/responses-request.schema.json"));
    ASSERT_EQ(results.size(), requests.size()) << results.join('\n').toStdString();
    // Takes the refused body's verdict off the end: four verdicts become three, and index i again
    // pairs each with its request.
    EXPECT_TRUE(results.takeLast().startsWith(QStringLiteral("invalid")));
    for (qsizetype i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i], QStringLiteral("ok")) << requests[i].constData();

    QList<QByteArray> replies, errors;
    for (const ReplyCase &c : replyCases())
        if (c.onContract)
            (c.status == 200 ? replies : errors).append(c.body);
    // With an empty list the loops below would check nothing and still pass.
    ASSERT_FALSE(replies.isEmpty());
    ASSERT_FALSE(errors.isEmpty());
    results = schemaCheck(replies, QStringLiteral("openai/response.schema.json"));
    ASSERT_EQ(results.size(), replies.size()) << results.join('\n').toStdString();
    for (qsizetype i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i], QStringLiteral("ok")) << replies[i].constData();

    // Error bodies have a shape of their own, so the schema's ErrorResponse is named instead of
    // the default used for replies.
    results = schemaCheck(errors, QStringLiteral("openai/response.schema.json"), QStringLiteral("ErrorResponse"));
    ASSERT_EQ(results.size(), errors.size());
    for (qsizetype i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i], QStringLiteral("ok")) << errors[i].constData();
}
