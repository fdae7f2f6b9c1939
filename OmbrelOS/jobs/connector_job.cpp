/*
 * Keeps one job at a time, known by its cancel token. start() hands out a new token, and report(),
 * finish() and refuse() drop calls whose token is cancelled, so a replaced job cannot alter its
 * successor's state. finish() and cancel() both end in stop().
 */
#include "jobs/connector_job.h"
#include "core/error.h"

ConnectorJob::ConnectorJob(QObject *parent) : QObject(parent) {}

ConnectorJob::~ConnectorJob()
{
    if (m_job)
        m_job->cancel();
}

CancelToken ConnectorJob::start()
{
    // A finished job's token is still uncancelled, so it is cancelled here too, but ended() was
    // already emitted for it.
    if (m_job && !m_job->isCancelled()) {
        m_job->cancel();
        if (m_busy)
            Q_EMIT ended();
    }
    const CancelToken job;
    m_job = job;
    m_busy = true;
    m_progress.clear();
    m_error.clear();
    m_notice.clear();
    m_blamed = -1;
    Q_EMIT changed();
    return job;
}

void ConnectorJob::report(const CancelToken &job, const QString &progress)
{
    if (job.isCancelled() || m_progress == progress)
        return;
    m_progress = progress;
    Q_EMIT changed();
}

void ConnectorJob::finish(const CancelToken &job, const QString &error)
{
    if (job.isCancelled())
        return;
    if (!error.isEmpty())
        m_error = error;
    stop();
}

void ConnectorJob::refuse(const CancelToken &job, const QString &error, int field)
{
    if (job.isCancelled())
        return;
    // Set before finish(), so that its changed() shows error and field together.
    m_blamed = error.isEmpty() ? -1 : field;
    finish(job, error);
}

void ConnectorJob::cancel()
{
    if (!m_job || m_job->isCancelled())
        return;
    m_job->cancel();
    if (m_busy)
        stop();
}

void ConnectorJob::stop()
{
    m_busy = false;
    m_progress.clear();
    Q_EMIT ended();
    Q_EMIT changed();
}

void ConnectorJob::setError(const QString &text)
{
    m_error = text;
    m_blamed = -1;
    Q_EMIT changed();
}

void ConnectorJob::setNotice(const QString &text)
{
    m_notice = text;
    Q_EMIT changed();
}

bool ConnectorJob::attempt(const std::function<void()> &action)
{
    // Exceptions other than WorkspaceError pass through to the caller.
    try {
        action();
    } catch (const WorkspaceError &e) {
        setError(e.message());
        return false;
    }
    return true;
}
