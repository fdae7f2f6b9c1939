#include "http_standin.h"
#include "testing.h"

#include "platform/qt_http_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Sends one request and turns the loop until it answers (or 20 s pass).
struct Exchange {
    QtHttpClient client;
    CancelToken cancel;
    std::optional<HttpResult> result;
    int answers = 0;

    void send(HttpRequest request)
    {
        client.send(request, cancel, [this](const HttpResult &r) {
            result = r;
            ++answers;
        });
        EXPECT_FALSE(result) << "answered from inside send";
    }
    void wait(int ms = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (!result && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

HttpRequest post(const QUrl &url)
{
    HttpRequest r;
    r.method = "POST";
    r.url = url;
    r.headers = {{"Authorization", "Bearer sk-test"}, {"Content-Type", "application/json"}};
    r.body = "{\"a\":1}";
    return r;
}

using Outcome = HttpResult::Outcome;

} // namespace

TEST(HttpClient, SendsTheRequestAndReadsStatusAndBody)
{
    HttpStandIn server;
    server.handler = [](const HttpStandIn::Request &) { return HttpStandIn::Reply{201, "{\"ok\":true}"}; };
    Exchange x;
    x.send(post(server.url(QStringLiteral("/v1/responses"))));
    x.wait();
    ASSERT_TRUE(x.result);
    EXPECT_EQ(x.result->outcome, Outcome::answered);
    EXPECT_EQ(x.result->status, 201);
    EXPECT_EQ(x.result->body, "{\"ok\":true}");
    ASSERT_EQ(server.requests.size(), 1);
    const auto &req = server.requests[0];
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.path, "/v1/responses");
    EXPECT_EQ(req.header("Authorization"), "Bearer sk-test");
    EXPECT_EQ(req.body, "{\"a\":1}");
}

// A 3xx is the answer: the request carries a key and must never be
// replayed to another address. Cookies a server sets are neither kept nor
// sent back on the next job.
TEST(HttpClient, RefusesRedirectsAndKeepsNoCookies)
{
    HttpStandIn elsewhere;
    HttpStandIn server;
    server.handler = [&](const HttpStandIn::Request &) {
        HttpStandIn::Reply r{302, {}};
        r.headers = {{"Location", elsewhere.url(QStringLiteral("/steal")).toEncoded()},
                     {"Set-Cookie", "session=abc; Path=/"}};
        return r;
    };
    for (int i = 0; i < 2; ++i) {
        Exchange x;
        x.send(post(server.url(QStringLiteral("/v1/responses"))));
        x.wait();
        ASSERT_TRUE(x.result);
        EXPECT_EQ(x.result->outcome, Outcome::answered);
        EXPECT_EQ(x.result->status, 302);
    }
    EXPECT_TRUE(elsewhere.requests.isEmpty());
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_FALSE(server.requests[1].hasHeader("Cookie"));
}

TEST(HttpClient, TellsTransportFailureTimeOutsCancellationAndSizeApart)
{
    struct Case {
        const char *name;
        HttpStandIn::Reply::Mode mode;
        int idleMs, overallMs;
        qint64 maxBytes;
        bool cancelAfter50ms;
        Outcome expected;
    };
    using M = HttpStandIn::Reply::Mode;
    const Case cases[] = {
        {"connection dropped", M::drop, 5000, 10000, 1 << 20, false, Outcome::transport},
        {"silent server", M::hold, 300, 10000, 1 << 20, false, Outcome::idleTimeout},
        {"body that never ends", M::drip, 300, 800, 1 << 20, false, Outcome::overallTimeout},
        {"body beyond the bound", M::flood, 5000, 10000, 1 << 20, false, Outcome::tooLarge},
        {"cancelled while waiting", M::hold, 5000, 10000, 1 << 20, true, Outcome::cancelled},
        {"cancelled mid-body", M::drip, 5000, 10000, 1 << 20, true, Outcome::cancelled},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HttpStandIn server;
        server.handler = [&](const HttpStandIn::Request &) {
            HttpStandIn::Reply r;
            r.mode = c.mode;
            return r;
        };
        Exchange x;
        HttpRequest req = post(server.url(QStringLiteral("/x")));
        req.idleTimeoutMs = c.idleMs;
        req.overallTimeoutMs = c.overallMs;
        req.maxReplyBytes = c.maxBytes;
        x.send(req);
        if (c.cancelAfter50ms)
            QTimer::singleShot(50, [&] { x.cancel.cancel(); });
        x.wait();
        ASSERT_TRUE(x.result);
        EXPECT_EQ(int(x.result->outcome), int(c.expected));
        EXPECT_TRUE(x.result->body.isEmpty());
        // Nothing more arrives later, and the connection is let go.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(x.answers, 1);
    }
}

TEST(HttpClient, BoundsABodyAnnouncedTooLargeBeforeReadingIt)
{
    HttpStandIn server;
    server.handler = [](const HttpStandIn::Request &) { return HttpStandIn::Reply{200, QByteArray(2000, 'x')}; };
    Exchange x;
    HttpRequest req = post(server.url());
    req.maxReplyBytes = 1000;
    x.send(req);
    x.wait();
    ASSERT_TRUE(x.result);
    EXPECT_EQ(x.result->outcome, Outcome::tooLarge);
}

TEST(HttpClient, ACancelledTokenStillAnswersOnceAndLater)
{
    HttpStandIn server;
    Exchange x;
    x.cancel.cancel();
    x.send(post(server.url()));
    x.wait();
    ASSERT_TRUE(x.result);
    EXPECT_EQ(x.result->outcome, Outcome::cancelled);
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST(HttpClient, RefusedConnectionIsATransportFailure)
{
    quint16 port;
    {
        HttpStandIn closed;
        port = closed.port();
    }
    Exchange x;
    x.send(post(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port))));
    x.wait();
    ASSERT_TRUE(x.result);
    EXPECT_EQ(x.result->outcome, Outcome::transport);
}

// A server whose certificate no authority signed: the helper refuses it and
// nothing of the request (its key header above all) is read by the server.
TEST(HttpClient, VerifiesTheServersCertificate)
{
    QTemporaryDir dir;
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                   QStringLiteral("-keyout"), dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
                   dir.filePath(QStringLiteral("cert.pem"))});
    ASSERT_TRUE(openssl.waitForFinished(60000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().constData();
    QFile certFile(dir.filePath(QStringLiteral("cert.pem"))), keyFile(dir.filePath(QStringLiteral("key.pem")));
    ASSERT_TRUE(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));

    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(certFile.readAll()));
    config.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    QSslServer server;
    server.setSslConfiguration(config);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QByteArray received;
    QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, [&] {
        while (QTcpSocket *s = server.nextPendingConnection())
            QObject::connect(s, &QTcpSocket::readyRead, [&received, s] { received += s->readAll(); });
    });

    Exchange x;
    x.send(post(QUrl(QStringLiteral("https://127.0.0.1:%1/v1/responses").arg(server.serverPort()))));
    x.wait();
    ASSERT_TRUE(x.result);
    EXPECT_EQ(x.result->outcome, Outcome::transport);
    EXPECT_TRUE(received.isEmpty());
}
