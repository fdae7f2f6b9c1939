#pragma once
// The mail connector's client: a read-only IMAP4rev1 exchange over TLS.
// One fetch() connects, logs in, opens INBOX with EXAMINE, lists the UIDs
// and reads the flags and the Subject, From, Date and Message-ID fields of
// at most the 20 last-listed messages, one UID FETCH at a time. It never
// reads a body, changes a flag or sends LOGOUT: it just closes.
//
// fetch() blocks its thread (run it on a worker); cancel() may be called
// from any thread. A reader serves one read.
#include "mail/mail_account.h"

#include <QList>
#include <atomic>
#include <memory>

class ImapSocket;

class IMAPReader {
public:
    static constexpr int defaultTimeLimitMs = 45000;
    static constexpr qsizetype receiveBytes = 16384;   // asked per receive
    static constexpr qsizetype bufferLimit = 262144;   // unconsumed bytes
    static constexpr qsizetype literalLimit = 65536;   // bytes of the literals of one reply
    static constexpr int replyLines = 2000;            // lines of one reply, reached: refused
    static constexpr qsizetype replyTextLimit = 262144;
    static constexpr int messagesPerRead = 20;

    struct Result {
        QList<MailHeader> headers; // in the order read: the highest UID first, usually
        QString error;             // the user's message of a failure; empty on success
        bool cancelled = false;    // cancel() ended it: show nothing
        bool loginRefused = false; // the error is the server's no to the user and password
        bool ok() const { return error.isEmpty() && !cancelled; }
    };

    // `timeLimitMs` bounds the whole read, connection included.
    explicit IMAPReader(std::unique_ptr<ImapSocket> socket, int timeLimitMs = defaultTimeLimitMs);
    ~IMAPReader();

    Result fetch(const MailAccount &account);
    void cancel();

private:
    struct Reply {
        QString text;     // every line before the tagged one, each with "\n"
        // The literals' bytes, joined: a header block is read field by
        // field, each in its own charset, by the header parser.
        QByteArray literals;
    };
    QByteArray receive();
    QString line();
    QByteArray literal(qint64 size);
    Reply command(const QByteArray &cmd);
    void testCancelled() const;

    std::unique_ptr<ImapSocket> m_socket;
    int m_timeLimitMs;
    std::atomic<bool> m_cancelled{false};
    QByteArray m_buffer;
    int m_counter = 0;
    bool m_loginRefused = false;
};
