#pragma once
// A scripted IMAP server for unit tests and fuzzing: a greeting, then for
// each command sent the bytes `reply` gives for it; when the script has no
// more bytes the stream ends as `atEnd` says. Receives hand out at most
// `chunk` bytes at a time.
#include "platform/imap_socket.h"

#include <QList>
#include <QMutex>
#include <QWaitCondition>
#include <functional>

class FakeImapSocket final : public ImapSocket {
public:
    enum class AtEnd { closed, interrupted, stall };

    bool refuse = false;       // open() fails
    bool sendFails = false;
    QByteArray greeting;
    // The server's answer to one command line (CR LF included).
    std::function<QByteArray(const QByteArray &command)> reply = [](const QByteArray &) { return QByteArray(); };
    AtEnd atEnd = AtEnd::closed;
    qsizetype chunk = 16384;

    // What the client did.
    QString host;
    QList<QByteArray> sent;
    int receives = 0;

    bool open(const QString &h, QDeadlineTimer deadline) override
    {
        QMutexLocker lock(&m_mutex);
        host = h;
        m_deadline = deadline;
        if (refuse || m_closed)
            return false;
        m_pending = greeting;
        return true;
    }

    Chunk receive(qsizetype maxBytes) override
    {
        QMutexLocker lock(&m_mutex);
        ++receives;
        if (m_closed)
            return {};
        if (!m_pending.isEmpty()) {
            const qsizetype n = qMin(qMin(chunk, maxBytes), m_pending.size());
            Chunk c{Received::data, m_pending.left(n)};
            m_pending.remove(0, n);
            return c;
        }
        if (atEnd == AtEnd::closed)
            return {Received::closed, {}};
        if (atEnd == AtEnd::stall)
            while (!m_closed && !m_deadline.hasExpired())
                m_wake.wait(&m_mutex, m_deadline);
        return {};
    }

    bool send(const QByteArray &bytes) override
    {
        QMutexLocker lock(&m_mutex);
        if (m_closed || sendFails)
            return false;
        sent.append(bytes);
        m_pending += reply(bytes);
        return true;
    }

    void close() override
    {
        QMutexLocker lock(&m_mutex);
        m_closed = true;
        m_wake.wakeAll();
    }

    bool closed() const
    {
        QMutexLocker lock(&m_mutex);
        return m_closed;
    }

private:
    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    QDeadlineTimer m_deadline;
    QByteArray m_pending;
    bool m_closed = false;
};
