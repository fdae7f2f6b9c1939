#pragma once
// How whoever started a job (an HTTP transfer, a connector's import or mail
// read) tells it to stop: asked once, the job stops its work at once.
#include <QObject>
#include <memory>

// Copies share one state, so the caller keeps one copy and hands out another.
class CancelState final : public QObject {
    Q_OBJECT
public:
    bool cancelled = false;
Q_SIGNALS:
    void cancelRequested();
};

class CancelToken {
public:
    CancelToken() : d(std::make_shared<CancelState>()) {}
    void cancel()
    {
        if (d->cancelled)
            return;
        d->cancelled = true;
        Q_EMIT d->cancelRequested();
    }
    bool isCancelled() const { return d->cancelled; }
    CancelState *state() const { return d.get(); }

private:
    std::shared_ptr<CancelState> d;
};
