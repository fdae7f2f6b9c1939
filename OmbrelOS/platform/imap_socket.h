#pragma once
// A TLS connection to an IMAP server, used by one worker thread from start
// to end: every call but close() blocks that thread, and none waits past
// the deadline given to open().
#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

class ImapSocket {
public:
    enum class Received {
        data,        // one chunk of bytes
        closed,      // the server ended the stream
        interrupted, // any other end: an error, close(), the deadline
    };
    struct Chunk {
        Received status = Received::interrupted;
        QByteArray data;
    };

    virtual ~ImapSocket() = default;
    // Connects to `host` and waits for the TLS session. False when there is
    // none: unreachable, refused, a certificate that is not trusted or not
    // for `host`, close() or the deadline first.
    virtual bool open(const QString &host, QDeadlineTimer deadline) = 0;
    // Waits for between 1 and `maxBytes` bytes.
    virtual Chunk receive(qsizetype maxBytes) = 0;
    // Waits until `bytes` are handed to the network; false on any failure.
    virtual bool send(const QByteArray &bytes) = 0;
    // From any thread, at any time, more than once: ends a pending wait at
    // once, and every later call fails at once. Called on the working
    // thread, it also lets go of the connection there.
    virtual void close() = 0;
};
