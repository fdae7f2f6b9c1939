#pragma once
// The IMAP connection of the program: QSslSocket to port 993, the system's
// trusted authorities, the certificate checked against the host name.
//
// For tests only, two environment variables (see the README's Tests):
//   OMBREL_IMAP_ADDRESS  "127.0.0.1:<port>": where to connect instead
//                        (loopback addresses only; the certificate is still
//                        checked against the account's host name)
//   OMBREL_IMAP_CA_FILE  a PEM file of authorities trusted besides the system's
#include "platform/imap_socket.h"

#include <QList>
#include <QSslCertificate>
#include <atomic>
#include <memory>

class QSslSocket;
class QThread;

class QtImapSocket final : public ImapSocket {
public:
    struct Options {
        quint16 port = 993;
        QString address; // connect here instead of the host (loopback only)
        QList<QSslCertificate> extraAuthorities;
        static Options fromEnvironment();
    };

    QtImapSocket();
    explicit QtImapSocket(Options options);
    ~QtImapSocket() override;

    bool open(const QString &host, QDeadlineTimer deadline) override;
    Chunk receive(qsizetype maxBytes) override;
    bool send(const QByteArray &bytes) override;
    void close() override;

private:
    bool stopped(); // closed from outside or past the deadline: aborts the socket
    template <class Done>
    bool waitFor(Done done); // false when stopped first

    Options m_options;
    QDeadlineTimer m_deadline;
    // Made, used and dropped on the worker thread only, which open() sets:
    // close() from any other thread reads only the two atomics.
    std::unique_ptr<QSslSocket> m_socket;
    std::atomic<QThread *> m_thread{nullptr};
    std::atomic<bool> m_closed{false};
};
