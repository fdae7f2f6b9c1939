#include "process.h"
#include "finance/finance.h"
#include "schema_check.h"
#include "shopify_standin.h"
#include "testing.h"
#include "until.h"

#include "shopify/services/shopify_api.h"
#include "shopify/shopify_order.h"
#include "shopify/services/shopify_vault.h"
#include "core/error.h"
#include "core/json_impl.h"
#include "mail/services/mail_vault.h"
#include "platform/fake_http_client.h"
#include "platform/memory_secret_store.h"
#include "platform/qt_http_client.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QTimeZone>

namespace {

// Spelled out here rather than taken from ShopifyAPI, so a change of wording there makes the
// comparisons below fail.
const QString shopMessage =
    QStringLiteral("Indica apenas o subdomínio da loja ou loja.myshopify.com, sem https:// nem caminhos.");

// Folds both results of normalizedShop into one string, so a single table can list accepted and
// refused names. A refusal comes back as an exclamation mark plus the message; no accepted name in
// the table starts with that mark, so the two cannot be confused.
QString normalized(const QString &typed)
{
    try {
        return ShopifyAPI::normalizedShop(typed);
    } catch (const WorkspaceError &e) {
        return QStringLiteral("!") + e.message();
    }
}

// Decodes a bare node without the page around it, so a test can alter the node's text first. A
// decoding error is not caught here and reaches the caller.
ShopifyOrder decodeNode(const QByteArray &text) { return json::decode<ShopifyOrder>(text); }

// One fetch through the real HTTP client, waited for.
struct Fetch {
    // These members are handed to fetch and must outlive the run, because the callbacks write into
    // this object until the outcome arrives. The clock is fixed, so time never makes two runs
    // differ.
    QtHttpClient http;
    FixedClock clock{Days::local(2026, 12, 14, 9, 0)};
    CancelToken cancel;
    std::optional<ShopifyAPI::Outcome> outcome;
    QList<ShopifyAPI::Progress> progress;

    // Starts the fetch and turns the event loop until an outcome is there. Use a Fetch for one run
    // only: the outcome is never cleared, so a second run would fail the checks for an early or
    // repeated answer. The optional callback runs after the progress has been appended and may
    // therefore rely on the list.
    void run(const ShopifyCredentials &c, std::function<void(const ShopifyAPI::Progress &)> also = {})
    {
        ShopifyAPI::fetch(http, c, cancel, clock,
                          [this, also](const ShopifyAPI::Progress &p) {
                              progress.append(p);
                              if (also)
                                  also(p);
                          },
                          [this](const ShopifyAPI::Outcome &o) {
                              // An outcome must come exactly once; a second one is reported as a
                              // failure before it replaces the first.
                              EXPECT_FALSE(outcome) << "answered twice";
                              outcome = o;
                          });
        // The answer has to arrive through the event loop, even when the credentials are refused
        // without a request. A caller can then finish its own set-up after fetch returns, before
        // any outcome reaches it.
        EXPECT_FALSE(outcome) << "answered from inside fetch";
        drive::until([this] { return outcome.has_value(); }, 20000, "the shop's answer");
    }
};

// The blanks and capitals around the shop name are deliberate input: each run with these
// credentials also passes through normalization, and the external ids come out with
// loja-exemplo.myshopify.com.
const ShopifyCredentials good{QStringLiteral(" Loja-Exemplo "), QStringLiteral("shpat_certo")};

} // namespace

// Feeds the query to the checker on standard input and reads its report line by line. A report
// line is an error, a field with its type, or the closing word done. The second half repeats this
// with a spoiled query, since a checker that accepted everything would make the first half
// meaningless.
TEST(ShopifyQuery, IsValidAgainstTheShopsSchemaAndDecodesOnlyWhatTheSchemaPromises)
{
    TiedProcess p;
    // The system's own interpreter is preferred when it exists; otherwise the bare name is looked
    // up through PATH.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                            : QStringLiteral("python3");
    p.start(python, {testsDir() + QStringLiteral("/support/check_graphql.py"),
                     testsDir() + QStringLiteral("/peers/shopify/admin_schema_2025-01.json.gz")});
    ASSERT_TRUE(p.waitForStarted(30000));
    p.write(ShopifyQuery::text().toUtf8());
    // Closing the channel gives the child its end of input. A reader that waits for the whole
    // query would otherwise never finish, and the wait below would run out.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(120000));
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u'\n');
    // The last line must be done, so a checker that stopped halfway cannot pass as one that found
    // no errors. On failure its standard error is printed.
    ASSERT_EQ(lines.value(lines.size() - 1), QStringLiteral("done")) << p.readAllStandardError().toStdString();
    QHash<QString, QString> types;
    for (const QString &line : lines) {
        EXPECT_FALSE(line.startsWith(QStringLiteral("error:"))) << line.toStdString();
        // The second word is the field and the rest its type: "field: Order.cancelledAt DateTime"
        // is stored as Order.cancelledAt with DateTime. A field reported twice takes one entry, so
        // the count below is of distinct fields.
        if (line.startsWith(QStringLiteral("field: ")))
            types.insert(line.section(u' ', 1, 1), line.section(u' ', 2));
    }
    // The length and the field count pin the query as it stands. Whoever edits the query has to
    // revisit these numbers and, for a new field, the list of nullable ones.
    EXPECT_EQ(ShopifyQuery::text().size(), 335);
    EXPECT_EQ(types.size(), 19);
    // The fields read as optional are exactly those the schema lets be null;
    // every other one is promised.
    const QStringList nullable{QStringLiteral("Order.cancelledAt"), QStringLiteral("Order.displayFinancialStatus"),
                               QStringLiteral("PageInfo.endCursor")};
    // In GraphQL a type ending in an exclamation mark is never null. The comparison works both
    // ways: a nullable field missing from the list fails, and so does a listed field that the
    // schema promises.
    for (auto it = types.cbegin(); it != types.cend(); ++it)
        EXPECT_EQ(!it.value().endsWith(u'!'), nullable.contains(it.key())) << it.key().toStdString();

    // And the checker does catch a wrong field, argument type or variable.
    const QString bad = ShopifyQuery::text().replace(QStringLiteral("quantity"), QStringLiteral("qty"));
    TiedProcess q;
    q.start(python, {testsDir() + QStringLiteral("/support/check_graphql.py"),
                     testsDir() + QStringLiteral("/peers/shopify/admin_schema_2025-01.json.gz")});
    ASSERT_TRUE(q.waitForStarted(30000));
    q.write(bad.toUtf8());
    q.closeWriteChannel();
    ASSERT_TRUE(q.waitForFinished(120000));
    EXPECT_TRUE(q.readAllStandardOutput().contains("error: Cannot query field \"qty\""));
}

TEST(ShopifyQuery, BodyCarriesTheQueryAndTheCursor)
{
    // On the first page the cursor must be present as an explicit null. QJsonObject gives an
    // undefined value for a missing key, and isNull() is false for that, so leaving the variable
    // out would fail here.
    const QJsonObject first = QJsonDocument::fromJson(ShopifyQuery::body(std::nullopt)).object();
    EXPECT_EQ(first.value(QStringLiteral("query")).toString(), ShopifyQuery::text());
    EXPECT_TRUE(first.value(QStringLiteral("variables")).toObject().value(QStringLiteral("cursor")).isNull());
    EXPECT_EQ(first.keys(), (QStringList{QStringLiteral("query"), QStringLiteral("variables")}));
    // The quotation mark inside the cursor shows that it is escaped as JSON: pasted in raw it
    // would end the string early, and the body would no longer parse.
    const QJsonObject next = QJsonDocument::fromJson(ShopifyQuery::body(QStringLiteral("eyJ\"x"))).object();
    EXPECT_EQ(next.value(QStringLiteral("variables")).toObject().value(QStringLiteral("cursor")).toString(),
              QStringLiteral("eyJ\"x"));
}

TEST(ShopifyAPI, NormalizesOnlyABareShopName)
{
    const QString sfx = ShopifyAPI::shopDomainSuffix();
    // Outer blanks are trimmed, capitals lowered and the suffix accepted but not required. What
    // remains must be 1 to 63 characters, ASCII letters, digits or hyphens, with no hyphen at
    // either end. So 63 letters pass and 64 are refused, and the suffix alone is refused because
    // no name is left before it. Schemes, paths, ports and other domains are refused rather than
    // cut away.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("  Loja-Exemplo \n"), QStringLiteral("loja-exemplo") + sfx},
        {QStringLiteral("Loja-Exemplo.MyShopify.COM"), QStringLiteral("loja-exemplo") + sfx},
        {QStringLiteral("loja-exemplo") + sfx, QStringLiteral("loja-exemplo") + sfx},
        {QStringLiteral("9loja"), QStringLiteral("9loja") + sfx},
        {QStringLiteral("lo--ja"), QStringLiteral("lo--ja") + sfx},
        {QString(63, u'a'), QString(63, u'a') + sfx},
        {QString(64, u'a'), u'!' + shopMessage},
        {QStringLiteral("-loja"), u'!' + shopMessage},
        {QStringLiteral("loja-"), u'!' + shopMessage},
        {QStringLiteral("lója"), u'!' + shopMessage},
        {QStringLiteral("   "), u'!' + shopMessage},
        {sfx, u'!' + shopMessage},
        {QStringLiteral("https://loja") + sfx, u'!' + shopMessage},
        {QStringLiteral("loja") + sfx + u'/', u'!' + shopMessage},
        {QStringLiteral("loja.example.com"), u'!' + shopMessage},
        {QStringLiteral("loja:8080"), u'!' + shopMessage},
    };
    for (const auto &[typed, expected] : cases)
        EXPECT_EQ(normalized(typed), expected) << typed.toStdString();
}

TEST(ShopifyOrder, MapsANodeToAnOrderOfTheRegister)
{
    const Instant now = Days::local(2026, 12, 14, 9, 0);
    // The payment state is passed as raw JSON, hence its inner quotation marks; the word null
    // without them gives a JSON null. Node 7 carries the name #1007, that is 1000 plus its number.
    const ShopifyOrder node = decodeNode(ShopStandIn::node(7, "FULFILLED", "\"PARTIALLY_PAID\""));
    const LocalOrder o = node.local(QStringLiteral("loja.myshopify.com"), now);
    EXPECT_EQ(o.title, QStringLiteral("#1007"));
    EXPECT_EQ(o.reference, QStringLiteral("#1007"));
    EXPECT_EQ(o.status, QStringLiteral("Processada"));
    EXPECT_EQ(o.date, Instant::fromDateTime(QDateTime(QDate(2026, 12, 1), QTime(10, 0), QTimeZone::utc())));
    // The shop is part of the external id, so orders with the same Shopify id in two shops stay
    // apart.
    EXPECT_EQ(o.externalID, QStringLiteral("loja.myshopify.com:gid://shopify/Order/7"));
    EXPECT_EQ(o.shop, QStringLiteral("loja.myshopify.com"));
    // Stops the test when there are no items, because the next lines read through the optional.
    ASSERT_TRUE(o.items);
    EXPECT_EQ(o.items->size(), 1);
    EXPECT_EQ(o.items->at(0).quantity, 2);
    EXPECT_EQ(o.total, QStringLiteral("7.50"));
    EXPECT_EQ(o.currency, QStringLiteral("EUR"));
    EXPECT_EQ(o.financialStatus, QStringLiteral("PARTIALLY_PAID"));
    EXPECT_EQ(o.fulfillment, QStringLiteral("FULFILLED"));
    EXPECT_EQ(o.updated, now);
    EXPECT_FALSE(o.taskID);
    // Drawn anew each time, keyed the same.
    const LocalOrder again = node.local(QStringLiteral("loja.myshopify.com"), now);
    EXPECT_NE(again.id, o.id);
    EXPECT_EQ(again.externalID, o.externalID);

    // Status: cancellation first, then only the exact word FULFILLED.
    const struct {
        const char *fulfilment;
        const char *cancelled;
        const char *status;
    } statuses[] = {
        {"FULFILLED", "\"2026-12-02T08:00:00Z\"", "Cancelada"},
        {"PARTIALLY_FULFILLED", "null", "Em preparação"},
        {"UNFULFILLED", "null", "Em preparação"},
        {"fulfilled", "null", "Em preparação"},
        {"FULFILLED", "null", "Processada"},
    };
    for (const auto &c : statuses) {
        QByteArray text = ShopStandIn::node(1, c.fulfilment);
        text.replace("\"cancelledAt\":null", QByteArray(QByteArray("\"cancelledAt\":") + c.cancelled));
        EXPECT_EQ(decodeNode(text).local(QStringLiteral("s"), now).status, QString::fromUtf8(c.status)) << c.fulfilment;
    }

    // Dates: whole seconds with a zone parse; a fraction or no zone is "now".
    const std::pair<const char *, std::optional<Instant>> dates[] = {
        {"2025-03-01T10:15:30Z", Instant::fromDateTime(QDateTime(QDate(2025, 3, 1), QTime(10, 15, 30), QTimeZone::utc()))},
        {"2025-03-01T11:15:30+01:00", Instant::fromDateTime(QDateTime(QDate(2025, 3, 1), QTime(10, 15, 30), QTimeZone::utc()))},
        {"2025-03-01T10:15:30.250Z", std::nullopt},
        {"2025-03-01T10:15:30", std::nullopt},
        {"ontem", std::nullopt},
    };
    for (const auto &[text, at] : dates) {
        // Puts each date in place of the node's usual one. 11:15:30+01:00 must give the same
        // instant as 10:15:30Z, so the offset is applied and not dropped. Rows without an instant
        // expect the time passed to local().
        QByteArray n = ShopStandIn::node(1);
        n.replace("2026-12-01T10:00:00Z", text);
        EXPECT_EQ(decodeNode(n).local(QStringLiteral("s"), now).date, at.value_or(now)) << text;
    }
}

TEST(ShopifyOrder, ANullPaymentStateImportsAsEmptyWhileOtherMissingFieldsFailThePage)
{
    const ShopifyOrder unpaid = decodeNode(ShopStandIn::node(3, "UNFULFILLED", "null"));
    EXPECT_EQ(unpaid.local(QStringLiteral("s"), Instant{}).financialStatus, QString());
    QByteArray noState = ShopStandIn::node(3);
    // Here the key is missing altogether instead of null, and both must read as empty. The comma
    // goes with it to keep the JSON valid.
    noState.replace("\"displayFinancialStatus\":\"PAID\",", "");
    EXPECT_EQ(decodeNode(noState).local(QStringLiteral("s"), Instant{}).financialStatus, QString());

    // Required fields stay required: the page fails as a whole.
    const std::pair<QByteArray, QByteArray> broken[] = {
        {"\"name\":\"#1003\"", "\"name\":null"},
        {"\"displayFulfillmentStatus\":\"UNFULFILLED\"", "\"displayFulfillmentStatus\":null"},
        {"\"quantity\":2", "\"quantity\":2.5"},
        {"\"currencyCode\":\"EUR\"", "\"currencyCode\":7"},
    };
    // Each row damages one field of the only node in a page. The whole response must then fail to
    // decode, rather than skip the order or bend the value: 2.5 is not rounded to a quantity, and
    // the number 7 is not taken as a currency text.
    for (const auto &[from, to] : broken) {
        QByteArray page = ShopStandIn::pageBody({ShopStandIn::node(3)}, false, "null");
        page.replace(from, to);
        EXPECT_THROW(json::decode<ShopifyResponse>(page), json::DecodeError) << to.constData();
    }
    // An entry in errors that has a code but no message does not decode either.
    EXPECT_THROW(json::decode<ShopifyResponse>("{\"errors\":[{\"code\":1}]}"), json::DecodeError);
    // Null data reads as absent, while an empty errors list stays present and empty. The two
    // states remain distinguishable after decoding.
    const auto envelope = json::decode<ShopifyResponse>("{\"data\":null,\"errors\":[]}");
    EXPECT_FALSE(envelope.data);
    EXPECT_TRUE(envelope.errors && envelope.errors->isEmpty());
}

TEST(ShopifyVault, KeepsOneItemPerSpaceApartFromOtherConnectors)
{
    MemorySecretStore secrets;
    const QUuid a = newId(), b = newId();
    EXPECT_FALSE(ShopifyVault::load(&secrets, a));
    EXPECT_NO_THROW(ShopifyVault::remove(&secrets, a)); // nothing to remove is no error

    ShopifyVault::save(&secrets, {QStringLiteral("Loja"), QStringLiteral("t1")}, a);
    ShopifyVault::save(&secrets, {QStringLiteral("Loja"), QStringLiteral("t2")}, a);
    // The second save for the same space replaced the first, which is why token t2 is expected
    // from here on.
    EXPECT_EQ(secrets.items.size(), 1);
    // Service, account and the stored bytes are fixed literally. Changing any of them would leave
    // connections saved earlier unfound or unreadable, as they are looked up by exactly these
    // names.
    EXPECT_EQ(ShopifyVault::service(), QStringLiteral("studio.mubo.shopify.teravin.beta"));
    EXPECT_EQ(ShopifyVault::account(a), a.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(secrets.read(ShopifyVault::service(), ShopifyVault::account(a)).data,
              QByteArray("{\"shop\":\"Loja\",\"token\":\"t2\"}"));
    EXPECT_EQ(ShopifyVault::load(&secrets, a), (ShopifyCredentials{QStringLiteral("Loja"), QStringLiteral("t2")}));
    EXPECT_FALSE(ShopifyVault::load(&secrets, b));
    // The mail connector finds nothing under the same space id, so the entries of the two
    // connectors do not meet.
    EXPECT_FALSE(MailVault::load(&secrets, a));

    // A value that does not decode reads as none; the next save overwrites it.
    secrets.write(ShopifyVault::service(), ShopifyVault::account(b), "{\"shop\":\"x\"}");
    EXPECT_FALSE(ShopifyVault::load(&secrets, b));
    ShopifyVault::save(&secrets, {QStringLiteral("x"), QStringLiteral("y")}, b);
    EXPECT_TRUE(ShopifyVault::load(&secrets, b));

    secrets.failWrites = true;
    // A failed write must surface as a message and leave the old entry whole: t2 is still read
    // afterwards. Removing works even while writes are set to fail.
    EXPECT_EQ(refusal([&] { ShopifyVault::save(&secrets, {QStringLiteral("n"), QStringLiteral("n")}, a); }),
              QStringLiteral("Não foi possível guardar a ligação Shopify no porta-chaves do sistema."));
    EXPECT_EQ(ShopifyVault::load(&secrets, a)->token, QStringLiteral("t2"));
    ShopifyVault::remove(&secrets, a);
    EXPECT_FALSE(ShopifyVault::load(&secrets, a));
}

// The shop holds 230 orders but a run stops after four pages of 50. Orders 230 down to 31 are
// read, hence the names #1230 to #1031, and the oldest thirty are left out.
TEST(ShopifyFetch, ReadsFourPagesOfFiftyWithCursorsAndShowsProgress)
{
    ShopStandIn shop;
    shop.total = 230;
    Fetch f;
    f.run(good);
    ASSERT_TRUE(f.outcome->ok()) << f.outcome->error.toStdString();
    EXPECT_EQ(f.outcome->orders.size(), 200);
    EXPECT_EQ(f.outcome->orders.first().reference, QStringLiteral("#1230")); // newest first
    EXPECT_EQ(f.outcome->orders.last().reference, QStringLiteral("#1031"));
    // Asserted before the entries are indexed. The first request has a null cursor and each later
    // one sends the cursor that the page before it returned.
    ASSERT_EQ(shop.cursors.size(), 4); // never a fifth
    EXPECT_TRUE(shop.cursors[0].isNull());
    EXPECT_EQ(shop.cursors[1].toString(), QStringLiteral("c1"));
    EXPECT_EQ(shop.cursors[2].toString(), QStringLiteral("c2"));
    EXPECT_EQ(shop.cursors[3].toString(), QStringLiteral("c3"));
    ASSERT_EQ(f.progress.size(), 4);
    EXPECT_EQ(f.progress[1].page, 2);
    // Progress counts the orders read so far, not those of the page: after page 2 that is 50 + 50
    // = 100.
    EXPECT_EQ(f.progress[1].orders, 100);

    const HttpStandIn::Request &r = shop.server.requests.first();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/admin/api/2026-10/graphql.json");
    EXPECT_EQ(r.header("X-Shopify-Access-Token"), "shpat_certo");
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    EXPECT_FALSE(r.hasHeader("Cookie"));
    EXPECT_EQ(f.outcome->orders.first().externalID, QStringLiteral("loja-exemplo.myshopify.com:gid://shopify/Order/230"));
}

TEST(ShopifyFetch, EndsEarlyOnTheLastPageOrAMissingCursor)
{
    {
        ShopStandIn shop; // no orders: one request
        Fetch f;
        f.run(good);
        EXPECT_TRUE(f.outcome->ok());
        EXPECT_TRUE(f.outcome->orders.isEmpty());
        EXPECT_EQ(shop.cursors.size(), 1);
    }
    {
        ShopStandIn shop;
        shop.total = 120;
        shop.page = [](int n) -> std::optional<HttpStandIn::Reply> {
            if (n != 2)
                return std::nullopt;
            return HttpStandIn::Reply{200, ShopStandIn::pageBody({ShopStandIn::node(1)}, true, "null")};
        };
        Fetch f;
        f.run(good);
        EXPECT_TRUE(f.outcome->ok());
        EXPECT_EQ(f.outcome->orders.size(), 51);
        EXPECT_EQ(shop.cursors.size(), 2);
    }
}

TEST(ShopifyFetch, EveryFailureIsAPlainMessageAndDropsThePagesRead)
{
    const QString failed = ShopifyAPI::failedMessage();
    const QString refused = ShopifyAPI::refusedMessage();
    using R = HttpStandIn::Reply;
    R redirect{302, {}};
    redirect.headers = {{"Location", "http://127.0.0.1:1/elsewhere"}};
    R dropped;
    dropped.mode = R::Mode::drop;
    // Only status 200 is accepted, so a 201 with a well-formed page still fails. A response with
    // errors is refused even when it also carries data. An empty message marks the rows whose body
    // cannot be decoded.
    const struct {
        const char *what;
        R reply;
        QString message; // empty: a decoding message
    } rows[] = {
        {"rejected token", R{401, "{}"}, failed},
        {"redirect", redirect, failed},
        {"throttled", R{429, "{}"}, failed},
        {"server fault", R{500, "{}"}, failed},
        {"other 2xx", R{201, ShopStandIn::pageBody({}, false, "null")}, failed},
        {"errors with data", R{200, "{\"errors\":[{\"message\":\"Access denied\"}],\"data\":{\"orders\":{\"nodes\":[],"
                                    "\"pageInfo\":{\"hasNextPage\":false}}}}"}, refused},
        {"no data", R{200, "{\"data\":null}"}, refused},
        {"not the envelope", R{200, "{\"data\":{\"orders\":{\"nodes\":[{\"id\":1}]}}}"}, QString()},
        {"not JSON", R{200, "<html>"}, QString()},
        {"dropped", dropped, ShopifyAPI::contactMessage()},
    };
    for (const auto &row : rows) {
        // The failure comes on the third page: the hundred orders before it are dropped.
        ShopStandIn shop;
        shop.total = 200;
        // The condition is n >= 3, not n == 3, so a repeated request for the third page meets the
        // same failure instead of a good page.
        shop.page = [&](int n) -> std::optional<R> { return n >= 3 ? std::optional<R>(row.reply) : std::nullopt; };
        Fetch f;
        f.run(good);
        EXPECT_FALSE(f.outcome->ok()) << row.what;
        EXPECT_FALSE(f.outcome->cancelled) << row.what;
        EXPECT_TRUE(f.outcome->orders.isEmpty()) << row.what;
        // For undecodable bodies only the start of the message is compared; the other rows must
        // match in full.
        if (row.message.isEmpty())
            EXPECT_TRUE(f.outcome->error.startsWith(QStringLiteral("A resposta do Shopify não pôde ser lida"))) << row.what;
        else
            EXPECT_EQ(f.outcome->error, row.message) << row.what;
        // Nothing shown names an address or the token.
        EXPECT_FALSE(f.outcome->error.contains(QStringLiteral("127.0.0.1"))) << row.what;
        EXPECT_FALSE(f.outcome->error.contains(QStringLiteral("http"))) << row.what;
        EXPECT_FALSE(f.outcome->error.contains(QStringLiteral("shpat"))) << row.what;
        // A redirect is never followed; only a dropped connection is tried
        // again (by the transport, once), and always for the same page.
        if (row.reply.mode == R::Mode::drop)
            EXPECT_GE(shop.cursors.size(), 3) << row.what;
        else
            EXPECT_EQ(shop.cursors.size(), 3) << row.what;
        // The first two requests succeeded. Whatever follows must ask for the third page again
        // with c2, so a repeat neither skips a page nor starts over.
        for (qsizetype i = 2; i < shop.cursors.size(); ++i)
            EXPECT_EQ(shop.cursors[i].toString(), QStringLiteral("c2")) << row.what;
    }
}

TEST(ShopifyFetch, RefusesBeforeAnyRequestAndCancelsMidway)
{
    ShopStandIn shop;
    shop.total = 200;
    const struct {
        ShopifyCredentials credentials;
        QString message;
    } refusals[] = {
        {{QStringLiteral("https://x"), QString()}, shopMessage}, // the shop is checked first
        {{QStringLiteral("loja"), QString()}, ShopifyAPI::tokenMessage()},
        {{QStringLiteral("loja"), QStringLiteral("a\r\nX-Other: 1")}, ShopifyAPI::failedMessage()},
    };
    // None of these credentials may lead to a request. The first row has a bad shop and an empty
    // token, and the shop's message must win. In the last row the token contains a line break,
    // which would end the HTTP header and begin another, so it is refused before sending.
    for (const auto &r : refusals) {
        Fetch f;
        f.run(r.credentials);
        EXPECT_EQ(f.outcome->error, r.message);
    }
    EXPECT_TRUE(shop.server.requests.isEmpty());

    // Cancelled while the second page is awaited: cancelled, nothing kept,
    // no third request.
    // The cancel comes once the stand-in holds the second request, however
    // long the machine takes to send it.
    Fetch f;
    shop.page = [&f](int n) -> std::optional<HttpStandIn::Reply> {
        if (n != 2)
            return std::nullopt;
        // A timer of zero lets this handler return first; the cancel then comes on a later turn of
        // the event loop, while the held request is still unanswered.
        QTimer::singleShot(0, [&f] { f.cancel.cancel(); });
        HttpStandIn::Reply hold;
        hold.mode = HttpStandIn::Reply::Mode::hold;
        return hold;
    };
    f.run(good);
    // A cancelled run is marked as such and has no error text, so a caller can tell it from a
    // failure and stay silent.
    EXPECT_TRUE(f.outcome->cancelled);
    EXPECT_TRUE(f.outcome->orders.isEmpty());
    EXPECT_TRUE(f.outcome->error.isEmpty());
    EXPECT_EQ(shop.cursors.size(), 2);
}

TEST(ShopifyFetch, AStandInAddressMustStayOnThisMachineUnlessEncrypted)
{
    // An empty base means the real shop address. Plain http is accepted for this machine and
    // refused for another host, while https may go elsewhere. A path or a user name in the base is
    // refused; a lone closing slash is dropped, so the result has no double slash. A null second
    // entry stands for a refusal.
    const std::pair<const char *, const char *> cases[] = {
        {"", "https://loja.myshopify.com/admin/api/2026-10/graphql.json"},
        {"http://127.0.0.1:8123", "http://127.0.0.1:8123/admin/api/2026-10/graphql.json"},
        {"https://shop.test/", "https://shop.test/admin/api/2026-10/graphql.json"},
        {"http://shop.test", nullptr},
        {"http://127.0.0.1:8123/other", nullptr},
        {"http://user:pw@127.0.0.1:8123", nullptr},
    };
    for (const auto &[base, url] : cases) {
        qputenv("OMBREL_SHOPIFY_BASE_URL", base);
        const std::optional<QUrl> got = ShopifyAPI::endpoint(QStringLiteral("loja.myshopify.com"));
        if (url)
            EXPECT_EQ(got, QUrl(QString::fromLatin1(url))) << base;
        else
            EXPECT_FALSE(got) << base;
    }
    // The environment belongs to the whole process, so a value left behind would reach tests that
    // run later.
    qunsetenv("OMBREL_SHOPIFY_BASE_URL");
}
