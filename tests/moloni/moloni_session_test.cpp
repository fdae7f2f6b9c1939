#include "moloni_standin.h"
#include "session_fixture.h"
#include "testing.h"

#include "finance/book.h"
#include "moloni/services/moloni_session.h"
#include "moloni/services/moloni_vault.h"
#include "platform/qt_http_client.h"
#include "writes.h"

namespace {

// A reply that leaves the request pending, so that a test can look at the session in the middle of
// a flow or cancel it there.
HttpStandIn::Reply held()
{
    HttpStandIn::Reply hold;
    hold.mode = HttpStandIn::Reply::Mode::hold;
    return hold;
}

struct MoloniFlow : SessionTest<MoloniSession> {
    QtHttpClient http;
    MoloniStandIn moloni;

    MoloniFlow() : SessionTest(Days::local(2026, 3, 10, 9, 30)) {}
    void SetUp() override
    {
        qputenv("OMBREL_MOLONI_BASE_URL", moloni.base().toUtf8());
        SessionTest::SetUp();
        // Two closed sales invoices and one with status 0. The last is read like the others but
        // never becomes an entry, so a fetch reads three sales documents and previews two.
        moloni.invoices[240311] = {{.id = 905112734, .number = 1042},
                                   {.id = 905098812, .number = 317, .net = "123"},
                                   {.id = 905099000, .number = -1, .status = 0, .net = "50"}};
        moloni.supplierInvoices[240311] = {{.id = 905120977, .number = 88, .net = "1483.38"}};
        session = open(&http);
    }
    void TearDown() override
    {
        SessionTest::TearDown();
        qunsetenv("OMBREL_MOLONI_BASE_URL");
    }

    bool asked(const char *path) const
    {
        // Matched by prefix because the recorded path goes on with the endpoint and the query, as
        // in "/v1/companies/getAll/?access_token=...". The list holds every request since it was
        // last cleared.
        for (const HttpStandIn::Request &r : moloni.http.requests)
            if (r.path.startsWith(path))
                return true;
        return false;
    }
    // A connection stored earlier, whose access token lasts until `expires`.
    void keep(Instant expires)
    {
        const auto [access, refresh] = moloni.issue();
        MoloniVault::save(&secrets, MoloniCredentials(moloni.developerID, moloni.secret, access, refresh, expires), space);
    }
    // Read from the store, so it shows what was really imported and not what the session has in
    // its preview.
    FinanceData book() const { return FinanceBook::financial(store->world().data(space)); }
};

} // namespace

TEST_F(MoloniFlow, ThePasswordServesTheGrantAndIsHeldNowhereAfterIt)
{
    // A text of its own, so that who else holds it can be seen.
    QString password = QString::fromUtf8(moloni.password.toUtf8());
    // isDetached() is true while this QString is the only owner of its buffer. The checks below
    // read it as a count of other holders, so it must start out true.
    ASSERT_TRUE(password.isDetached());
    // The company list waits, to look at what the grant left behind.
    moloni.override = [](const HttpStandIn::Request &r) -> std::optional<HttpStandIn::Reply> {
        if (r.path.startsWith("/v1/companies"))
            return held();
        return std::nullopt;
    };
    // An empty password is refused but a single space is enough: the password is not trimmed
    // before it is judged.
    EXPECT_FALSE(session->canConnect(moloni.developerID, moloni.secret, moloni.user, QString()));
    EXPECT_TRUE(session->canConnect(moloni.developerID, moloni.secret, moloni.user, QStringLiteral(" ")));
    session->connectAccount(moloni.developerID, moloni.secret, moloni.user, password);
    // No event has been processed since the call, so the grant cannot have been answered yet and
    // the request still shares the buffer.
    EXPECT_FALSE(password.isDetached()) << "held while the grant is under way";
    waitFor([this] { return asked("/v1/companies"); }, "the ask for the companies");

    EXPECT_TRUE(session->job().busy());
    EXPECT_TRUE(password.isDetached()) << "nothing holds it once the grant answered";
    // The form lets go of the password at the grant, of the secret once stored.
    EXPECT_EQ(fills, (QList<std::pair<Field, QString>>{{Field::password, QString()}, {Field::secret, QString()}}));
    EXPECT_TRUE(session->connected());
    EXPECT_FALSE(session->tested());
    // The connection is stored as soon as the grant succeeds, while the company list is still
    // unanswered. A failure or cancel later in the flow therefore does not lose it.
    const auto stored = MoloniVault::load(&secrets, space);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->secret, moloni.secret);
    // Searches the raw stored bytes, not the decoded fields, so the password would be found under
    // whatever key it had been written.
    EXPECT_EQ(secrets.items.begin().value().indexOf(moloni.password.toUtf8()), -1);

    // Cancelled during the company list: still connected, not tested, silent.
    session->cancel();
    EXPECT_FALSE(session->job().busy());
    EXPECT_EQ(session->job().error(), QString());
    EXPECT_TRUE(session->connected());
    EXPECT_FALSE(session->tested());

    // Clearing the override lets the next company list through; only an answered list turns
    // "connected" into "tested".
    moloni.override = nullptr;
    session->loadCompanies();
    waitIdle();
    EXPECT_EQ(session->job().error(), QString());
    EXPECT_TRUE(session->tested());
    EXPECT_EQ(session->job().notice(), QStringLiteral("Ligação testada. Empresas consultadas com sucesso."));
    ASSERT_EQ(session->companies().size(), 2);
    EXPECT_EQ(session->companies()[0].name, QStringLiteral("Oficina Exemplo, Lda"));
}

TEST_F(MoloniFlow, ARefusedGrantKeepsNothingAndAFailedListKeepsTheConnection)
{
    session->connectAccount(moloni.developerID, moloni.secret, moloni.user, QStringLiteral("errada"));
    waitIdle();
    EXPECT_EQ(session->job().error(),
              QStringLiteral("Moloni: autorização expirada ou credenciais de utilizador recusadas. Usa Reautenticar."));
    EXPECT_EQ(fills, (QList<std::pair<Field, QString>>{{Field::password, QString()}})) << "the secret stays to retry";
    EXPECT_FALSE(session->connected());
    EXPECT_TRUE(secrets.items.isEmpty());

    // Only the company list is refused. The grant before it succeeds, so the connection must
    // survive the error.
    moloni.override = [](const HttpStandIn::Request &r) -> std::optional<HttpStandIn::Reply> {
        if (r.path.startsWith("/v1/companies"))
            return HttpStandIn::Reply(403, R"({"error":"access_denied"})");
        return std::nullopt;
    };
    session->connectAccount(moloni.developerID, moloni.secret, moloni.user, moloni.password);
    waitIdle();
    EXPECT_EQ(session->job().error(),
              QStringLiteral("Moloni: acesso recusado. Verifica se a API está ativa e se tens acesso à empresa."));
    EXPECT_TRUE(session->connected());
    EXPECT_FALSE(session->tested());
    EXPECT_TRUE(MoloniVault::load(&secrets, space));

    // "Reautenticar" brings the stored Developer ID back into the form.
    fills.clear();
    session->reauthenticate();
    EXPECT_FALSE(session->connected());
    EXPECT_EQ(fills, (QList<std::pair<Field, QString>>{{Field::clientID, moloni.developerID}}));

    // Without an HTTP client nothing is asked, and the password still goes.
    fills.clear();
    // The type is named because a bare nullptr gives the template nothing to deduce from.
    session = open<HttpClient>(nullptr);
    session->connectAccount(moloni.developerID, moloni.secret, moloni.user, moloni.password);
    // No wait comes before this check: the failure is reported inside the call itself.
    EXPECT_FALSE(session->job().busy());
    EXPECT_EQ(session->job().error(), MoloniAPI::contactMessage());
    EXPECT_EQ(fills, (QList<std::pair<Field, QString>>{{Field::password, QString()}}));
}

TEST_F(MoloniFlow, PreparesWithARenewedTokenApprovesOnceTheCompanyIsKnownAndCancelsSilently)
{
    // The token has 30 seconds left, so it has not expired yet, but that is too little for the
    // session, which renews it before the first request.
    keep(clock.now().addSeconds(30));
    committed(*store, [&](World &w) {
        w.editWorkspace(space, [](WorkspaceData &d) {
            FinanceBook::editFinance(d, [](FinanceData &f) { f.companyID = 240311; });
        });
    });
    // The session opened in SetUp() started without this connection and company, so a new one is
    // opened to start from both.
    session = open(&http);
    EXPECT_TRUE(session->connected());
    EXPECT_EQ(session->selected(), 240311);
    EXPECT_EQ(session->years(), (QList<int>{2020, 2021, 2022, 2023, 2024, 2025, 2026}));
    EXPECT_TRUE(session->canFetch());

    // Keeps each distinct progress text in the order it first appeared, since the signal may fire
    // more than once with the same text.
    QStringList progress;
    QObject::connect(&session->job(), &ConnectorJob::changed, [&] {
        if (!session->job().progress().isEmpty() && !progress.contains(session->job().progress()))
            progress << session->job().progress();
    });
    session->fetch();
    waitIdle();
    EXPECT_EQ(session->job().error(), QString());
    EXPECT_EQ(moloni.refreshGrants, 1);
    EXPECT_EQ(MoloniVault::load(&secrets, space)->expires, clock.now().addSeconds(3600));
    EXPECT_TRUE(session->loaded());
    // The status 0 document is missing here and turns up in archiveIDs() instead, though the
    // progress text counts it among the three sales documents read.
    EXPECT_EQ(pluck(session->preview(), &FinanceEntry::title),
              (QStringList{QStringLiteral("Fatura 1042"), QStringLiteral("Fatura 317"),
                           QStringLiteral("Fatura fornecedor 88")}));
    EXPECT_EQ(session->archiveIDs(), (QStringList{QStringLiteral("moloni:240311:905099000")}));
    EXPECT_EQ(progress, (QStringList{QStringLiteral("Faturas de venda: 3 documentos lidos"),
                                     QStringLiteral("Faturas de fornecedor: 1 documentos lidos")}));

    // The company list was not loaded in this session: no approval yet.
    session->approve();
    EXPECT_EQ(session->job().error(), QStringLiteral("Carrega e escolhe a empresa antes de importar."));
    EXPECT_TRUE(book().entries.isEmpty());
    session->loadCompanies();
    waitIdle();
    session->fetch();
    waitIdle();
    session->approve();
    drive::written(*store);
    EXPECT_EQ(session->job().error(), QString());
    EXPECT_EQ(session->job().notice(),
              QStringLiteral("3 documentos importados. Consulta Financeiro para confirmar pagamentos."));
    EXPECT_FALSE(session->loaded());
    EXPECT_EQ(book().entries.size(), 3);
    // Only the company's id was put in the book at the start; its name can be filled in once the
    // company list has been loaded.
    EXPECT_EQ(book().companyName, QStringLiteral("Oficina Exemplo, Lda"));

    // Another year discards a preview.
    session->fetch();
    waitIdle();
    EXPECT_TRUE(session->loaded());
    session->setYear(2025);
    EXPECT_FALSE(session->loaded());
    EXPECT_TRUE(session->preview().isEmpty());

    // Cancelled while a page is awaited: free at once, nothing shown.
    moloni.override = [](const HttpStandIn::Request &r) -> std::optional<HttpStandIn::Reply> {
        if (r.path.startsWith("/v1/supplierInvoices"))
            return held();
        return std::nullopt;
    };
    session->setYear(2026);
    // The earlier fetches asked for supplier invoices too. Without clearing them, asked() would be
    // true at once and the cancel would come before the request it is meant to interrupt.
    moloni.http.requests.clear();
    session->fetch();
    waitFor([this] { return asked("/v1/supplierInvoices"); }, "the ask for the supplier invoices");
    EXPECT_TRUE(session->job().busy());
    session->cancel();
    EXPECT_FALSE(session->job().busy());
    // A held reply does not end by itself, so the count reaches zero only if the cancel really
    // drops the connection.
    waitFor([this] { return moloni.http.open() == 0; }, "every connection to close");
    EXPECT_EQ(moloni.http.open(), 0);
    EXPECT_EQ(session->job().error(), QString());
    EXPECT_FALSE(session->loaded());

    // "Desligar" keeps what was imported.
    session->disconnectAccount();
    EXPECT_EQ(session->job().notice(), QStringLiteral("Credenciais removidas. Os registos importados foram preservados."));
    EXPECT_FALSE(MoloniVault::load(&secrets, space));
    EXPECT_EQ(book().entries.size(), 3);
}
