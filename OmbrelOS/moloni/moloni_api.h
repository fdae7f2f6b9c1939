#pragma once
// The rules of the Moloni invoicing service's REST API v1: its address,
// the form encoding of a request, the shape of a call's answer and the
// messages of a refused request. The calls themselves are in
// moloni/services/moloni_api.h.
#include "moloni/moloni_records.h"

#include <QMap>
#include <QUrl>
#include <optional>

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
// The service could not be reached (no connection, no reply in time).
QString contactMessage();
// Query and form text: pairs ordered by name, "name=value" joined by "&",
// every byte outside letters, digits and "-._~" percent-encoded, so "+"
// arrives as "%2B" and "&" or "=" inside a value keep the pairs apart.
QByteArray encoded(const QMap<QString, QString> &fields);

// Where an import's reading is: list 0 the sales invoices, 1 the supplier
// invoices; `read` documents of that list so far.
struct Progress {
    int list = 0;
    qint64 read = 0;
};

} // namespace MoloniAPI

namespace MoloniDiagnostics {
// The message for a refused request, from the reply's "error" code.
QString message(int status, QByteArrayView data);
// Two of those messages, for a grant refused because of one of the form's
// fields: the application's Developer ID or Client Secret, or the user's
// name or password.
QString clientRefused();
QString userRefused();
} // namespace MoloniDiagnostics
