#include "http_standin.h"
#include "process.h"
#include "testing.h"
#include "until.h"

#include "platform/qt_http_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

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
    void wait(int ms = 20000, Here at = {})
    {
        drive::until([this] { return result.has_value(); }, ms, "the reply", at);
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

// What the process's heap holds in blocks in use, in kB. Resident memory
// would also count what the allocator keeps of blocks freed, which moves
// by megabytes from run to run (glibc raises its threshold for mapping a
// block of its own each time one is freed, and each thread may get a heap
// of its own), none of it held by the client.
qint64 heldKb()
{
#if defined(__GLIBC__)
    const struct mallinfo2 heap = mallinfo2();
    return qint64((heap.uordblks + heap.hblkhd) / 1024);
#else
    return 0;
#endif
}

// A peer that answers one request with `total` bytes of chunked body as
// fast as the client takes them, from a thread of its own and a buffer of
// 64 KiB, so that it adds next to nothing to this process's memory. It looks
// at what the heap holds after each chunk and keeps the highest.
class ChunkedFlood {
public:
    explicit ChunkedFlood(qint64 total) : m_total(total)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(m_listener, 1) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~ChunkedFlood()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/v1/responses").arg(m_port)); }
    qint64 sent() const { return m_sent; }
    qint64 highestHeldKb() const { return m_highestHeldKb; }

private:
    void serve()
    {
        const int s = ::accept(m_listener, nullptr, nullptr);
        if (s < 0)
            return;
        // The whole request, its body too: a socket closed with bytes unread
        // would reset the connection under the reply.
        QByteArray request;
        char in[4096];
        for (;;) {
            const qsizetype end = request.indexOf("\r\n\r\n");
            if (end >= 0) {
                const qsizetype at = request.toLower().indexOf("content-length:");
                const qsizetype length = at < 0 ? 0 : request.mid(at + 15, request.indexOf('\r', at) - at - 15).trimmed().toLongLong();
                if (request.size() >= end + 4 + length)
                    break;
            }
            const ssize_t n = ::recv(s, in, sizeof in, 0);
            if (n <= 0)
                break;
            request.append(in, n);
        }
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
        std::string chunk = "10000\r\n";
        chunk.append(65536, ' ');
        chunk.append("\r\n");
        bool open = ::send(s, head.data(), head.size(), MSG_NOSIGNAL) == ssize_t(head.size());
        for (qint64 done = 0; open && done < m_total; done += 65536) {
            // Once the client has let go, sends fail.
            for (size_t at = 0; open && at < chunk.size();) {
                const ssize_t n = ::send(s, chunk.data() + at, chunk.size() - at, MSG_NOSIGNAL);
                open = n > 0;
                at += open ? size_t(n) : 0;
            }
            m_sent = done + (open ? 65536 : 0);
            m_highestHeldKb = std::max<qint64>(m_highestHeldKb, heldKb());
        }
        if (open)
            ::send(s, "0\r\n\r\n", 5, MSG_NOSIGNAL);
        ::close(s);
    }

    qint64 m_total;
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::atomic<qint64> m_sent{0};
    std::atomic<qint64> m_highestHeldKb{0};
};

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
        drive::runFor(200);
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

// A body that cannot be read to its end (here, one that does not inflate
// as its encoding says) is no answer, even after a status of 200: the
// peer's text would come back cut. A status of 400 or more is the answer,
// whatever Qt makes of it.
TEST(HttpClient, ABodyCutShortAfterASuccessIsATransportFailure)
{
    HttpStandIn server;
    int status = 200;
    server.handler = [&](const HttpStandIn::Request &) {
        HttpStandIn::Reply r{status, "isto não está comprimido"};
        r.headers = {{"Content-Encoding", "deflate"}};
        return r;
    };
    for (const auto &[code, expected] : {std::pair{200, Outcome::transport}, std::pair{500, Outcome::answered}}) {
        status = code;
        Exchange x;
        x.send(post(server.url()));
        x.wait();
        ASSERT_TRUE(x.result);
        EXPECT_EQ(x.result->outcome, expected) << code;
        EXPECT_EQ(x.result->status, code == 200 ? 0 : code);
    }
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
    TiedProcess openssl;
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

// A peer may send a body of no announced length for as long as it likes:
// the reply is refused at its bound, and what the client holds meanwhile
// stays near that bound, however fast the peer sends.
TEST(HttpClient, AChunkedFloodIsRefusedWithinItsBoundOfMemory)
{
    const qint64 cap = 4 * 1024 * 1024;
    {
        // A body of exactly the bound is taken whole. (This also starts the
        // network stack, whose first start is not the reply's memory.)
        ChunkedFlood exact(cap);
        Exchange x;
        HttpRequest req = post(exact.url());
        req.maxReplyBytes = cap;
        x.send(req);
        x.wait(60000);
        ASSERT_TRUE(x.result);
        EXPECT_EQ(x.result->outcome, Outcome::answered);
        EXPECT_EQ(x.result->body.size(), cap);
    }
    ChunkedFlood flood(qint64(200) << 20);
    HttpRequest req = post(flood.url());
    req.maxReplyBytes = cap;
    const qint64 before = heldKb();
    Exchange x;
    x.send(req);
    x.wait(60000);
    ASSERT_TRUE(x.result);
    EXPECT_EQ(x.result->outcome, Outcome::tooLarge);
    const qint64 peak = std::max(flood.highestHeldKb(), heldKb());
    const qint64 growthKb = peak - before;
    std::printf("chunked flood: %lld MiB sent, memory held %lld -> %lld kB (+%lld kB, bound %lld kB)\n",
                static_cast<long long>(flood.sent() >> 20), static_cast<long long>(before), static_cast<long long>(peak),
                static_cast<long long>(growthKb), static_cast<long long>(cap / 1024));
    EXPECT_LT(flood.sent(), qint64(100) << 20);
#if !defined(__SANITIZE_ADDRESS__)
    // (AddressSanitizer keeps its own heap, which glibc's figures do not
    // describe.)
    EXPECT_LT(growthKb, (cap + 8 * 1024 * 1024) / 1024);
#endif
}
