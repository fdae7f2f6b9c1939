/*
 * Records each request, then answers it from the queue on a later turn of the event loop, or holds
 * it until answer() is called. Queue, cancelling and answer() all go through the job's one flag,
 * so its callback runs at most once.
 */
#include "platform/fake_http_client.h"

#include <QCoreApplication>
#include <QTimer>

void FakeHttpClient::send(const HttpRequest &request, const CancelToken &cancel, Done done)
{
    m_requests.append(request);
    auto p = std::make_shared<Pending>(Pending{request, cancel, std::move(done)});
    auto reply = [p](const HttpResult &r) {
        if (p->answered)
            return;
        p->answered = true;
        p->done(r);
    };
    HttpResult cancelled;
    cancelled.outcome = HttpResult::Outcome::cancelled;
    // Cancelling also answers on a later turn, not inside the cancel call.
    QObject::connect(cancel.state(), &CancelState::cancelRequested, qApp,
                     [reply, cancelled] { QTimer::singleShot(0, qApp, [reply, cancelled] { reply(cancelled); }); });
    if (cancel.isCancelled()) {
        QTimer::singleShot(0, qApp, [reply, cancelled] { reply(cancelled); });
        return;
    }
    if (!m_queue.isEmpty()) {
        const HttpResult r = m_queue.dequeue();
        QTimer::singleShot(0, qApp, [reply, r] { reply(r); });
        return;
    }
    m_pending.append(p);
}

bool FakeHttpClient::answer(const HttpResult &result)
{
    while (!m_pending.isEmpty()) {
        auto p = m_pending.takeFirst();
        // A job cancelled while it waited is still listed; it is dropped here and the result goes
        // to the next one.
        if (p->answered)
            continue;
        p->answered = true;
        p->done(result);
        return true;
    }
    return false;
}

qsizetype FakeHttpClient::waiting() const
{
    qsizetype n = 0;
    for (const auto &p : m_pending)
        n += p->answered ? 0 : 1;
    return n;
}
