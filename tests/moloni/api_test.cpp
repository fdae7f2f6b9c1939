#include "testing.h"
#include "finance/finance.h"
#include "until.h"
#include "moloni_standin.h"

#include "core/json_impl.h"
#include "moloni/services/moloni_api.h"
#include "platform/qt_http_client.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <memory>

namespace {

// Stands for replies with status 200 whose content can't be used, as opposed to refusals, which
// have messages of their own.
const QString unexpected = QStringLiteral("O Moloni devolveu uma resposta inesperada. Nenhum documento foi importado.");
// Used for a wrong password, for a spent refresh token and for an access token the service no
// longer knows.
const QString refusedGrant = QStringLiteral("Moloni: autorização expirada ou credenciais de utilizador recusadas. Usa Reautenticar.");

// Starts the call, runs the event loop until the callback has stored a result and returns it, also
// checking that the callback ran exactly once.
template <class T>
MoloniResult<T> wait(const std::function<void(MoloniAPI::Done<T>)> &call)
{
    // Shared with the callback: an answer that comes after this gave up
    // lands here, not in a later test's stack.
    struct Answer {
        std::optional<MoloniResult<T>> out;
        // Counted apart from the result, since a second answer would simply overwrite the first
        // and go unnoticed.
        int answers = 0;
    };
    const auto a = std::make_shared<Answer>();
    call([a](const MoloniResult<T> &r) {
        a->out = r;
        ++a->answers;
    });
    // Only a hang runs this long; a slow (sanitizer) build takes its time.
    drive::until([&] { return a->out.has_value(); }, 180000, "the answer");
    // Gives a second answer that is already queued the chance to arrive before the count is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(a->answers, 1);
    // After a hang there is no result to read, so a failure is returned and the calling test can
    // go on to its own expectations.
    return a->out.value_or(MoloniResult<T>::failure(QStringLiteral("no answer")));
}

// The clock is fixed so that expiry times can be compared exactly. `cancel` is shared by the calls
// of a test, so once cancelled it has to be replaced before the next call.
struct MoloniClient : ::testing::Test {
    MoloniStandIn moloni;
    QtHttpClient http;
    FixedClock clock{Days::local(2026, 3, 10, 9, 0)};
    CancelToken cancel;

    void SetUp() override { qputenv("OMBREL_MOLONI_BASE_URL", moloni.base().toUtf8()); }
    void TearDown() override { qunsetenv("OMBREL_MOLONI_BASE_URL"); }

    MoloniResult<MoloniCredentials> connect(const QString &password, const std::optional<QString> &secret = {})
    {
        return wait<MoloniCredentials>([&](auto done) {
            MoloniAPI::connect(http, clock, moloni.developerID, secret.value_or(moloni.secret), moloni.user, password,
                               cancel, done);
        });
    }
    MoloniCredentials connected()
    {
        const auto r = connect(moloni.password);
        EXPECT_TRUE(r.value) << r.error.toStdString();
        return r.value.value_or(MoloniCredentials());
    }
    MoloniResult<MoloniCredentials> valid(const MoloniCredentials &c)
    {
        return wait<MoloniCredentials>([&](auto done) { MoloniAPI::valid(http, clock, c, done); });
    }
    MoloniResult<QList<MoloniCompany>> companies(const MoloniCredentials &c)
    {
        return wait<QList<MoloniCompany>>([&](auto done) { MoloniAPI::companies(http, c, cancel, done); });
    }
    MoloniResult<MoloniImport> documents(const MoloniCredentials &c, QList<MoloniAPI::Progress> *progress = nullptr)
    {
        // Company 5 and year 2026 are fixed here, which is why the tests put their documents under
        // key 5. `progress` may be null when the pages are of no interest.
        return wait<MoloniImport>([&](auto done) {
            MoloniAPI::documents(http, c, 5, 2026, cancel,
                                 [progress](const MoloniAPI::Progress &p) { if (progress) progress->append(p); }, done);
        });
    }
    // Ids count up from firstID and numbers from 1: docs(3000, 2) gives ids 3000 and 3001 with
    // numbers 1 and 2. The default status 1 is the one that gets imported.
    static QList<MoloniStandIn::Doc> docs(qint64 firstID, int count, int status = 1)
    {
        QList<MoloniStandIn::Doc> out;
        for (int i = 0; i < count; ++i)
            out.append({.id = firstID + i, .number = 1 + i, .status = status});
        return out;
    }
};

} // namespace

TEST_F(MoloniClient, PasswordGrantSendsEveryValueWholeAndDropsTheLogin)
{
    const MoloniCredentials c = connected();
    // Signing in takes a single request, with the values in the address and neither body nor
    // content type.
    ASSERT_EQ(moloni.http.requests.size(), 1);
    const HttpStandIn::Request &r = moloni.http.requests[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_TRUE(r.body.isEmpty());
    EXPECT_FALSE(r.hasHeader("Content-Type"));
    // Ordered by name; "+" and "&" and "=" percent-encoded, so the service
    // reads the values whole (it takes a bare "+" for a space).
    EXPECT_EQ(r.path, "/v1/grant/?client_id=dev%2Bid&client_secret=se%2Bcr%26t%3D1&grant_type=password"
                      "&password=p%2Bss%26w%3Drd&username=ana%40oficina.pt");
    EXPECT_EQ(c.clientID, moloni.developerID);
    EXPECT_EQ(c.secret, moloni.secret);
    EXPECT_TRUE(moloni.access.contains(c.access));
    EXPECT_TRUE(moloni.refresh.contains(c.refresh));
    // The lifetime is turned into a point in time at sign-in, counted from the injected clock and
    // not the machine's.
    EXPECT_EQ(c.expires, clock.now().addSeconds(3600));
    EXPECT_EQ(QByteArray(json::encode(c)).indexOf("ss&w"), -1); // the password is nowhere in what is kept
}

TEST_F(MoloniClient, EveryRefusalHasItsMessageWithoutSecrets)
{
    EXPECT_EQ(connect(QStringLiteral("errada")).error, refusedGrant);
    EXPECT_EQ(connect(moloni.password, QStringLiteral("outro")).error,
              QStringLiteral("Moloni: Developer ID ou Client Secret inválido. Verifica os dados na área Developer da conta."));

    // A reply as the service might send it, and the message the user should then see.
    struct Case {
        int status;
        QByteArray body;
        QString message;
    };
    // The error code has to match exactly: "Invalid_Grant" in capitals, or a code nested in an
    // object, falls back to the general message with the status. Under status 200, an error
    // object, a company id in quotes and text that is not JSON all count as unexpected.
    const Case cases[] = {
        {400, R"({"error":"invalid_grant","error_description":"Token is no longer valid"})", refusedGrant},
        {401, R"({"error":"invalid_grant"})", refusedGrant},
        {403, R"({"error":"invalid_token"})", QStringLiteral("Moloni: token recusado. Volta a autenticar a ligação.")},
        {403, R"({"error":"access_denied"})", QStringLiteral("Moloni: acesso recusado. Verifica se a API está ativa e se tens acesso à empresa.")},
        {400, R"({"error":"Invalid_Grant"})", QStringLiteral("Moloni recusou o pedido (HTTP 400). Verifica a ativação da API, credenciais e permissões da empresa.")},
        {400, R"({"error":{"code":"invalid_grant"}})", QStringLiteral("Moloni recusou o pedido (HTTP 400). Verifica a ativação da API, credenciais e permissões da empresa.")},
        {500, "<html><body>Erro</body></html>", QStringLiteral("Moloni recusou o pedido (HTTP 500). Verifica a ativação da API, credenciais e permissões da empresa.")},
        {429, "", QStringLiteral("Moloni recusou o pedido (HTTP 429). Verifica a ativação da API, credenciais e permissões da empresa.")},
        {200, R"({"error":"invalid_request"})", unexpected},
        {200, "[{\"company_id\":\"1\",\"name\":\"x\"}]", unexpected},
        {200, "not json", unexpected},
    };
    // The access token is a recognisable word, so that it can be searched for in the messages.
    MoloniCredentials c(QStringLiteral("d"), QStringLiteral("s"), QStringLiteral("token-123"), QStringLiteral("r"), {});
    for (const Case &k : cases) {
        SCOPED_TRACE(k.body.toStdString());
        moloni.override = [&](const HttpStandIn::Request &) { return HttpStandIn::Reply(k.status, k.body); };
        const auto r = companies(c);
        EXPECT_FALSE(r.value);
        EXPECT_EQ(r.error, k.message);
        // The token travels in the request's address, so a message that quoted the address would
        // give it away; neither token nor host may show up.
        EXPECT_EQ(r.error.indexOf(QStringLiteral("token-123")), -1);
        EXPECT_EQ(r.error.indexOf(QStringLiteral("127.0.0.1")), -1);
    }
    // Asked directly, with no status and an empty body: the general message still comes out, with
    // 0 in it.
    EXPECT_EQ(MoloniDiagnostics::message(0, {}),
              QStringLiteral("Moloni recusou o pedido (HTTP 0). Verifica a ativação da API, credenciais e permissões da empresa."));
}

TEST_F(MoloniClient, CompaniesArePostedWithTheTokenInTheAddressAndAnEmptyForm)
{
    const MoloniCredentials c = connected();
    const auto list = companies(c);
    ASSERT_TRUE(list.value) << list.error.toStdString();
    EXPECT_EQ(pluck(*list.value, &MoloniCompany::company_id), (QList<qint64>{240311, 251877}));
    // The last request is the one for the companies; the first was the sign-in.
    const HttpStandIn::Request &r = moloni.http.requests.last();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/v1/companies/getAll/?access_token=" + c.access.toUtf8());
    EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
    // The form is empty but still announced, with its type and a length of 0. The token is in the
    // address, so no Authorization header is sent.
    EXPECT_EQ(r.header("Content-Length"), "0");
    EXPECT_FALSE(r.hasHeader("Authorization"));

    // A token the service no longer knows.
    moloni.access.clear();
    // The refusal is handed back as it is: companies() does not try the refresh token. Renewing is
    // the job of valid(), called separately.
    EXPECT_EQ(companies(c).error, refusedGrant);
}

TEST_F(MoloniClient, RenewsOnlyWithinTheLastMinuteAndSpendsTheOldRefreshToken)
{
    const MoloniCredentials c = connected();
    const qsizetype before = moloni.http.requests.size();
    MoloniCredentials fresh = c;
    // One second outside the limit: with 61 seconds left the same credentials come back unchanged,
    // and with 60 they are renewed.
    fresh.expires = clock.now().addSeconds(61);
    EXPECT_EQ(valid(fresh).value, fresh);
    EXPECT_EQ(moloni.http.requests.size(), before); // no request at all

    MoloniCredentials current = c;
    // Exactly on the limit, and a day past expiry: a token long expired is renewed in the same
    // way.
    for (double left : {60.0, -86400.0}) {
        SCOPED_TRACE(left);
        MoloniCredentials old = current;
        old.expires = clock.now().addSeconds(left);
        const auto r = valid(old);
        ASSERT_TRUE(r.value) << r.error.toStdString();
        EXPECT_NE(r.value->access, old.access);
        EXPECT_NE(r.value->refresh, old.refresh);
        EXPECT_EQ(r.value->clientID, old.clientID);
        EXPECT_EQ(r.value->expires, clock.now().addSeconds(3600));
        EXPECT_TRUE(moloni.http.requests.last().path.startsWith(
            "/v1/grant/?client_id=dev%2Bid&client_secret=se%2Bcr%26t%3D1&grant_type=refresh_token&refresh_token="));
        // The spent refresh token no longer works.
        EXPECT_EQ(valid(old).error, refusedGrant);
        // Each renewal uses up its refresh token, so the next round has to start from the new
        // credentials.
        current = *r.value;
    }

    // A renewal reply without a refresh token is not accepted.
    moloni.override = [](const HttpStandIn::Request &) {
        return HttpStandIn::Reply(200, R"({"access_token":"a","expires_in":3600})");
    };
    MoloniCredentials old = current;
    // No time left, so valid() has to ask for a renewal and meets the incomplete reply.
    old.expires = clock.now();
    EXPECT_EQ(valid(old).error, unexpected);
}

// Mixes in documents that must stay out of the import: other statuses, another year and another
// company.
TEST_F(MoloniClient, ReadsBothListsPageByPageIntoOneImport)
{
    const MoloniCredentials c = connected();
    // Exactly one full page of 50, so the client can't tell that the list has ended and must ask
    // for a second page.
    QList<MoloniStandIn::Doc> sales = docs(1000, 50);
    sales[3].status = 0;
    sales[4].status = 2;
    sales[5].status = 3;
    moloni.invoices[5] = sales;
    moloni.invoices[5].append({.id = 2000, .number = 99, .date = QStringLiteral("2025-12-31T00:00:00+0000")}); // another year
    moloni.supplierInvoices[5] = docs(3000, 2);
    moloni.supplierInvoices[5][1].net = "97.94";
    moloni.invoices[6] = docs(5000, 3); // another company
    const qsizetype before = moloni.http.requests.size();

    QList<MoloniAPI::Progress> progress;
    const auto r = documents(c, &progress);
    ASSERT_TRUE(r.value) << r.error.toStdString();
    // Of the 50 sales, the three with status 0, 2 and 3 are not imported, which leaves 47; the two
    // supplier invoices make 49.
    EXPECT_EQ(r.value->entries.size(), 47 + 2);
    EXPECT_EQ(r.value->entries.first().title, QStringLiteral("Fatura 1"));
    EXPECT_EQ(r.value->entries.last().title, QStringLiteral("Fatura fornecedor 2"));
    // The amount arrives as the text "97.94" and is kept as whole cents.
    EXPECT_EQ(r.value->entries.last().cents, 9794);
    EXPECT_EQ(r.value->entries.last().kind, FinanceKind::expense);
    // Ids 1003 and 1004 are the sales with status 0 and 2. Id 1005, with status 3, is neither
    // imported nor listed here.
    EXPECT_EQ(r.value->archiveIDs, (QStringList{QStringLiteral("moloni:5:1003"), QStringLiteral("moloni:5:1004")}));

    // 50 sales, then an empty page; the supplier list starts again at 0.
    QList<QByteArray> bodies;
    // Starts after the sign-in request. The address is cut at "?" because the access token behind
    // it differs from run to run.
    for (qsizetype i = before; i < moloni.http.requests.size(); ++i)
        bodies.append(moloni.http.requests[i].path.left(moloni.http.requests[i].path.indexOf('?')) + " "
                      + moloni.http.requests[i].body);
    EXPECT_EQ(bodies, (QList<QByteArray>{"/v1/invoices/getAll/ company_id=5&offset=0&qty=50&year=2026",
                                         "/v1/invoices/getAll/ company_id=5&offset=50&qty=50&year=2026",
                                         "/v1/supplierInvoices/getAll/ company_id=5&offset=0&qty=50&year=2026"}));
    // One report per page: the full sales page, the empty one, where the total read stays 50, and
    // the supplier page, marked as list 1. Two documents are fewer than 50, so that list ends
    // without another request.
    EXPECT_EQ(progress.size(), 3);
    EXPECT_EQ(progress.value(1).read, 50);
    EXPECT_EQ(progress.value(2).list, 1);
}

// An import that meets a problem returns a message and no value, even when earlier pages were
// fine.
TEST_F(MoloniClient, AnImportIsAllOrNothing)
{
    const MoloniCredentials c = connected();
    // What the two lists hold, and the message expected; an empty message means the import goes
    // through.
    struct Case {
        QList<MoloniStandIn::Doc> sales, supplier;
        QString message;
    };
    QList<MoloniStandIn::Doc> twice = docs(1, 50);
    twice.append(twice[49]); // the list moved under the reader: the last of page one comes again
    QList<MoloniStandIn::Doc> foreign = docs(1, 60);
    // Index 55 lies on the second page, so the foreign currency turns up after 50 good documents
    // have been read.
    foreign[55].currencyID = 2;
    foreign[55].currency = R"({"currency_id":2,"iso4217":"USD","symbol":"$"})";
    // In the second case one sale and one supplier invoice share id 1. The key is made of company
    // and id without naming the list, so they clash. In the last case 10 000 documents are already
    // too many: 200 pages of 50 come back full.
    const Case cases[] = {
        {twice, {}, QStringLiteral("O Moloni devolveu documentos repetidos. A importação foi interrompida.")},
        {docs(1, 1), docs(1, 1), QStringLiteral("O Moloni devolveu documentos repetidos. A importação foi interrompida.")},
        {docs(1, 2, 0), docs(1, 2, 2), QString()}, // drafts and annulled: keys may repeat
        {foreign, {}, QStringLiteral("Há documentos noutra moeda. Esta versão importa apenas EUR; nenhum documento foi importado.")},
        {docs(1, 10000), {}, QStringLiteral("Mais de 10 000 documentos. Usa um período menor antes de importar.")},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.message.toStdString());
        moloni.invoices[5] = k.sales;
        moloni.supplierInvoices[5] = k.supplier;
        const auto r = documents(c);
        EXPECT_EQ(r.error, k.message);
        EXPECT_EQ(r.value.has_value(), k.message.isEmpty());
    }
    // The limit stops at the 200th full page, offset 9 950.
    EXPECT_TRUE(moloni.http.requests.last().body.contains("offset=9950&"));

    // A page that fails after good ones drops everything read.
    moloni.invoices[5] = docs(1, 60);
    moloni.override = [](const HttpStandIn::Request &r) -> std::optional<HttpStandIn::Reply> {
        if (r.body.contains("offset=50"))
            return HttpStandIn::Reply(500, "<html>down</html>");
        return std::nullopt;
    };
    EXPECT_EQ(documents(c).error,
              QStringLiteral("Moloni recusou o pedido (HTTP 500). Verifica a ativação da API, credenciais e permissões da empresa."));
}

TEST_F(MoloniClient, CancellingStopsBetweenPagesAndDuringARequest)
{
    const MoloniCredentials c = connected();
    moloni.invoices[5] = docs(1, 120);
    // Between pages: after the first page arrives, silently.
    std::optional<MoloniResult<MoloniImport>> out;
    const qsizetype before = moloni.http.requests.size();
    // Called without wait(), since the progress callback itself cancels, right after the first
    // page has been read.
    MoloniAPI::documents(http, c, 5, 2026, cancel, [&](const MoloniAPI::Progress &) { cancel.cancel(); },
                         [&](const MoloniResult<MoloniImport> &r) { out = r; });
    drive::until([&] { return out.has_value(); }, 10000, "the stopped import");
    // A stop between pages is marked by `stopped` and has no error text, unlike a request cut off
    // halfway, which reports "Pedido cancelado.".
    EXPECT_TRUE(out->stopped);
    EXPECT_TRUE(out->error.isEmpty());
    // The list has 120 documents, enough for three pages; the second was not asked for.
    EXPECT_EQ(moloni.http.requests.size() - before, 1);

    // During a request: the exchange is dropped with "Pedido cancelado.".
    cancel = CancelToken();
    moloni.override = [](const HttpStandIn::Request &) {
        HttpStandIn::Reply r;
        r.mode = HttpStandIn::Reply::Mode::hold;
        return r;
    };
    const auto held = wait<QList<MoloniCompany>>([&](auto done) {
        MoloniAPI::companies(http, c, cancel, done);
        QTimer::singleShot(100, [this] { cancel.cancel(); });
    });
    EXPECT_EQ(held.error, QStringLiteral("Pedido cancelado."));
}

TEST_F(MoloniClient, RefusesRedirectsAndUnsafeAddresses)
{
    // A second server that the redirect points to; it must not receive anything.
    HttpStandIn elsewhere;
    moloni.override = [&](const HttpStandIn::Request &) {
        HttpStandIn::Reply r(302, "");
        r.headers = {{"Location", elsewhere.url(QStringLiteral("/v1/grant/")).toEncoded()}};
        return r;
    };
    EXPECT_EQ(connect(moloni.password).error,
              QStringLiteral("Moloni recusou o pedido (HTTP 302). Verifica a ativação da API, credenciais e permissões da empresa."));
    // The redirect is reported as a refusal with its status and not followed. The sign-in address
    // carries the password and the client secret, which would otherwise be at risk of going to
    // another host.
    EXPECT_TRUE(elsewhere.requests.isEmpty());

    const QString contact = QStringLiteral("Não foi possível contactar o Moloni. Verifica a Internet e tenta novamente.");
    // Plain http to a host that is not local, a scheme other than http, and an address with a user
    // and password in it. baseUrl() gives no value for these, and the user sees the same message
    // as without a connection.
    for (const char *base : {"http://api.moloni.pt/v1/", "ftp://127.0.0.1/v1/", "http://user:pw@127.0.0.1:1/v1/"}) {
        SCOPED_TRACE(base);
        qputenv("OMBREL_MOLONI_BASE_URL", base);
        EXPECT_FALSE(MoloniAPI::baseUrl().has_value());
        EXPECT_EQ(connect(moloni.password).error, contact);
    }
    qunsetenv("OMBREL_MOLONI_BASE_URL");
    // With the variable unset the client goes to the public service over https.
    EXPECT_EQ(MoloniAPI::baseUrl()->toString(), QStringLiteral("https://api.moloni.pt/v1/"));

    // Nobody listening.
    QTcpServer closed;
    // Port 0 lets the system choose a free port; closing the server again leaves a port number
    // where nobody answers.
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    qputenv("OMBREL_MOLONI_BASE_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(port) + "/v1");
    EXPECT_EQ(connect(moloni.password).error, contact);
}
