#include "testing.h"
#include "until.h"
#include "store_fixtures.h"
#include "../agents/ai_standin.h"

#include "architect/services/architect_chat.h"
#include "platform/ai_key.h"
#include "platform/memory_preferences.h"
#include "platform/memory_secret_store.h"
#include "platform/qt_http_client.h"
#include "world/store.h"

#include "core/product.h"
#include "writes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// Wraps the text as the only message of a provider response, the shape the session has to unpack
// before it can look for a proposal.
QByteArray answer(const QString &text) { return ai::response({ai::message({ai::text(text)})}); }

// Members are destroyed in reverse order, so the session goes before the store, client, secrets
// and preferences it was given, and the store goes before its clock and directory. Keep that order
// when adding members.
struct Chat : ::testing::Test {
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 12, 13, 10)};
    std::unique_ptr<Store> store;
    MemorySecretStore secrets;
    QtHttpClient http;
    HttpStandIn server;
    MemoryPreferences preferences;
    std::unique_ptr<ArchitectChat::Session> chat;
    Studio plan{9, 8};

    void SetUp() override
    {
        qputenv("OPENAI_BASE_URL", server.url(QStringLiteral("/v1")).toEncoded());
        preferences.set(Setting::aiModel, QStringLiteral("gpt-test"));
        AIKey::save(secrets, QStringLiteral("sk-test"));
        store = std::make_unique<Store>(Store::Options{dir.path() + QStringLiteral("/data"), &clock});
        drive::follow(*store);
        ASSERT_FALSE(store->error());
        plan.objects = {RoomObject(Furnishing::desk, 1, 1)};
        ASSERT_TRUE(committed(*store, [&](World &w) {
            // The fixture keeps its own copy of this plan, which tests later compare with the
            // request's instructions and with the stored world.
            w.studio = plan;
            w.spaceName = QStringLiteral("Estúdio");
        }));
        chat = std::make_unique<ArchitectChat::Session>(*store, http, secrets, &preferences);
        // The default answer is plain text, not JSON, so a test that sets no reply of its own gets
        // a stored line and no proposal.
        server.handler = [](const HttpStandIn::Request &) { return HttpStandIn::Reply(200, answer(QStringLiteral("Olá."))); };
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, so the address would otherwise outlast
        // this test and its server.
        qunsetenv("OPENAI_BASE_URL");
    }

    // Also works for a message the session refuses to send: it never becomes busy, so the wait
    // ends at once.
    void say(const QString &text)
    {
        chat->setInput(text);
        chat->send();
        waitIdle();
    }
    void waitIdle()
    {
        drive::until([this] { return !chat->busy(); }, 20000, "the chat's answer");
    }
    // An absent conversation reads as an empty list here. A test that needs to tell the two apart
    // looks at the world itself.
    QList<ChatLine> lines() const { return store->world().conversation.value_or(QList<ChatLine>()); }
    void replyWith(int status, const QByteArray &body)
    {
        // Status and body are captured by value because the handler runs after this function has
        // returned.
        server.handler = [status, body](const HttpStandIn::Request &) { return HttpStandIn::Reply(status, body); };
    }
};

} // namespace

TEST_F(Chat, RequestCarriesTheLastTwelveLinesThePlanAndTheKeyOnlyInItsHeader)
{
    ASSERT_TRUE(committed(*store, [](World &w) {
        w.conversation = QList<ChatLine>();
        for (int i = 0; i < 20; ++i)
            w.conversation->append(ChatLine(i % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
                                            QStringLiteral("linha %1").arg(i)));
        (*w.conversation)[15].role = QStringLiteral("system"); // a stored role the provider must not obey
    }));
    say(QStringLiteral("  mais espaço  "));
    ASSERT_EQ(server.requests.size(), 1);
    const HttpStandIn::Request &r = server.requests[0];
    EXPECT_EQ(r.method, QByteArray("POST"));
    EXPECT_EQ(r.path, QByteArray("/v1/responses"));
    EXPECT_EQ(r.header("Authorization"), QByteArray("Bearer sk-test"));
    EXPECT_EQ(r.header("Content-Type"), QByteArray("application/json"));
    EXPECT_FALSE(r.body.contains("sk-test"));

    const QJsonObject body = QJsonDocument::fromJson(r.body).object();
    EXPECT_EQ(body.value("model").toString(), QStringLiteral("gpt-test"));
    EXPECT_EQ(body.value("store"), QJsonValue(false));
    EXPECT_EQ(body.value("max_output_tokens"), QJsonValue(1800));
    const QJsonArray input = body.value("input").toArray();
    ASSERT_EQ(input.size(), 12);
    EXPECT_EQ(input[0].toObject().value("content").toString(), QStringLiteral("linha 9"));
    EXPECT_EQ(input[6].toObject().value("role").toString(), QStringLiteral("user")); // the "system" line
    EXPECT_EQ(input[8].toObject().value("role").toString(), QStringLiteral("assistant")); // line 17
    // The whole object is compared, so the message must keep its outer spaces and carry no fields
    // besides role and content.
    EXPECT_EQ(input[11].toObject(), (QJsonObject{{"role", "user"}, {"content", "  mais espaço  "}}));
    const QString instructions = body.value("instructions").toString();
    EXPECT_TRUE(instructions.contains(QStringLiteral("Trabalhas apenas no espaço Estúdio. Não tens")));
    EXPECT_TRUE(instructions.contains(QStringLiteral("Cores: Areia, Sálvia, Lavanda, Terracota, Azul, Grafite, Branco, Carvalho. Objetos: ")));
    // The plan is embedded as its JSON encoding, so a change to how Studio is encoded also changes
    // what the model is told.
    EXPECT_TRUE(instructions.contains(QStringLiteral("Estado atual: ") + QString::fromUtf8(json::encode(plan)) + QStringLiteral(". Para salas")));

    // The stored conversation is not cut to twelve: 20 old lines, the message and the answer make
    // 22.
    ASSERT_EQ(lines().size(), 22);
    EXPECT_EQ(lines()[20].text, QStringLiteral("  mais espaço  "));
    EXPECT_EQ(lines()[21].role, QStringLiteral("assistant"));
    EXPECT_EQ(lines()[21].text, QStringLiteral("Olá."));
    EXPECT_EQ(chat->error(), QString());
}

TEST_F(Chat, NothingIsSentWithoutMessageModelOrKey)
{
    // A message of white space alone is dropped although model and key are both present.
    say(QStringLiteral(" \n\t "));
    chat->setModel(QString());
    say(QStringLiteral("olá"));
    EXPECT_FALSE(chat->canSend());
    EXPECT_EQ(chat->error(), QString());
    // Only an empty model name blocks sending; a single space counts as a name.
    chat->setModel(QStringLiteral(" "));
    EXPECT_TRUE(chat->canSend());
    secrets.items.clear();
    // Closes the connection panel first, so that finding it open below shows that the refused
    // message opened it.
    chat->setConnection(false);
    say(QStringLiteral("olá"));
    EXPECT_EQ(chat->error(), QStringLiteral("Configura a chave de API no painel Ligação à OpenAI."));
    EXPECT_TRUE(chat->connection());
    // The text stays in the input, so the user can send it again once a key is saved.
    EXPECT_EQ(chat->input(), QStringLiteral("olá"));
    EXPECT_TRUE(server.requests.isEmpty());
    // The key is checked before the user's line is stored: the conversation is still absent, not
    // merely longer by one line.
    EXPECT_FALSE(store->world().conversation);
}

TEST_F(Chat, EveryFailureGivesItsTextAndStoresNoAnswer)
{
    struct Case {
        const char *name;
        int status;
        QByteArray body;
        QString error;
    };
    // A redirect is not followed but reported like any other refusal. The last four answers are
    // well-formed proposals that break a rule of the plan, such as a width of 30 or an x without a
    // y. They are tried on arrival, so the user never sees a card that could not be applied, and
    // their message is not stored either.
    const QList<Case> cases = {
        {"refused", 401, ai::errorBody("invalid_request_error", "bad key", "invalid_api_key"),
         QStringLiteral("A ligação foi recusada (HTTP 401). Verifica a chave, o modelo e o saldo da conta.")},
        {"redirect", 307, "", QStringLiteral("A ligação foi recusada (HTTP 307). Verifica a chave, o modelo e o saldo da conta.")},
        {"no text", 200, ai::response({ai::reasoning(), ai::message({ai::refusal(QStringLiteral("não"))})}),
         QStringLiteral("A resposta não contém texto. Tenta novamente.")},
        {"too wide", 200, answer(QStringLiteral(R"({"message":"Maior","width":30})")),
         QStringLiteral("Dimensões inválidas ou incompatíveis com o espaço ocupado.")},
        {"no y", 200, answer(QStringLiteral(R"({"message":"Planta","furniture":"Planta","x":2})")),
         QStringLiteral("Objeto ou posição inválidos.")},
        {"bad floor", 200, answer(QStringLiteral(R"({"message":"Chão","floor":"Rosa"})")),
         QStringLiteral("Cor de chão desconhecida.")},
        {"bad wall", 200, answer(QStringLiteral(R"({"message":"Parede","wall":"Rosa"})")),
         QStringLiteral("Cor de parede desconhecida.")},
    };
    // The conversation carries over from case to case. Each failure keeps the user's line and adds
    // no answer, so there are three lines after the third case.
    qsizetype expected = 0;
    for (const Case &c : cases) {
        replyWith(c.status, c.body);
        say(QStringLiteral("pedido"));
        ++expected;
        EXPECT_EQ(chat->error(), c.error) << c.name;
        EXPECT_FALSE(chat->proposal()) << c.name;
        ASSERT_EQ(lines().size(), expected) << c.name; // only the user's line
        EXPECT_EQ(lines().last().role, QStringLiteral("user")) << c.name;
    }
    replyWith(200, "not json");
    say(QStringLiteral("pedido"));
    // Only the presence of an error is checked for a body that is not JSON; its wording is left
    // open.
    EXPECT_FALSE(chat->error().isEmpty());
    EXPECT_EQ(lines().size(), expected + 1);

    // A dead address is a transport failure.
    qputenv("OPENAI_BASE_URL", "http://127.0.0.1:1/v1");
    say(QStringLiteral("pedido"));
    EXPECT_EQ(chat->error(), QStringLiteral("Não foi possível contactar a IA. Verifica a Internet e tenta novamente."));
}

TEST_F(Chat, RepliesAreStoredAsPlainAnswersOrHeldProposals)
{
    replyWith(200, answer(QStringLiteral(R"({"message":"Só conversa"})")));
    say(QStringLiteral("a"));
    EXPECT_EQ(lines().last().text, QStringLiteral("Só conversa"));
    EXPECT_FALSE(chat->proposal());

    // A cell without furniture changes nothing, so the message is stored as a plain answer and no
    // card is held.
    replyWith(200, answer(QStringLiteral(R"({"message":"Célula","x":1,"y":1})")));
    say(QStringLiteral("b"));
    EXPECT_EQ(lines().last().text, QStringLiteral("Célula"));
    EXPECT_FALSE(chat->proposal());

    // A code fence around the JSON means it is not read as a proposal; the reply is stored whole,
    // fence included.
    const QString fenced = QStringLiteral("```json\n{\"message\":\"m\",\"width\":10}\n```");
    replyWith(200, answer(fenced));
    say(QStringLiteral("c"));
    EXPECT_EQ(lines().last().text, fenced);
    EXPECT_FALSE(chat->proposal());

    // The texts of several messages are joined with a line break, and the reasoning item between
    // them adds nothing.
    replyWith(200, ai::response({ai::message({ai::text(QStringLiteral("um"))}), ai::reasoning(),
                                 ai::message({ai::text(QStringLiteral("dois"))})}));
    say(QStringLiteral("d"));
    EXPECT_EQ(lines().last().text, QStringLiteral("um\ndois"));

    replyWith(200, answer(QStringLiteral(R"({"message":"Chão escuro","floor":"Grafite"})")));
    say(QStringLiteral("e"));
    EXPECT_EQ(lines().last().text, QStringLiteral("Chão escuro"));
    ASSERT_TRUE(chat->proposal());
    EXPECT_EQ(store->world().environment(), plan); // only held

    // The next message drops it as soon as it is sent.
    replyWith(200, answer(QStringLiteral("ok")));
    // Sends without waiting, because the card has to be gone while the request is still under way.
    chat->setInput(QStringLiteral("f"));
    chat->send();
    EXPECT_TRUE(chat->busy());
    EXPECT_FALSE(chat->proposal());
    waitIdle();
}

TEST_F(Chat, AnAnswerIsStoredEvenWhenTheConversationWentMeanwhile)
{
    // The delay leaves time for the commit below to remove the conversation before the answer
    // arrives.
    server.handler = [](const HttpStandIn::Request &) {
        HttpStandIn::Reply r(200, answer(QStringLiteral("Aqui estou.")));
        r.delayMs = 200;
        return r;
    };
    chat->setInput(QStringLiteral("olá"));
    chat->send();
    ASSERT_TRUE(committed(*store, [](World &w) { w.conversation.reset(); }));
    waitIdle();
    EXPECT_EQ(chat->error(), QString());
    // The user's line went with the old conversation, so the answer starts a new one and is its
    // only line.
    ASSERT_EQ(lines().size(), 1);
    EXPECT_EQ(lines()[0].text, QStringLiteral("Aqui estou."));
}

TEST_F(Chat, CancellingOrSwitchingSpacesStoresNothing)
{
    // The reply is held back so that the session is still busy when the cancel comes.
    server.handler = [](const HttpStandIn::Request &) {
        HttpStandIn::Reply r;
        r.mode = HttpStandIn::Reply::Mode::hold;
        return r;
    };
    chat->setInput(QStringLiteral("olá"));
    chat->send();
    ASSERT_TRUE(chat->busy());
    chat->cancel();
    waitIdle();
    EXPECT_EQ(chat->error(), QStringLiteral("Pedido cancelado."));
    // Cancelling does not take back the message: the user's line was stored when it was sent.
    EXPECT_EQ(lines().size(), 1);

    // The answer is a refusal on purpose. The change of space is reported in its place, so that
    // check comes before the look at the HTTP status.
    server.handler = [](const HttpStandIn::Request &) {
        HttpStandIn::Reply r(401, ai::errorBody("invalid_request_error", "x", ""));
        r.delayMs = 200;
        return r;
    };
    chat->setInput(QStringLiteral("outra"));
    chat->send();
    ASSERT_TRUE(committed(*store, [](World &w) { w.activeSpaceID = newId(); }));
    waitIdle();
    EXPECT_EQ(chat->error(), QStringLiteral("O espaço mudou durante o pedido. A resposta não foi guardada noutro espaço."));
}

TEST_F(Chat, ApprovalCommitsThePlanOnlyWhileItIsUnchanged)
{
    replyWith(200, answer(QStringLiteral(R"({"message":"Uma planta","furniture":"Planta","x":0,"y":0})")));
    say(QStringLiteral("planta"));
    ASSERT_TRUE(chat->proposal());
    chat->approve();
    // The card goes as soon as approval starts, before the write has ended, and is checked again
    // afterwards because a failed write would bring it up again.
    EXPECT_FALSE(chat->proposal());
    drive::written(*store);
    EXPECT_FALSE(chat->proposal());
    const Studio after = store->world().environment();
    ASSERT_EQ(after.objects.size(), 2);
    EXPECT_EQ(after.objects[1].kind, Furnishing::plant);
    EXPECT_EQ(store->world().decisions.last(), QStringLiteral("IA · proposta aprovada: Uma planta"));
    EXPECT_EQ(lines().size(), 2); // approval writes no chat line

    // The plan moved by one cell since the request: stale.
    replyWith(200, answer(QStringLiteral(R"({"message":"Azul","wall":"Azul"})")));
    say(QStringLiteral("paredes"));
    ASSERT_TRUE(chat->proposal());
    // Moving the desk has nothing to do with the colour of the walls, yet the proposal is stale:
    // the whole plan must equal the one it was made for.
    ASSERT_TRUE(committed(*store, [](World &w) { w.studio->objects[0].x += 1; }));
    // Counted before approval to show that a stale proposal leaves no entry among the decisions.
    const qsizetype decisions = store->world().decisions.size();
    chat->approve();
    EXPECT_EQ(chat->error(), QStringLiteral("O espaço mudou. Pede uma proposta atualizada."));
    EXPECT_FALSE(chat->proposal());
    EXPECT_EQ(store->world().environment().wall, QStringLiteral("Sálvia"));
    EXPECT_EQ(store->world().decisions.size(), decisions);

    // Another space active: stale too. Discarding touches nothing.
    say(QStringLiteral("paredes"));
    ASSERT_TRUE(chat->proposal());
    chat->discard();
    EXPECT_FALSE(chat->proposal());
    say(QStringLiteral("paredes"));
    // The plan was not edited this time; a different active space is enough to make the proposal
    // stale.
    ASSERT_TRUE(committed(*store, [](World &w) { w.activeSpaceID = newId(); }));
    chat->approve();
    EXPECT_EQ(chat->error(), QStringLiteral("O espaço mudou. Pede uma proposta atualizada."));
}

TEST_F(Chat, ApprovalThatCannotBeSavedKeepsTheCard)
{
    replyWith(200, answer(QStringLiteral(R"({"message":"Azul","wall":"Azul"})")));
    say(QStringLiteral("paredes"));
    ASSERT_TRUE(chat->proposal());
    chat->setInput(QString());
    {
        // The lock has to outlive the wait below; released earlier, it could let the write
        // succeed.
        DatabaseLock lock(dir.path() + QStringLiteral("/data"));
        chat->approve();
        // Held until the write gives up.
        drive::written(*store);
    }
    // The card is there for another try, and the failed write has left no trace in the world held
    // in memory.
    EXPECT_TRUE(chat->proposal());
    EXPECT_FALSE(chat->error().isEmpty());
    EXPECT_EQ(store->world().environment().wall, QStringLiteral("Sálvia"));
}

TEST_F(Chat, SavingTheKeyTrimsItOrRefusesABlankOne)
{
    secrets.items.clear();
    EXPECT_FALSE(chat->saveKey(QStringLiteral("   ")));
    EXPECT_EQ(chat->error(), QStringLiteral("Introduz a chave antes de guardar."));
    EXPECT_TRUE(secrets.items.isEmpty());
    EXPECT_TRUE(chat->saveKey(QStringLiteral("  sk-novo \n")));
    // error() also carries the notice of success, so text in it does not by itself mean that
    // something failed. The return value tells the two apart.
    EXPECT_EQ(chat->error(), QStringLiteral("Chave guardada."));
    EXPECT_EQ(AIKey::read(secrets), QStringLiteral("sk-novo"));
    // From here the secret store refuses writes, which must reach the user as a message and a
    // false result.
    secrets.failWrites = true;
    EXPECT_FALSE(chat->saveKey(QStringLiteral("sk-outro")));
    EXPECT_EQ(chat->error(), QStringLiteral("Não foi possível atualizar o porta-chaves do sistema."));
}

// Every request the chat builds follows the provider's request schema: the
// first message, one after a held proposal, and one over a long history
// whose stored roles the provider must not obey.
using ChatContract = Chat;

// The alias gives this test a suite name of its own, so it can be selected by filter while sharing
// the fixture.
TEST_F(ChatContract, RequestsFollowTheSchema)
{
    say(QStringLiteral("Olá"));
    replyWith(200, answer(QStringLiteral(R"({"message":"Uma planta","furniture":"Planta","x":0,"y":0})")));
    // Quotes and a line break in the message, and the accents and backslashes below, test the
    // escaping of the request body.
    say(QStringLiteral("Põe uma \"planta\"\nperto da janela"));
    ASSERT_TRUE(chat->proposal());
    replyWith(200, answer(QStringLiteral("Está bem.")));
    ASSERT_TRUE(committed(*store, [](World &w) {
        for (int i = 0; i < 20; ++i)
            w.conversation->append(ChatLine(i % 3 ? QStringLiteral("assistant") : QStringLiteral("system"),
                                            QStringLiteral("linha %1 · «é» \\ /").arg(i)));
    }));
    say(QStringLiteral("  mais espaço  "));
    const QList<QByteArray> bodies = pluck(server.requests, &HttpStandIn::Request::body);
    ASSERT_EQ(bodies.size(), 3);
    const QStringList results = schemaCheck(bodies, QStringLiteral("openai/responses-request.schema.json"));
    // There must be one result for each body before the loop pairs them by index; otherwise the
    // checker's own output is printed.
    ASSERT_EQ(results.size(), bodies.size()) << results.join('\n').toStdString();
    for (qsizetype i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i], QStringLiteral("ok")) << bodies[i].constData();
}
