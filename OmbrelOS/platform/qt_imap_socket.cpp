#include "platform/qt_imap_socket.h"

#include <QFile>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace {
// How long the worker sleeps at most before close() and the deadline are
// looked at again.
constexpr int sliceMs = 40;
} // namespace

QtImapSocket::Options QtImapSocket::Options::fromEnvironment()
{
    Options o;
    const QString address = qEnvironmentVariable("OMBREL_IMAP_ADDRESS");
    const qsizetype colon = address.lastIndexOf(u':');
    if (colon > 0) {
        bool ok = false;
        const uint port = address.mid(colon + 1).toUInt(&ok);
        QString host = address.left(colon);
        if (host.startsWith(u'[') && host.endsWith(u']'))
            host = host.mid(1, host.size() - 2);
        // Only ever a stand-in on this machine.
        if (ok && port > 0 && port <= 65535 && QHostAddress(host).isLoopback()) {
            o.address = host;
            o.port = quint16(port);
        }
    }
    const QString caFile = qEnvironmentVariable("OMBREL_IMAP_CA_FILE");
    if (!caFile.isEmpty()) {
        QFile f(caFile);
        if (f.open(QIODevice::ReadOnly))
            o.extraAuthorities = QSslCertificate::fromData(f.readAll(), QSsl::Pem);
    }
    return o;
}

QtImapSocket::QtImapSocket() : QtImapSocket(Options::fromEnvironment()) {}
QtImapSocket::QtImapSocket(Options options) : m_options(std::move(options)) {}
QtImapSocket::~QtImapSocket() = default;

void QtImapSocket::close()
{
    m_closed = true;
    // A close from another thread (a cancel) touches nothing but the flag:
    // the worker sees it within a slice and aborts the socket itself. On
    // the thread that made it, the socket goes at once: it must not be
    // destroyed later from another thread.
    if (QThread::currentThread() != m_thread.load())
        return;
    if (m_socket) {
        m_socket->abort();
        m_socket.reset();
    }
}

bool QtImapSocket::stopped()
{
    if (!m_closed && !m_deadline.hasExpired())
        return false;
    m_closed = true;
    if (m_socket)
        m_socket->abort();
    return true;
}

template <class Done>
bool QtImapSocket::waitFor(Done done)
{
    // While connecting, a local event loop on the worker thread (the
    // socket's blocking wait would drop a connection still being made when
    // it times out); the tick makes sure close() and the deadline are seen.
    QTimer tick;
    tick.start(sliceMs);
    QEventLoop loop;
    while (!done()) {
        if (stopped())
            return false;
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return !stopped();
}

bool QtImapSocket::open(const QString &host, QDeadlineTimer deadline)
{
    m_deadline = deadline;
    if (stopped())
        return false;
    m_thread.store(QThread::currentThread());
    m_socket = std::make_unique<QSslSocket>();
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    if (!m_options.extraAuthorities.isEmpty())
        config.addCaCertificates(m_options.extraAuthorities);
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    config.setProtocol(QSsl::SecureProtocols);
    m_socket->setSslConfiguration(config);
    m_socket->setPeerVerifyName(host);
    if (m_options.address.isEmpty())
        m_socket->connectToHostEncrypted(host, m_options.port);
    else
        m_socket->connectToHostEncrypted(m_options.address, m_options.port, host);
    // A certificate that fails the check aborts the socket: unconnected.
    return waitFor([this] { return m_socket->isEncrypted() || m_socket->state() == QAbstractSocket::UnconnectedState; })
        && m_socket->isEncrypted();
}

ImapSocket::Chunk QtImapSocket::receive(qsizetype maxBytes)
{
    // Once connected, the socket's own waits serve: they return as soon as
    // bytes come, and a wait that times out leaves the connection as it is.
    for (;;) {
        if (!m_socket || stopped())
            return {};
        if (m_socket->bytesAvailable() > 0)
            return {Received::data, m_socket->read(qMax<qsizetype>(1, maxBytes))};
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return {m_socket->error() == QAbstractSocket::RemoteHostClosedError ? Received::closed : Received::interrupted, {}};
        m_socket->waitForReadyRead(sliceMs);
    }
}

bool QtImapSocket::send(const QByteArray &bytes)
{
    if (!m_socket || stopped() || m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    if (m_socket->write(bytes) != bytes.size())
        return false;
    while (m_socket->bytesToWrite() > 0 || m_socket->encryptedBytesToWrite() > 0) {
        if (stopped() || m_socket->state() != QAbstractSocket::ConnectedState)
            return false;
        m_socket->waitForBytesWritten(sliceMs);
    }
    return m_socket->state() == QAbstractSocket::ConnectedState;
}
