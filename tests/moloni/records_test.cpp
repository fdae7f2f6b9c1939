#include "testing.h"
#include "moloni_standin.h"

#include "core/json_impl.h"
#include "mail/services/mail_vault.h"
#include "moloni/moloni_records.h"
#include "moloni/services/moloni_vault.h"
#include "platform/memory_secret_store.h"

namespace {

// Written out in full here, so that a change of wording in the program shows up as a failed test.
const QString currencyText = QStringLiteral("Há documentos noutra moeda. Esta versão importa apenas EUR; nenhum documento foi importado.");
const QString dateText = QStringLiteral("Uma fatura tem uma data inválida. A importação foi interrompida.");
const QString amountText = QStringLiteral("Uma fatura tem um valor não suportado.");

// Only a DecodeError counts as a refusal. Any other exception passes through and fails the test,
// so a crash of another kind is not mistaken for a clean "no".
bool decodes(const QByteArray &text, std::function<void(QByteArrayView)> decode)
{
    try {
        decode(text);
        return true;
    } catch (const json::DecodeError &) {
        return false;
    }
}

MoloniDocument one(const QByteArray &page)
{
    const QList<MoloniDocument> docs = MoloniReplies::documents(page);
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be used
    // in a function that returns one. value(0) then gives a default document if the page was
    // empty, where an index would be out of range.
    EXPECT_EQ(docs.size(), 1);
    return docs.value(0);
}

// Company 5 is written into the reply, and the tests below pass the same number to entry().
MoloniDocument doc(const MoloniStandIn::Doc &d) { return one(MoloniStandIn::render({d}, 5)); }

} // namespace

TEST(MoloniReplies, ReadTheServiceSamplesWithExactAmounts)
{
    const QList<MoloniDocument> sales = MoloniReplies::documents(MoloniStandIn::sample("documents_getAll.json"));
    ASSERT_EQ(sales.size(), 3);
    EXPECT_EQ(sales[0].document_id, 905112734);
    EXPECT_EQ(sales[0].number, 1042);
    // Compared as text, to show that the decimal kept the digits of the reply and did not go
    // through a binary fraction.
    EXPECT_EQ(sales[0].net_value.toString(), QStringLiteral("221.4"));
    EXPECT_EQ(sales[1].net_value.toString(), QStringLiteral("123")); // written as a JSON integer
    EXPECT_FALSE(sales[1].expiration_date.has_value());                // null
    EXPECT_FALSE(sales[0].exchange_currency.has_value());
    ASSERT_TRUE(sales[2].exchange_currency.has_value());
    EXPECT_EQ(sales[2].exchange_currency->iso4217, QStringLiteral("USD"));

    const QList<MoloniDocument> supplier = MoloniReplies::documents(MoloniStandIn::sample("supplierInvoices_getAll.json"));
    ASSERT_EQ(supplier.size(), 2);
    // 1483.38 euros are 148338 cents.
    EXPECT_EQ(MoloniReplies::cents(supplier[0].net_value), 148338);
    EXPECT_EQ(supplier[1].entity_name, QStringLiteral("Energia & Serviços, S.A."));

    const QList<MoloniCompany> companies = MoloniReplies::companies(MoloniStandIn::sample("companies_getAll.json"));
    ASSERT_EQ(companies.size(), 2);
    EXPECT_EQ(companies[1].id(), 251877);
    EXPECT_EQ(companies[1].name, QStringLiteral("Comércio Teste Unipessoal, Lda"));

    const MoloniAPI::Token token = MoloniReplies::token(MoloniStandIn::sample("grant_password.json"));
    EXPECT_EQ(token.expires_in, 3600);
    EXPECT_EQ(token.refresh_token, QStringLiteral("a1c3e5f7b9d2846e0f1a3c5e7b9d2f4a6c8e0b1d"));

    // One tenth is one tenth: times a hundred it is exactly ten.
    EXPECT_EQ(doc({.id = 1, .net = "0.1"}).net_value * Decimal::fromInteger(100), Decimal::fromInteger(10));
}

TEST(MoloniReplies, RefuseRepliesOfTheWrongShape)
{
    using D = std::function<void(QByteArrayView)>;
    // Each wrapper drops the parsed result, which gives the three parsers one signature for
    // decodes(); only whether they throw matters here.
    const D token = [](QByteArrayView b) { MoloniReplies::token(b); };
    const D documents = [](QByteArrayView b) { MoloniReplies::documents(b); };
    const D companies = [](QByteArrayView b) { MoloniReplies::companies(b); };
    // The accepted form comes first. The two after it each break one thing, a missing
    // refresh_token and an expires_in given as text, so a refusal can be put down to that.
    EXPECT_TRUE(decodes(R"({"access_token":"a","refresh_token":"r","expires_in":3600,"scope":null,"token_type":"bearer"})", token));
    EXPECT_FALSE(decodes(R"({"access_token":"a","expires_in":3600})", token));
    EXPECT_FALSE(decodes(R"({"access_token":"a","refresh_token":"r","expires_in":"3600"})", token));
    // An object where a list is expected, and below it a list of texts where documents are
    // expected: error bodies must not pass as an empty or odd result.
    EXPECT_FALSE(decodes(R"({"error":"invalid_token"})", companies));
    EXPECT_FALSE(decodes(R"(["1 company_id"])", documents));
    // Left without its closing brace so that each line below can finish it with a different
    // net_value. The accepted one also shows that the due date, entity and currency keys may be
    // missing.
    const char *base = R"({"document_id":1,"number":2,"status":1,"date":"2026-01-01")";
    EXPECT_TRUE(decodes(QByteArray(QByteArray("[") + base + R"(,"net_value":3}])"), documents));
    EXPECT_FALSE(decodes(QByteArray(QByteArray("[") + base + R"(,"net_value":"3"}])"), documents));
    EXPECT_FALSE(decodes(QByteArray(QByteArray("[") + base + R"(,"net_value":null}])"), documents));
    EXPECT_FALSE(decodes(QByteArray(QByteArray("[") + base + "}]"), documents));
    // What fails here is the document_id given as text. The date "x" is no obstacle to decoding,
    // since dates are read only when the entry is made.
    EXPECT_FALSE(decodes(R"([{"document_id":"1","number":2,"status":1,"date":"x","net_value":3}])", documents));
    EXPECT_FALSE(decodes("[{]", documents));

    // A currency that is null or missing is absent; an empty object has no code.
    EXPECT_FALSE(doc({.id = 1, .currency = "null"}).exchange_currency.has_value());
    const MoloniDocument empty = doc({.id = 1, .currency = "{}"});
    ASSERT_TRUE(empty.exchange_currency.has_value());
    EXPECT_FALSE(empty.exchange_currency->iso4217.has_value());
}

TEST(MoloniDocumentEntry, ClosedInvoicesBecomeEntriesToConfirm)
{
    const MoloniDocument d = doc({.id = 900, .number = 12, .date = QStringLiteral("2025-01-31T10:15:00+0000"),
                                  .net = "12.345", .entity = QStringLiteral("Cliente A"),
                                  .expiration = QStringLiteral("2025-03-02T00:00:00+0100")});
    const auto sale = d.entry(5, FinanceKind::income);
    ASSERT_TRUE(sale.has_value());
    EXPECT_EQ(sale->title, QStringLiteral("Fatura 12"));
    // 12.345 is 1234.5 cents, and the half is rounded up.
    EXPECT_EQ(sale->cents, 1235);
    EXPECT_EQ(sale->kind, FinanceKind::income);
    EXPECT_EQ(sale->state, PaymentState::unknown);
    // The day is the one written in the text, without its time of day. The same goes for the due
    // date: midnight at +0100 on 2 March is still 1 March in UTC, yet the entry says 2 March.
    EXPECT_EQ(sale->date, Days::local(2025, 1, 31));
    EXPECT_EQ(sale->due, Days::local(2025, 3, 2));
    EXPECT_EQ(sale->entity, QStringLiteral("Cliente A"));
    // Made of the company passed in and the document's id. The kind has no part in it, which is
    // why the purchase below has the same external id while its own id differs.
    EXPECT_EQ(sale->externalID, QStringLiteral("moloni:5:900"));
    EXPECT_EQ(sale->category, QStringLiteral("Geral"));
    EXPECT_FALSE(sale->paidDate || sale->projectID || sale->clientID || sale->archived);
    const auto bought = d.entry(5, FinanceKind::expense);
    EXPECT_EQ(bought->title, QStringLiteral("Fatura fornecedor 12"));
    EXPECT_EQ(bought->externalID, sale->externalID);
    EXPECT_NE(bought->id, sale->id);

    // An unreadable due date is no due date; a missing entity is empty.
    const auto loose = doc({.id = 1, .entity = QString(), .expiration = QStringLiteral("em breve")}).entry(5, FinanceKind::income);
    EXPECT_FALSE(loose->due.has_value());
}

TEST(MoloniDocumentEntry, StatusCurrencyDateAndAmountRules)
{
    // A row has three possible outcomes: an entry with its cents, a refusal with its text, or
    // neither, which means the document is passed over in silence.
    struct Case {
        MoloniStandIn::Doc d;
        QString refusal;              // empty: accepted
        std::optional<qint64> cents;  // none: no entry
    };
    using Doc = MoloniStandIn::Doc;
    // The first row is wrong in date, amount and currency but has status 0, and is still passed
    // over without a message: the status is judged before anything else. Currency id 0 means euro
    // whatever the code says; with another id the code must be exactly "EUR", so "eur" or no code
    // is refused. The amount is judged after rounding: 0.004 becomes 0 cents and is refused, 0.005
    // becomes 1 and passes. The largest accepted amount is 1000000000, and one cent more is
    // refused.
    const Case cases[] = {
        {Doc{.status = 0, .date = QStringLiteral("x"), .net = "-4", .currencyID = 2, .currency = R"({"iso4217":"USD"})"}, {}, {}},
        {Doc{.status = 2}, {}, {}},
        {Doc{.status = 3}, {}, {}},
        {Doc{.currencyID = 2, .currency = R"({"iso4217":"EUR"})"}, {}, 22140},
        {Doc{.currencyID = 2}, currencyText, {}},
        {Doc{.currencyID = 2, .currency = R"({"iso4217":"eur"})"}, currencyText, {}},
        {Doc{.currencyID = 0, .currency = R"({"iso4217":"USD"})"}, {}, 22140},
        {Doc{.date = QStringLiteral("31/01/2025")}, dateText, {}},
        {Doc{.date = QStringLiteral("2025-02-30")}, dateText, {}},
        {Doc{.net = "0.004"}, amountText, {}},
        {Doc{.net = "0.005"}, {}, 1},
        {Doc{.net = "0"}, amountText, {}},
        {Doc{.net = "-12.5"}, amountText, {}},
        {Doc{.net = "1000000000"}, {}, 100000000000},
        {Doc{.net = "1000000000.01"}, amountText, {}},
        {Doc{.net = "99999999999999999999999"}, amountText, {}},
        {Doc{.net = "2.675"}, {}, 268}, // a double would make this 267
        {Doc{.net = "67"}, {}, 6700},
        {Doc{.net = "1.2345E+1"}, {}, 1235},
    };
    for (const Case &c : cases) {
        // Names the row in a failure message, as all rows share the same two checks.
        SCOPED_TRACE(c.d.net.toStdString() + " " + c.d.date.toStdString() + " " + c.d.currency.toStdString());
        // Every row must decode, the ones with bad dates and amounts included, so that any refusal
        // comes from entry().
        const MoloniDocument d = doc(c.d);
        std::optional<FinanceEntry> e;
        // If entry() throws, the assignment does not happen and `e` stays empty, which the next
        // check relies on for the refused rows.
        EXPECT_EQ(refusal([&] { e = d.entry(5, FinanceKind::income); }), c.refusal);
        EXPECT_EQ(e ? std::optional<qint64>(e->cents) : std::nullopt, c.cents);
    }
}

TEST(MoloniCredentials, RoundTripInTheKeyringPerSpace)
{
    MemorySecretStore secrets;
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    // The quarter second has an exact binary form, so the expiry can be compared for equality
    // after a trip through text.
    const MoloniCredentials c(QStringLiteral("dev"), QStringLiteral("s"), QStringLiteral("acc"), QStringLiteral("ref"),
                              Instant{820000000.25});
    EXPECT_EQ(refusal([&] { MoloniVault::remove(&secrets, a); }), QString()); // nothing there: no error
    MoloniVault::save(&secrets, c, a);
    EXPECT_EQ(MoloniVault::load(&secrets, a), c);
    EXPECT_FALSE(MoloniVault::load(&secrets, b).has_value());
    // The same space id under another vault finds nothing: mail and Moloni credentials do not
    // share an item.
    EXPECT_FALSE(MailVault::load(&secrets, a).has_value());
    EXPECT_EQ(secrets.items.size(), 1);
    EXPECT_EQ(MoloniVault::service(), QStringLiteral("pt.ombrel.os.moloni.teravin.beta"));
    EXPECT_EQ(MoloniVault::account(a), a.toString(QUuid::WithoutBraces).toUpper());
    // Keys as the fields, the date in seconds since 2001.
    EXPECT_EQ(secrets.items.begin().value(),
              R"({"clientID":"dev","secret":"s","access":"acc","refresh":"ref","expires":820000000.25})");

    // A payload that does not decode is no connection; the next save mends it.
    secrets.items[MemorySecretStore::keyOf(MoloniVault::service(), MoloniVault::account(a))] = R"({"clientID":"dev"})";
    EXPECT_FALSE(MoloniVault::load(&secrets, a).has_value());
    MoloniVault::save(&secrets, c, a);
    EXPECT_TRUE(MoloniVault::load(&secrets, a).has_value());

    secrets.failWrites = true;
    EXPECT_EQ(refusal([&] { MoloniVault::save(&secrets, MoloniCredentials(), a); }),
              QStringLiteral("Não foi possível guardar a ligação no porta-chaves do sistema."));
    // The failed save must leave the earlier credentials whole, so a keyring error does not cost
    // the user a working connection.
    EXPECT_EQ(MoloniVault::load(&secrets, a), c);
    MoloniVault::remove(&secrets, a);
    EXPECT_FALSE(MoloniVault::load(&secrets, a).has_value());
}
