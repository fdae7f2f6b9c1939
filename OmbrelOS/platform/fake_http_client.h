#pragma once
// A stand-in for the HTTP helper in unit tests: records every request and
// answers from a queue, or holds a job until the test releases it.
#include "platform/http.h"

#include <QQueue>

class FakeHttpClient final : public HttpClient {
public:
    struct Pending {
        HttpRequest request;
        CancelToken cancel;
        Done done;
        bool answered = false;
    };

    void send(const HttpRequest &request, const CancelToken &cancel, Done done) override;

    // Answers queued here are given in order, on the next turn of the loop;
    // with none queued the job waits for answer().
    void enqueue(const HttpResult &result) { m_queue.enqueue(result); }
    // Answers the oldest waiting job; false when none waits.
    bool answer(const HttpResult &result);

    const QList<HttpRequest> &requests() const { return m_requests; }
    qsizetype waiting() const;

private:
    QQueue<HttpResult> m_queue;
    QList<HttpRequest> m_requests;
    QList<std::shared_ptr<Pending>> m_pending;
};
