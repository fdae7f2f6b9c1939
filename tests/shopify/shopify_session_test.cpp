#include "session_fixture.h"
#include "shopify_standin.h"
#include "testing.h"

#include "shopify/services/shopify_api.h"
#include "shopify/services/shopify_session.h"
#include "shopify/services/shopify_vault.h"
#include "jobs/connector_job.h"
#include "platform/fake_http_client.h"

namespace {

// Marks the exchange as answered whatever the status is, so a 401 made here is a reply from the
// shop and not a failure to reach it.
HttpResult reply(int status, const QByteArray &body)
{
    HttpResult r;
    r.outcome = HttpResult::Outcome::answered;
    r.status = status;
    r.body = body;
    return r;
}

// A page of `count` orders from order `first` down, with a next page or not.
HttpResult page(int first, int count, bool next)
{
    // Numbers run downwards from `first`: page(60, 50, true) holds orders 60 to 11, and page(10,
    // 10, false) the remaining 10 to 1. A count of zero gives a page without orders.
    QList<QByteArray> nodes;
    for (int i = 0; i < count; ++i)
        nodes.append(ShopStandIn::node(first - i));
    // The cursor is handed over as JSON text, which is why the string carries its own quotes and
    // the last page a bare null.
    return reply(200, ShopStandIn::pageBody(nodes, next, next ? "\"c1\"" : "null"));
}

// One round may post events that are handled in the next, so several are run. It waits for no
// condition; waitFor and waitIdle are for that.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

struct ShopifyFlow : SessionTest<ShopifySession> {
    FakeHttpClient http;

    ShopifyFlow() : SessionTest(Days::local(2026, 12, 14, 9, 30)) {}
    void SetUp() override
    {
        // The base prepares what a session needs, so the session is opened after it, on the fake
        // client.
        SessionTest::SetUp();
        session = open(&http);
    }
    // A space that has never had orders holds no list at all; it is read as an empty one so that
    // the tests can simply count.
    QList<LocalOrder> orders() const { return store->world().data(space).orders.value_or(QList<LocalOrder>()); }
};

} // namespace

TEST(ConnectorJob, OneJobAtATimeAndACancelledOneSaysNothing)
{
    ConnectorJob job;
    int ended = 0;
    QObject::connect(&job, &ConnectorJob::ended, [&] { ++ended; });
    // Both texts are set beforehand to show that starting a job clears what the last one left.
    job.setError(QStringLiteral("antes"));
    job.setNotice(QStringLiteral("antes"));

    const CancelToken first = job.start();
    EXPECT_TRUE(job.busy());
    EXPECT_EQ(job.error(), QString());
    EXPECT_EQ(job.notice(), QString());
    job.report(first, QStringLiteral("Página 1"));
    EXPECT_EQ(job.progress(), QStringLiteral("Página 1"));

    // A newer job replaces it: what the first still sends is not heard.
    const CancelToken second = job.start();
    // Starting the second job ends the first: its token is cancelled and `ended` fires once for
    // it, while the job as a whole stays busy.
    EXPECT_TRUE(first.isCancelled());
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(job.progress(), QString());
    // Reports carry the token of the run they come from. The first token is no longer the current
    // one, so neither its progress nor its end touches the second run.
    job.report(first, QStringLiteral("velho"));
    job.finish(first, QStringLiteral("velho"));
    EXPECT_TRUE(job.busy());
    EXPECT_EQ(job.progress(), QString());
    job.finish(second, QStringLiteral("Falhou."));
    EXPECT_FALSE(job.busy());
    EXPECT_EQ(job.error(), QStringLiteral("Falhou."));
    EXPECT_EQ(ended, 2);

    // Cancelled: free at once, once, and without a word afterwards.
    const CancelToken third = job.start();
    job.report(third, QStringLiteral("Página 2"));
    job.cancel();
    // The second call finds nothing running, so `ended` goes from 2 to 3 and not to 4.
    job.cancel();
    EXPECT_TRUE(third.isCancelled());
    EXPECT_FALSE(job.busy());
    EXPECT_EQ(job.progress(), QString());
    EXPECT_EQ(ended, 3);
    job.finish(third, QStringLiteral("tarde"));
    EXPECT_EQ(job.error(), QString());

    // Its end cancels the job under way.
    CancelToken last;
    {
        ConnectorJob gone;
        // The token is copied out of the block so that it can still be asked after the job is
        // destroyed.
        last = gone.start();
    }
    EXPECT_TRUE(last.isCancelled());
}

TEST_F(ShopifyFlow, ATestedShopIsKeptAsTypedShownNormalisedAndItsOrdersImportOnce)
{
    // Two pages of 50 and 10 orders make the 60 expected below, and the progress texts count them
    // as they add up.
    http.enqueue(page(60, 50, true));
    http.enqueue(page(10, 10, false));
    QStringList progress;
    // The signal can come more than once for the same state, so empty and repeated texts are left
    // out and one line remains for each page.
    QObject::connect(&session->job(), &ConnectorJob::changed, [&] {
        if (!session->job().progress().isEmpty() && !progress.contains(session->job().progress()))
            progress << session->job().progress();
    });
    EXPECT_FALSE(session->canTest(QStringLiteral("loja"), QString()));
    // Only emptiness is tested before a run: a blank counts as something typed, whereas the empty
    // token above does not.
    EXPECT_TRUE(session->canTest(QStringLiteral(" "), QStringLiteral(" ")));
    // The blanks and capitals are deliberate. The shop is stored as typed and normalised when
    // shown, while the token is trimmed before it is stored or sent.
    session->test(QStringLiteral(" Loja-Exemplo.MyShopify.com"), QStringLiteral("  shpat_certo \n"));
    EXPECT_TRUE(session->job().busy());
    EXPECT_FALSE(session->canTest(QStringLiteral("loja"), QStringLiteral("x")));
    waitIdle();

    EXPECT_EQ(session->job().error(), QString());
    EXPECT_EQ(progress, (QStringList{QStringLiteral("Página 1 · 50 encomendas lidas"),
                                     QStringLiteral("Página 2 · 60 encomendas lidas")}));
    EXPECT_EQ(session->job().progress(), QString());
    EXPECT_TRUE(session->saved());
    EXPECT_EQ(session->shop(), QStringLiteral("loja-exemplo.myshopify.com"));
    EXPECT_EQ(ShopifyVault::load(&secrets, space),
              (ShopifyCredentials{QStringLiteral(" Loja-Exemplo.MyShopify.com"), QStringLiteral("shpat_certo")}));
    EXPECT_EQ(http.requests().first().headers.first().second, QByteArray("shpat_certo"));
    // The form shows the normalised shop and lets the token go.
    EXPECT_EQ(fills, (QList<std::pair<Field, QString>>{{Field::shop, QStringLiteral("loja-exemplo.myshopify.com")},
                                                       {Field::token, QString()}}));
    ASSERT_EQ(session->preview().size(), 60);
    // The preview keeps the order of the pages, so the first entry is order 60, whose reference
    // reads #1060.
    EXPECT_EQ(session->preview().first().reference, QStringLiteral("#1060"));

    session->importPreview();
    // The import is written in the background, so the notice and the stored orders are read after
    // the write has ended.
    drive::written(*store);
    EXPECT_EQ(session->job().notice(),
              QStringLiteral("60 encomendas importadas / atualizadas sem duplicar os registos existentes."));
    EXPECT_TRUE(session->preview().isEmpty());
    EXPECT_EQ(orders().size(), 60);
    EXPECT_EQ(session->lastImport(), clock.now());

    // Again with the stored connection: the same orders, not twice.
    http.enqueue(page(60, 50, true));
    http.enqueue(page(10, 10, false));
    // Takes no shop or token, as it uses the stored ones. The same 60 orders come back, and the
    // count must stay at 60 and not reach 120.
    session->update();
    waitIdle();
    session->importPreview();
    drive::written(*store);
    EXPECT_EQ(orders().size(), 60);
}

TEST_F(ShopifyFlow, RefusalsAndAnEmptyShopSpeakAndKeepOnlyWhatWasThere)
{
    // The shop refuses the token: nothing kept, the token still spent.
    http.enqueue(reply(401, "{\"errors\":\"[API] Invalid API key or access token\"}"));
    session->test(QStringLiteral("loja"), QStringLiteral("errado"));
    waitIdle();
    EXPECT_EQ(session->job().error(), ShopifyAPI::failedMessage());
    EXPECT_FALSE(session->saved());
    EXPECT_TRUE(secrets.items.isEmpty());
    // The token field is emptied even after a refusal, while the shop field is left as the user
    // typed it.
    EXPECT_EQ(fills, (QList<std::pair<Field, QString>>{{Field::token, QString()}}));

    // Read, but the keyring refuses it: not connected, the orders dropped.
    http.enqueue(page(3, 3, false));
    // The shop answers well this time and the failure comes later, when the credentials are
    // stored. Orders already read are dropped then, as there is no connection to go with them.
    secrets.failWrites = true;
    session->test(QStringLiteral("loja"), QStringLiteral("shpat_certo"));
    waitIdle();
    EXPECT_EQ(session->job().error(), QStringLiteral("Não foi possível guardar a ligação Shopify no porta-chaves do sistema."));
    EXPECT_FALSE(session->saved());
    EXPECT_TRUE(session->preview().isEmpty());

    // A shop without orders connects with a notice.
    secrets.failWrites = false;
    http.enqueue(page(0, 0, false));
    session->test(QStringLiteral("loja"), QStringLiteral("shpat_certo"));
    waitIdle();
    EXPECT_EQ(session->job().error(), QString());
    EXPECT_EQ(session->job().notice(), QStringLiteral("Ligação testada. Não há encomendas acessíveis para importar."));
    EXPECT_TRUE(session->saved());

    // "Reconfigurar" forgets nothing stored; reopened, the session is connected again.
    session->reconfigure();
    EXPECT_FALSE(session->saved());
    // A new session reads the keyring afresh, so being connected again shows that reconfiguring
    // changed the open session and not what was stored.
    session = open(&http);
    EXPECT_TRUE(session->saved());
    EXPECT_EQ(session->shop(), QStringLiteral("loja"));

    // "Desligar": the keyring item goes, the last import time stays.
    session->disconnectShop();
    EXPECT_FALSE(session->saved());
    EXPECT_FALSE(ShopifyVault::load(&secrets, space));
    EXPECT_EQ(session->job().notice(), QStringLiteral("Ligação removida. As encomendas importadas mantêm-se guardadas."));

    // Without an HTTP client nothing starts.
    session = open<HttpClient>(nullptr);
    session->test(QStringLiteral("loja"), QStringLiteral("shpat_certo"));
    EXPECT_FALSE(session->job().busy());
    EXPECT_EQ(session->job().error(), ShopifyAPI::contactMessage());
}

TEST_F(ShopifyFlow, CancellingFreesAtOnceAndKeepsNothingOfWhatArrivesLater)
{
    // One reply for a run that needs two, as this page announces another.
    http.enqueue(page(60, 50, true)); // the second page waits for answer()
    session->test(QStringLiteral("loja"), QStringLiteral("shpat_certo"));
    // Cancelling sooner could catch the run before its second request; waiting for it makes sure
    // that there is a transfer to stop.
    waitFor([this] { return http.requests().size() == 2; }, "the second request");
    ASSERT_EQ(http.waiting(), 1);
    EXPECT_EQ(session->job().progress(), QStringLiteral("Página 1 · 50 encomendas lidas"));

    session->cancel();
    // Checked before any event is processed: the job is free within the call to cancel(), and the
    // transfer itself is found stopped after settle().
    EXPECT_FALSE(session->job().busy());
    EXPECT_EQ(session->job().progress(), QString());
    EXPECT_EQ(fills, (QList<std::pair<Field, QString>>{{Field::token, QString()}}));
    settle();
    EXPECT_EQ(http.waiting(), 0) << "the transfer under way was stopped";
    EXPECT_EQ(session->job().error(), QString());
    EXPECT_EQ(session->job().notice(), QString());
    EXPECT_TRUE(session->preview().isEmpty());
    EXPECT_FALSE(session->saved());
    EXPECT_TRUE(secrets.items.isEmpty());

    // A session that goes away stops its run.
    http.enqueue(page(60, 50, true));
    session->test(QStringLiteral("loja"), QStringLiteral("shpat_certo"));
    waitFor([this] { return http.waiting() == 1; }, "a request left waiting");
    // Destroys the session while its request is waiting, with no call to cancel() first.
    session.reset();
    settle();
    EXPECT_EQ(http.waiting(), 0);
    EXPECT_TRUE(secrets.items.isEmpty());
}
