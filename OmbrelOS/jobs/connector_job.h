#pragma once
// The one job a connector's screen runs at a time, as the screen shows it:
// whether it is under way, how far it got, how to stop it, and what it had
// to say (an error, or a notice that all went well). The Shopify, mail and
// Moloni sessions all run their jobs through one of these, so the three
// start, report, cancel and end alike.
//
// A job is known by the CancelToken start() hands out. Whatever the job
// still has in flight once it was cancelled (by cancel(), by a newer job or
// by the end of its screen) finds its token cancelled and says nothing.
#include "core/cancel_token.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class ConnectorJob final : public QObject {
    Q_OBJECT
public:
    explicit ConnectorJob(QObject *parent = nullptr);
    ~ConnectorJob() override; // cancels the job under way

    bool busy() const { return m_busy; }
    const QString &progress() const { return m_progress; }
    const QString &error() const { return m_error; }
    const QString &notice() const { return m_notice; }
    // The form field the error answers for (a refused password or token),
    // as the session's own field number; -1 when no field does.
    int blamed() const { return m_blamed; }

    // A new job: the one under way, if any, is cancelled; the screen is
    // busy, with no error, notice or progress.
    CancelToken start();
    // How far `job` got; nothing once it was cancelled.
    void report(const CancelToken &job, const QString &progress);
    // Ends `job`: not busy any more, and `error` shows when it is not
    // empty. A cancelled job ends without a word: its screen was freed
    // when it was cancelled.
    void finish(const CancelToken &job, const QString &error = QString());
    // The same, for an error that `field` (a session's field number)
    // answers for, so the screen can say it beside that field.
    void refuse(const CancelToken &job, const QString &error, int field);
    // Stops the job under way. The screen is free at once.
    void cancel();

    // What an action outside a job has to say (an import, a removal).
    void setError(const QString &text);
    void setNotice(const QString &text);
    // Runs `action` (a keyring removal, say) outside any job; the
    // WorkspaceError it throws becomes the error. True when it went through.
    bool attempt(const std::function<void()> &action);

Q_SIGNALS:
    void changed();
    // The job under way stopped: it finished, failed or was cancelled.
    void ended();

private:
    void stop();

    std::optional<CancelToken> m_job;
    bool m_busy = false;
    QString m_progress;
    QString m_error;
    QString m_notice;
    int m_blamed = -1;
};
