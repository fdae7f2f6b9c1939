#include "moloni/services/moloni_api.h"
#include "finance/finance.h"
#include "core/error.h"
#include "core/json_impl.h"

#include <QCoreApplication>
#include <QSet>
#include <QTimer>
#include <memory>

namespace {

const QString cancelledText = QStringLiteral("Pedido cancelado.");
const QString contactText = MoloniAPI::contactMessage();
const QString unexpectedText = QStringLiteral("O Moloni devolveu uma resposta inesperada. Nenhum documento foi importado.");
const QString limitText = QStringLiteral("Mais de 10 000 documentos. Usa um período menor antes de importar.");
const QString repeatText = QStringLiteral("O Moloni devolveu documentos repetidos. A importação foi interrompida.");

using Fields = QMap<QString, QString>;
using Reply = MoloniResult<QByteArray>;

// Answers later, never from inside the call that was refused.
template <class T>
void later(MoloniAPI::Done<T> done, MoloniResult<T> result)
{
    QTimer::singleShot(0, qApp, [done = std::move(done), result = std::move(result)] { done(result); });
}

// One exchange: `body` makes it a form POST, none a GET. What comes back is
// the reply's bytes for a status 200-299, or the message of the failure.
void request(HttpClient &http, const QString &path, const Fields &query, const std::optional<Fields> &body,
             const CancelToken &cancel, std::function<void(const Reply &)> done)
{
    const std::optional<QUrl> base = MoloniAPI::baseUrl();
    if (!base)
        return later<QByteArray>(std::move(done), Reply::failure(contactText));
    HttpRequest r;
    r.url = QUrl::fromEncoded(base->toEncoded() + path.toUtf8() + "/?" + MoloniAPI::encoded(query), QUrl::StrictMode);
    r.idleTimeoutMs = MoloniAPI::timeoutMs;
    r.overallTimeoutMs = MoloniAPI::timeoutMs;
    if (body) {
        r.method = "POST";
        r.body = MoloniAPI::encoded(*body);
        r.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    } else {
        r.method = "GET";
    }
    http.send(r, cancel, [done = std::move(done), cancel](const HttpResult &res) {
        using O = HttpResult::Outcome;
        switch (res.outcome) {
        case O::answered:
            if (res.status >= 200 && res.status <= 299)
                return done(Reply::success(res.body));
            return done(Reply::failure(MoloniDiagnostics::message(res.status, res.body)));
        case O::tooLarge:
            return done(Reply::failure(unexpectedText));
        case O::cancelled:
            return done(Reply::failure(cancelledText));
        case O::transport:
        case O::idleTimeout:
        case O::overallTimeout:
            return done(Reply::failure(cancel.isCancelled() ? cancelledText : contactText));
        }
    });
}

// The reply decoded by `decode`, or the one message for a reply of another shape.
template <class T, class Decode>
MoloniResult<T> decoded(const Reply &reply, Decode decode)
{
    if (!reply.value)
        return MoloniResult<T>::failure(reply.error);
    try {
        return MoloniResult<T>::success(decode(*reply.value));
    } catch (const json::DecodeError &) {
        return MoloniResult<T>::failure(unexpectedText);
    }
}

void grant(HttpClient &http, const Clock &clock, const QString &id, const QString &secret, Fields query,
           const CancelToken &cancel, MoloniAPI::Done<MoloniCredentials> done)
{
    query.insert(QStringLiteral("client_id"), id);
    query.insert(QStringLiteral("client_secret"), secret);
    request(http, QStringLiteral("grant"), query, std::nullopt, cancel,
            [&clock, id, secret, done = std::move(done)](const Reply &reply) {
                const auto token = decoded<MoloniAPI::Token>(reply, MoloniReplies::token);
                if (!token.value)
                    return done(MoloniResult<MoloniCredentials>::failure(token.error));
                const Instant now = clock.now();
                done(MoloniResult<MoloniCredentials>::success(
                    MoloniCredentials(id, secret, token.value->access_token, token.value->refresh_token,
                                      now.addSeconds(double(token.value->expires_in)))));
            });
}

// One import, page after page; it owns itself through the callbacks it hands out.
struct Paging : std::enable_shared_from_this<Paging> {
    struct List {
        QString path;
        FinanceKind kind;
    };
    static inline const List lists[2] = {{QStringLiteral("invoices/getAll"), FinanceKind::income},
                                         {QStringLiteral("supplierInvoices/getAll"), FinanceKind::expense}};

    HttpClient &http;
    MoloniCredentials credentials;
    qint64 company = 0;
    int year = 0;
    CancelToken cancel;
    std::function<void(const MoloniAPI::Progress &)> progress;
    MoloniAPI::Done<MoloniImport> done;
    int list = 0;
    qint64 offset = 0;
    MoloniImport result;

    Paging(HttpClient &http) : http(http) {}

    void next()
    {
        if (cancel.isCancelled())
            return done(MoloniResult<MoloniImport>::stop());
        const Fields body{{QStringLiteral("company_id"), QString::number(company)},
                          {QStringLiteral("year"), QString::number(year)},
                          {QStringLiteral("qty"), QString::number(MoloniAPI::pageSize)},
                          {QStringLiteral("offset"), QString::number(offset)}};
        request(http, lists[list].path, {{QStringLiteral("access_token"), credentials.access}}, body, cancel,
                [self = shared_from_this()](const Reply &reply) { self->page(reply); });
    }

    void page(const Reply &reply)
    {
        const auto docs = decoded<QList<MoloniDocument>>(reply, MoloniReplies::documents);
        if (!docs.value)
            return done(MoloniResult<MoloniImport>::failure(docs.error));
        try {
            for (const MoloniDocument &d : *docs.value)
                if (auto e = d.entry(company, lists[list].kind))
                    result.entries.append(std::move(*e));
        } catch (const WorkspaceError &e) {
            return done(MoloniResult<MoloniImport>::failure(e.message()));
        }
        for (const MoloniDocument &d : *docs.value)
            if (d.status == 0 || d.status == 2)
                result.archiveIDs.append(MoloniReplies::importKey(company, d.document_id));
        if (progress)
            progress({list, offset + docs.value->size()});

        if (docs.value->size() < MoloniAPI::pageSize) {
            if (++list == 2)
                return finish();
            offset = 0;
        } else {
            offset += MoloniAPI::pageSize;
            if (offset >= MoloniAPI::offsetLimit)
                return done(MoloniResult<MoloniImport>::failure(limitText));
        }
        next();
    }

    void finish()
    {
        QSet<QString> keys;
        for (const FinanceEntry &e : result.entries)
            keys.insert(*e.externalID);
        if (keys.size() != result.entries.size())
            return done(MoloniResult<MoloniImport>::failure(repeatText));
        done(MoloniResult<MoloniImport>::success(std::move(result)));
    }
};

} // namespace

namespace MoloniAPI {

void connect(HttpClient &http, const Clock &clock, const QString &id, const QString &secret, const QString &user,
             const QString &password, const CancelToken &cancel, Done<MoloniCredentials> done)
{
    grant(http, clock, id, secret,
          {{QStringLiteral("grant_type"), QStringLiteral("password")},
           {QStringLiteral("username"), user},
           {QStringLiteral("password"), password}},
          cancel, std::move(done));
}

void valid(HttpClient &http, const Clock &clock, const MoloniCredentials &credentials, Done<MoloniCredentials> done)
{
    if (credentials.expires.seconds - clock.now().seconds > renewWithinSeconds)
        return later(std::move(done), MoloniResult<MoloniCredentials>::success(credentials));
    // Once asked, a renewal runs to its end whatever the caller does: the
    // service spends the old refresh token on receipt, so dropping the reply
    // would leave the space with a token that no longer works.
    grant(http, clock, credentials.clientID, credentials.secret,
          {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
           {QStringLiteral("refresh_token"), credentials.refresh}},
          CancelToken(), std::move(done));
}

void companies(HttpClient &http, const MoloniCredentials &credentials, const CancelToken &cancel,
               Done<QList<MoloniCompany>> done)
{
    request(http, QStringLiteral("companies/getAll"), {{QStringLiteral("access_token"), credentials.access}}, Fields(),
            cancel, [done = std::move(done)](const Reply &reply) {
                done(decoded<QList<MoloniCompany>>(reply, MoloniReplies::companies));
            });
}

void documents(HttpClient &http, const MoloniCredentials &credentials, qint64 company, int year,
               const CancelToken &cancel, std::function<void(const Progress &)> progress, Done<MoloniImport> done)
{
    auto paging = std::make_shared<Paging>(http);
    paging->credentials = credentials;
    paging->company = company;
    paging->year = year;
    paging->cancel = cancel;
    paging->progress = std::move(progress);
    paging->done = std::move(done);
    // The first page, like every answer, starts on a later turn of the loop.
    QTimer::singleShot(0, qApp, [paging] { paging->next(); });
}

} // namespace MoloniAPI
