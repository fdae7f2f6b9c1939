#pragma once
// The one way the program speaks HTTP to outside services (the AI provider,
// later the shop and invoicing connectors). Every job is asynchronous on the
// main event loop and answers exactly once, on the main thread.
#include "core/cancel_token.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>
#include <functional>

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int idleTimeoutMs = 60000;     // no byte sent or received for this long
    int overallTimeoutMs = 300000; // the whole job, however busy
    qint64 maxReplyBytes = 4 * 1024 * 1024;
};

struct HttpResult {
    enum class Outcome {
        answered,   // a status line and the whole body arrived (any status, 3xx included)
        transport,  // no connection, TLS refused, connection dropped
        idleTimeout,
        overallTimeout,
        tooLarge,   // the body passed maxReplyBytes and was cut off
        cancelled,
    };
    Outcome outcome = Outcome::transport;
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
};

class HttpClient {
public:
    using Done = std::function<void(const HttpResult &)>;
    virtual ~HttpClient() = default;
    // Starts one job; `done` is called once, later, on the main thread
    // (never from inside send), unless the token was already cancelled, in
    // which case it still answers `cancelled` later.
    virtual void send(const HttpRequest &request, const CancelToken &cancel, Done done) = 0;
};
