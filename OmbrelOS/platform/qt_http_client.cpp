#include "platform/qt_http_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

// What the reply may hold before it is read.
constexpr qint64 readBufferBytes = 256 * 1024;

// One job: owns its manager, its timers and its reply; answers once and
// then deletes itself and everything it made.
class Job final : public QObject {
public:
    Job(const HttpRequest &request, const CancelToken &cancel, HttpClient::Done done)
        : m_request(request), m_cancel(cancel), m_done(std::move(done))
    {
    }

    void start()
    {
        if (m_cancel.isCancelled()) {
            QTimer::singleShot(0, this, [this] { finish(HttpResult::Outcome::cancelled); });
            return;
        }
        connect(m_cancel.state(), &CancelState::cancelRequested, this,
                [this] { stop(HttpResult::Outcome::cancelled); });

        m_manager = new QNetworkAccessManager(this);
        m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        m_manager->setCache(nullptr);

        QNetworkRequest req(m_request.url);
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        req.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
        // HTTP/1.1 only: over HTTP/2, Qt keeps taking in the body whatever
        // the read buffer's bound, so a peer could fill memory.
        req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        for (const auto &h : m_request.headers)
            req.setRawHeader(h.first, h.second);

        m_idle.setSingleShot(true);
        m_idle.setInterval(m_request.idleTimeoutMs);
        connect(&m_idle, &QTimer::timeout, this, [this] { stop(HttpResult::Outcome::idleTimeout); });
        m_overall.setSingleShot(true);
        m_overall.setInterval(m_request.overallTimeoutMs);
        connect(&m_overall, &QTimer::timeout, this, [this] { stop(HttpResult::Outcome::overallTimeout); });

        m_reply = m_manager->sendCustomRequest(req, m_request.method, m_request.body);
        // After the reply's own start, which is queued too (see boundReadBuffer).
        QMetaObject::invokeMethod(this, &Job::boundReadBuffer, Qt::QueuedConnection);
        connect(m_reply, &QNetworkReply::requestSent, this, &Job::boundReadBuffer);
        connect(m_reply, &QNetworkReply::readyRead, this, &Job::take);
        connect(m_reply, &QNetworkReply::uploadProgress, this, [this] { m_idle.start(); });
        connect(m_reply, &QNetworkReply::metaDataChanged, this, &Job::checkLength);
        connect(m_reply, &QNetworkReply::finished, this, &Job::replied);
        m_idle.start();
        m_overall.start();
    }

private:
    // Without a bound, the reply takes in whatever the peer sends while this
    // thread has not yet read it (Qt even holds the pieces back while more
    // are on their way): a body of no announced length fills memory long
    // before the size check in take() sees it. Bounded, the network thread
    // stops reading the socket until we have read, and take() ends the
    // transfer past the bound. That thread hears of the bound only once it
    // has the request, and counts what we read against it only from then
    // on: so the bound is given once the reply has started, before any of
    // the body can have come, and again when the request has gone.
    void boundReadBuffer()
    {
        if (m_reply && !m_outcome && !m_answered)
            m_reply->setReadBufferSize(std::clamp<qint64>(m_request.maxReplyBytes, 0, readBufferBytes - 1) + 1);
    }

    void checkLength()
    {
        m_idle.start();
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_request.maxReplyBytes)
            stop(HttpResult::Outcome::tooLarge);
    }

    void take()
    {
        if (m_outcome)
            return;
        m_idle.start();
        // Refused before taking in what would pass the bound.
        if (m_reply->bytesAvailable() > m_request.maxReplyBytes - m_body.size())
            return stop(HttpResult::Outcome::tooLarge);
        m_body += m_reply->readAll();
    }

    // Ends the transfer for a reason of our own; the reply's finished
    // signal then reports that reason rather than Qt's "cancelled".
    void stop(HttpResult::Outcome why)
    {
        if (m_outcome || m_answered)
            return;
        m_outcome = why;
        if (m_reply && m_reply->isRunning())
            m_reply->abort();
        else
            finish(why);
    }

    void replied()
    {
        if (m_answered)
            return;
        if (m_outcome)
            return finish(*m_outcome);
        take();
        if (m_outcome)
            return finish(*m_outcome);
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A reply without a status line never reached the server's HTTP
        // layer: a refused connection, a TLS failure, a dropped socket.
        if (!status.isValid())
            return finish(HttpResult::Outcome::transport);
        // Qt reports a status of 400 or more as an error of its own: that
        // is the answer. Any other error ended the transfer short (the
        // connection dropped mid-body, a body that does not decode), and a
        // cut body is no answer, whatever status came before it.
        const auto err = m_reply->error();
        if (err != QNetworkReply::NoError && (err < QNetworkReply::ContentAccessDenied || status.toInt() < 400))
            return finish(HttpResult::Outcome::transport);
        m_result.status = status.toInt();
        for (const auto &pair : m_reply->rawHeaderPairs())
            m_result.headers.append(pair);
        m_result.body = m_body;
        finish(HttpResult::Outcome::answered);
    }

    void finish(HttpResult::Outcome outcome)
    {
        if (m_answered)
            return;
        m_answered = true;
        m_idle.stop();
        m_overall.stop();
        m_result.outcome = outcome;
        if (outcome != HttpResult::Outcome::answered) {
            m_result.status = 0;
            m_result.body.clear();
            m_result.headers.clear();
        }
        if (m_reply) {
            m_reply->disconnect(this);
            if (m_reply->isRunning())
                m_reply->abort();
        }
        HttpClient::Done done = std::move(m_done);
        const HttpResult result = m_result;
        deleteLater();
        if (done)
            done(result);
    }

    HttpRequest m_request;
    CancelToken m_cancel;
    HttpClient::Done m_done;
    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer m_idle;
    QTimer m_overall;
    QByteArray m_body;
    HttpResult m_result;
    std::optional<HttpResult::Outcome> m_outcome;
    bool m_answered = false;
};

} // namespace

void QtHttpClient::send(const HttpRequest &request, const CancelToken &cancel, Done done)
{
    auto *job = new Job(request, cancel, std::move(done));
    job->start();
}
