/*
 * Plays the service's side of the protocol in memory, so that client code can be run against real
 * HTTP without a network. A request first goes to the test's override, if one is set, and
 * otherwise to serve(), which either grants tokens or checks the access token, method and content
 * type before it picks a list, cuts a page and renders it. The two token sets are the shared
 * state: grants fill them, data calls look in one and renewals spend from the other. The static
 * helpers need no server, and tests can use them alone to produce reply bytes.
 */
#pragma once
// A stand-in for the Moloni API v1 on 127.0.0.1, answering as the service
// does: grants by GET with every parameter in the query (a "+" read as a
// space, as the service's form decoding does), data calls by form POST
// with the access token in the query, authentication errors as HTTP 400
// with {"error", "error_description"}, document lists paged by qty (at
// most 50) and offset and filtered by year. Its replies are built from the
// recorded samples in tests/peers/moloni/samples.
#include "http_standin.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QUuid>
#include <optional>

#include "tests_dir.h"

class MoloniStandIn {
public:
    // One document of a list; `net` is the amount exactly as the reply writes it.
    struct Doc {
        // The defaults describe a closed invoice that is accepted for import, so a test names only
        // the fields it cares about. Designated initializers must follow the order of declaration,
        // so moving a field here breaks those tests.
        qint64 id = 0;
        qint64 number = 0;
        int status = 1;
        QString date = QStringLiteral("2026-03-02T00:00:00+0000");
        // Bytes and not a double, so that "0.1", "123" or "1.2345E+1" reach the parser exactly as
        // typed.
        QByteArray net = "221.4";
        QString entity = QStringLiteral("Cliente Exemplo, S.A.");
        // Without a value the key is still written, as null.
        std::optional<QString> expiration = QStringLiteral("2026-04-01T00:00:00+0100");
        int currencyID = 0;
        QByteArray currency = QByteArray(); // the exchange_currency value as written; empty: no key
    };

    using Fields = QMap<QString, QString>;

    HttpStandIn http;
    // The credentials contain "+", "&" and "=" on purpose. A client that does not escape them
    // sends a different text: a bare "+" arrives as a space and a bare "&" cuts the value short,
    // and the grant is refused.
    QString developerID = QStringLiteral("dev+id");
    QString secret = QStringLiteral("se+cr&t=1");
    QString user = QStringLiteral("ana@oficina.pt");
    QString password = QStringLiteral("p+ss&w=rd");
    // Only reported to the client as expires_in. Nothing here ages: an access token stays valid
    // until a test takes it out of the set.
    int lifetime = 3600;
    QByteArray companies = sample("companies_getAll.json");
    QMap<qint64, QList<Doc>> invoices, supplierInvoices; // by company
    QSet<QString> access;   // valid access tokens
    QSet<QString> refresh;  // unspent refresh tokens
    int refreshGrants = 0;
    // Answers instead of the service when it returns a reply.
    std::function<std::optional<HttpStandIn::Reply>(const HttpStandIn::Request &)> override;

    MoloniStandIn()
    {
        // The override is looked up at each request, so a test can set, change or clear it while a
        // session is running. Returning nullopt hands that one request on to serve().
        http.handler = [this](const HttpStandIn::Request &r) {
            if (override)
                if (auto reply = override(r))
                    return *reply;
            return serve(r);
        };
    }

    QString base() const { return http.url(QStringLiteral("/v1/")).toString(); }

    static QByteArray sample(const QString &name)
    {
        QFile f(testsDir() + QStringLiteral("/peers/moloni/samples/") + name);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    static HttpStandIn::Reply error(const char *code, const char *description)
    {
        return {400, QJsonDocument(QJsonObject{{QStringLiteral("error"), QString::fromLatin1(code)},
                                               {QStringLiteral("error_description"), QString::fromLatin1(description)}})
                         .toJson(QJsonDocument::Compact)};
    }
    // The form decoding of the service: "+" is a space, then %XX.
    static Fields form(const QByteArray &text)
    {
        // The text is split before anything is decoded, so an escaped "&" or "=" stays inside its
        // value: "client_secret=se%2Bcr%26t%3D1" gives "se+cr&t=1". If a key is repeated, the last
        // value wins.
        Fields out;
        for (const QByteArray &pair : text.split('&')) {
            if (pair.isEmpty())
                continue;
            // Only the first "=" separates key from value; any later one belongs to the value.
            const qsizetype eq = pair.indexOf('=');
            // "+" has to be replaced before the percent decoding. The other way round, a "%2B"
            // would first become "+" and then a space.
            auto decode = [](QByteArray b) { return QString::fromUtf8(QByteArray::fromPercentEncoding(b.replace('+', ' '))); };
            out.insert(decode(pair.left(eq)), eq < 0 ? QString() : decode(pair.mid(eq + 1)));
        }
        return out;
    }
    static QString endpoint(const HttpStandIn::Request &r)
    {
        const QByteArray path = r.path.left(r.path.indexOf('?'));
        return QString::fromUtf8(path);
    }
    static Fields query(const HttpStandIn::Request &r)
    {
        const qsizetype q = r.path.indexOf('?');
        return q < 0 ? Fields() : form(r.path.mid(q + 1));
    }

    // A page of documents as the service writes it, from the sample's first document.
    static QByteArray render(const QList<Doc> &docs, qint64 company)
    {
        // Parsed once and copied for each document, so every key not set below keeps the value
        // from the sample.
        static const QJsonObject model = QJsonDocument::fromJson(sample("documents_getAll.json")).array().at(0).toObject();
        QByteArray out = "[";
        for (qsizetype i = 0; i < docs.size(); ++i) {
            const Doc &d = docs[i];
            QJsonObject o = model;
            o[QStringLiteral("document_id")] = d.id;
            o[QStringLiteral("company_id")] = company;
            o[QStringLiteral("number")] = d.number;
            o[QStringLiteral("status")] = d.status;
            o[QStringLiteral("date")] = d.date;
            o[QStringLiteral("expiration_date")] = d.expiration ? QJsonValue(*d.expiration) : QJsonValue(QJsonValue::Null);
            o[QStringLiteral("entity_name")] = d.entity;
            o[QStringLiteral("exchange_currency_id")] = d.currencyID;
            // QJsonObject holds numbers as doubles or integers and would write them in its own
            // form. The amount therefore goes in as a marker string, and the marker is swapped,
            // quotes included, for the raw bytes after serialising: "@NET@" becomes 221.4, a bare
            // JSON number.
            o[QStringLiteral("net_value")] = QStringLiteral("@NET@");
            // Removed first so that a document without a currency has no such key, whatever the
            // sample holds.
            o.remove(QStringLiteral("exchange_currency"));
            if (!d.currency.isEmpty())
                o[QStringLiteral("exchange_currency")] = QStringLiteral("@CUR@");
            QByteArray text = QJsonDocument(o).toJson(QJsonDocument::Compact);
            // The replacement works on this document's text alone, before it joins the page, so
            // each marker gets its own document's value.
            text.replace("\"@NET@\"", d.net);
            text.replace("\"@CUR@\"", d.currency);
            out += (i ? "," : "") + text;
        }
        return out + "]";
    }

    // Tokens the service would hand out for a password grant now.
    std::pair<QString, QString> issue()
    {
        // The Id128 form is plain hex digits, which mean the same in a query with or without
        // escaping.
        const QString a = QUuid::createUuid().toString(QUuid::Id128);
        const QString r = QUuid::createUuid().toString(QUuid::Id128);
        // Earlier tokens are left in the sets, so a new grant does not end the ones handed out
        // before it.
        access.insert(a);
        refresh.insert(r);
        return {a, r};
    }

private:
    HttpStandIn::Reply token()
    {
        const auto [a, r] = issue();
        return {200, QJsonDocument(QJsonObject{{QStringLiteral("access_token"), a},
                                               {QStringLiteral("expires_in"), lifetime},
                                               {QStringLiteral("token_type"), QStringLiteral("bearer")},
                                               {QStringLiteral("scope"), QJsonValue::Null},
                                               {QStringLiteral("refresh_token"), r}})
                         .toJson(QJsonDocument::Compact)};
    }

    HttpStandIn::Reply serve(const HttpStandIn::Request &r)
    {
        // The checks run from the outside in, and the first that fails decides the error: for a
        // grant the type is present, then the client, then the user or refresh token; for data
        // calls the token, then the method, the content type and the body.
        const QString path = endpoint(r);
        const Fields q = query(r);
        if (path == QLatin1String("/v1/grant/")) {
            const QString type = q.value(QStringLiteral("grant_type"));
            if (type.isEmpty())
                return error("invalid_request", "The grant type was not specified in the request");
            if (q.value(QStringLiteral("client_id")) != developerID || q.value(QStringLiteral("client_secret")) != secret)
                return error("invalid_client", "The client credentials are invalid");
            if (type == QLatin1String("password")) {
                if (q.value(QStringLiteral("username")) != user || q.value(QStringLiteral("password")) != password)
                    return error("invalid_grant", "Invalid username and password combination");
                return token();
            }
            if (type == QLatin1String("refresh_token")) {
                // remove() tells whether the token was there and spends it in the same step, so a
                // second renewal with the same refresh token is refused.
                if (!refresh.remove(q.value(QStringLiteral("refresh_token"))))
                    return error("invalid_grant", "Invalid refresh token");
                // Counts accepted renewals only; password grants and refused attempts leave it
                // alone.
                ++refreshGrants;
                return token();
            }
            return error("unsupported_grant_type", "Grant type not supported");
        }
        if (!q.contains(QStringLiteral("access_token")))
            return error("invalid_request", "The access token was not found");
        if (!access.contains(q.value(QStringLiteral("access_token"))))
            return error("invalid_grant", "Token is no longer valid");
        if (r.method != "POST")
            return error("invalid_request", "When putting the token in the body, the method must be POST");
        if (r.header("Content-Type") != "application/x-www-form-urlencoded")
            return error("invalid_request", "The content type for POST requests must be \"application/x-www-form-urlencoded\"");
        const Fields body = form(r.body);
        if (path == QLatin1String("/v1/companies/getAll/"))
            return {200, companies};
        const bool sales = path == QLatin1String("/v1/invoices/getAll/");
        if (!sales && path != QLatin1String("/v1/supplierInvoices/getAll/"))
            return {404, "<html>Not found</html>"};
        // This answer comes with HTTP 200, so the client cannot tell it from a list by the status
        // and has to look at the body.
        if (!body.contains(QStringLiteral("company_id")))
            return {200, sample("error_validation.json")};
        const qint64 company = body.value(QStringLiteral("company_id")).toLongLong();
        // A missing qty means 50 and a larger one is cut to 50, so a client that asks for more
        // must go by what it receives. A missing offset converts to 0.
        const int qty = std::min(50, body.value(QStringLiteral("qty"), QStringLiteral("50")).toInt());
        const int offset = body.value(QStringLiteral("offset")).toInt();
        const QString year = body.value(QStringLiteral("year"));
        // Static so that `list` can refer to it for a company without documents, which then gets
        // an empty page and not an error.
        static const QList<Doc> none;
        const auto &lists = sales ? invoices : supplierInvoices;
        const auto found = lists.constFind(company);
        const QList<Doc> &list = found == lists.cend() ? none : *found;
        QList<Doc> page;
        // Counts the documents that pass the year filter, not positions in the list, so offset
        // applies to the filtered result. With 60 matches, offset 50 and qty 50, the page holds
        // the ones numbered 50 to 59, ten in all.
        qsizetype seen = 0;
        for (const Doc &d : list) {
            if (!year.isEmpty() && !d.date.startsWith(year))
                continue;
            if (seen >= offset && seen < offset + qty)
                page.append(d);
            ++seen;
        }
        return {200, render(page, company)};
    }
};
