#pragma once
// The client of the Moloni invoicing service (REST API v1). It keeps
// nothing between calls: each operation receives the credentials it needs
// and hands back new values, which the caller stores (MoloniVault). Every
// answer comes later, once, on the main thread; a failure carries one of
// the connector's Portuguese messages, never an address, token or secret.
#include "moloni/moloni_records.h"
#include "platform/http.h"

#include <QMap>
#include <QUrl>
#include <functional>

class Clock;

// How one call ended: a value, or a message, or (for an import) a stop
// asked for between two pages, which has nothing to tell.
template <class T>
struct MoloniResult {
    std::optional<T> value;
    QString error;
    bool stopped = false;

    static MoloniResult success(T v) { return {std::move(v), {}, false}; }
    static MoloniResult failure(QString message) { return {std::nullopt, std::move(message), false}; }
    static MoloniResult stop() { return {std::nullopt, {}, true}; }
};

namespace MoloniAPI {
inline constexpr int timeoutMs = 45000;
inline constexpr int pageSize = 50;
inline constexpr int offsetLimit = 10000;
inline constexpr double renewWithinSeconds = 60;

// The API's base address, ending in "/v1/". OMBREL_MOLONI_BASE_URL replaces
// it (tests point it at a stand-in): https anywhere, plain http only on a
// loopback address, so tokens never travel in the clear; none otherwise.
std::optional<QUrl> baseUrl();
// The service's page on turning the API on and finding the Developer ID.
QUrl helpPage();
// Query and form text: pairs ordered by name, "name=value" joined by "&",
// every byte outside letters, digits and "-._~" percent-encoded, so "+"
// arrives as "%2B" and "&" or "=" inside a value keep the pairs apart.
QByteArray encoded(const QMap<QString, QString> &fields);

template <class T>
using Done = std::function<void(const MoloniResult<T> &)>;

// The password grant: what the user typed becomes a new connection. The
// user name and password go into this one request and are kept nowhere.
void connect(HttpClient &http, const Clock &clock, const QString &id, const QString &secret, const QString &user,
             const QString &password, const CancelToken &cancel, Done<MoloniCredentials> done);
// The credentials unchanged while their access token has more than a
// minute left, else renewed by the refresh grant. The old refresh token is
// spent then, so a renewal cannot be cancelled and the caller must store
// its answer at once, before it looks at its own cancellation.
void valid(HttpClient &http, const Clock &clock, const MoloniCredentials &credentials, Done<MoloniCredentials> done);
void companies(HttpClient &http, const MoloniCredentials &credentials, const CancelToken &cancel,
               Done<QList<MoloniCompany>> done);

// Where an import's reading is: list 0 the sales invoices, 1 the supplier
// invoices; `read` documents of that list so far.
struct Progress {
    int list = 0;
    qint64 read = 0;
};
// A company's closed invoices of one year, page by page (50 a page, up to
// 10 000 per list), as finance entries, with the keys of drafts and
// annulled documents to archive. All or nothing. Cancelling between pages
// stops it silently; during a page it fails with "Pedido cancelado.".
void documents(HttpClient &http, const MoloniCredentials &credentials, qint64 company, int year,
               const CancelToken &cancel, std::function<void(const Progress &)> progress, Done<MoloniImport> done);
} // namespace MoloniAPI

namespace MoloniDiagnostics {
// The message for a refused request, from the reply's "error" code.
QString message(int status, QByteArrayView data);
} // namespace MoloniDiagnostics
