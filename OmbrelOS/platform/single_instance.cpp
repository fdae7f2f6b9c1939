#include "platform/single_instance.h"

#include "core/product.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

namespace {
const QByteArray request = "activate\n";
const QByteArray reply = "ok\n";
// A line longer than this is no request of ours.
constexpr qint64 longestLine = 64;
// Between two tries to reach a copy that holds the lock but is not
// listening yet (it is still starting).
constexpr int retryMs = 100;
} // namespace

SingleInstance::SingleInstance(const QString &dataFolder, QObject *parent)
    : QObject(parent), m_folder(dataFolder), m_lock(dataFolder + QLatin1Char('/') + lockFileName())
{
    // Held for the whole run: never judged stale by its age, only when the
    // process that took it is gone.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath(const QString &dataFolder)
{
    // Named after the folder, so copies on other data folders run side by
    // side; in the user's own runtime folder, which no one else can enter.
    const QFileInfo folder(dataFolder);
    const QString canonical = folder.canonicalFilePath().isEmpty() ? QDir::cleanPath(folder.absoluteFilePath())
                                                                   : folder.canonicalFilePath();
    const QByteArray digest = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    return runtime + QStringLiteral("/teravin-") + QString::fromLatin1(digest) + QStringLiteral(".socket");
}

QString SingleInstance::unreachableText()
{
    return QStringLiteral("O %1 já está aberto com estes dados, mas não respondeu. "
                          "Fecha a outra janela do %1 (ou espera que acabe de abrir) e tenta de novo.")
        .arg(Product::name());
}

bool SingleInstance::tryLock()
{
    // tryLock removes a lock whose process is gone.
    return m_lock.tryLock(0);
}

SingleInstance::Claim SingleInstance::claim(int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (tryLock()) {
            // A copy whose lock file someone deleted still answers here.
            if (askRunningCopy(0)) {
                m_lock.unlock();
                return Claim::handedOver;
            }
            m_locked = true;
            return Claim::first;
        }
        if (m_lock.error() != QLockFile::LockFailedError)
            return Claim::first; // no lock can be made in the folder
        if (askRunningCopy(int(deadline.remainingTime())))
            return Claim::handedOver;
        // Not listening (yet): the holder may be starting, or quitting.
        if (deadline.hasExpired())
            return Claim::unreachable;
        QThread::msleep(std::min<qint64>(retryMs, deadline.remainingTime()));
    }
}

bool SingleInstance::askRunningCopy(int waitMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath(m_folder));
    // A copy that listens takes the connection at once, even while busy.
    if (!socket.waitForConnected(std::max(waitMs, 50)))
        return false;
    const QDeadlineTimer deadline(std::max(waitMs, 1000));
    socket.write(request);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    while (!socket.canReadLine()) {
        if (socket.bytesAvailable() > longestLine || deadline.hasExpired() ||
            !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    return socket.readLine(longestLine + 1) == reply;
}

void SingleInstance::listen()
{
    if (!m_locked || m_server)
        return;
    const QString path = socketPath(m_folder);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a copy that died: this copy holds the lock now.
    if (!m_server->listen(path)) {
        QLocalServer::removeServer(path);
        m_server->listen(path);
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::answer);
}

void SingleInstance::answer()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > longestLine)
                    socket->abort();
                return;
            }
            if (socket->readLine(longestLine + 1) != request) {
                socket->abort();
                return;
            }
            Q_EMIT activationRequested();
            socket->write(reply);
            socket->disconnectFromServer();
        });
    }
}
