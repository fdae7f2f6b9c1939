#pragma once
// The client of the Moloni invoicing service (REST API v1). It keeps
// nothing between calls: each operation receives the credentials it needs
// and hands back new values, which the caller stores (MoloniVault). Every
// answer comes later, once, on the main thread; a failure carries one of
// the connector's Portuguese messages, never an address, token or secret.
#include "moloni/moloni_api.h"
#include "platform/http.h"

#include <functional>

class Clock;

namespace MoloniAPI {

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

// A company's closed invoices of one year, page by page (50 a page, up to
// 10 000 per list), as finance entries, with the keys of drafts and
// annulled documents to archive. All or nothing. Cancelling between pages
// stops it silently; during a page it fails with "Pedido cancelado.".
void documents(HttpClient &http, const MoloniCredentials &credentials, qint64 company, int year,
               const CancelToken &cancel, std::function<void(const Progress &)> progress, Done<MoloniImport> done);

} // namespace MoloniAPI
