#include "platform/single_instance.h"

#include "core/folder_owner.h"
#include "core/product.h"
#include "core/system_reason.h"
#include "platform/held_locks.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
const QByteArray request = "activate\n";
const QByteArray reply = "ok\n";
// A line longer than this is no request of ours.
constexpr qint64 longestLine = 64;
// Between two tries to reach a copy that holds the lock but is not
// listening yet (it is still starting).
constexpr int retryMs = 100;

// What the runtime files of `dataFolder` are called, without their ending:
// named after the folder's device and inode, so copies on other data
// folders run side by side and the folder reached through another mount
// point (a bind mount, a link) is the same folder; after its path where it
// cannot be reached.
QString keyOf(const QString &dataFolder)
{
    QByteArray id;
    struct stat st {};
    if (::stat(QFile::encodeName(dataFolder).constData(), &st) == 0) {
        id = QByteArray::number(qulonglong(st.st_dev)) + ':' + QByteArray::number(qulonglong(st.st_ino));
    } else {
        const QFileInfo folder(dataFolder);
        id = (folder.canonicalFilePath().isEmpty() ? QDir::cleanPath(folder.absoluteFilePath()) : folder.canonicalFilePath())
                 .toUtf8();
    }
    return QStringLiteral("teravin-") +
           QString::fromLatin1(QCryptographicHash::hash(id, QCryptographicHash::Sha256).toHex().left(24));
}

// Where the running copy of `key` listens, without the ending: in the
// user's own runtime folder, which no one else can enter. Empty without one.
QString runtimeBase(const QString &key)
{
    const QString runtime = SingleInstance::runtimeFolder();
    return runtime.isEmpty() ? QString() : runtime + QLatin1Char('/') + key;
}

// The folder open as `fd` is this user's, and no one else may enter it.
bool ownedByUserAlone(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// A folder on the way to the user's own: the user's (or, outside the home
// folder, the system's), and no one else may write in it, so no one else
// can put or replace anything in it.
bool nobodyElseWrites(const struct stat &st, bool systemsToo)
{
    return S_ISDIR(st.st_mode) && (st.st_uid == ::geteuid() || (systemsToo && st.st_uid == 0)) &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The folder `path` and every folder above it, up to the home folder (or,
// for one outside it, up to the root), as nobodyElseWrites says, and none
// below the home folder a link (the home folder itself may be one, to
// where the system keeps homes): what is made there reaches no one else's
// folder. A folder missing on the way is made for the user alone.
bool reachedByUserAlone(const QString &path)
{
    const QString target = QDir::cleanPath(path);
    const QString home = QDir::cleanPath(QDir::homePath());
    if (!target.startsWith(QLatin1Char('/')))
        return false;
    const bool underHome = home.size() > 1 && home.startsWith(QLatin1Char('/')) && target.startsWith(home + QLatin1Char('/'));
    QString at = underHome ? home : QStringLiteral("/");
    struct stat st {};
    if (::stat(QFile::encodeName(at).constData(), &st) != 0 || !nobodyElseWrites(st, !underHome))
        return false;
    const QStringList below = target.mid(at.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &name : below) {
        at = (at.endsWith(QLatin1Char('/')) ? at : at + QLatin1Char('/')) + name;
        const QByteArray encoded = QFile::encodeName(at);
        if (::lstat(encoded.constData(), &st) != 0 &&
            (errno != ENOENT || (::mkdir(encoded.constData(), S_IRWXU) != 0 && errno != EEXIST) ||
             ::lstat(encoded.constData(), &st) != 0))
            return false;
        if (!nobodyElseWrites(st, !underHome && at != target))
            return false;
    }
    return true;
}

// A socket's path longer than this does not fit its address.
constexpr qsizetype socketRoom = qsizetype(sizeof(sockaddr_un::sun_path));

} // namespace

SingleInstance::SingleInstance(const QString &dataFolder, QObject *parent)
    : QObject(parent), m_folder(dataFolder), m_key(keyOf(dataFolder)), m_runtimeBase(runtimeBase(m_key))
{
    if (!m_runtimeBase.isEmpty())
        m_runtimeFd = ::open(QFile::encodeName(QFileInfo(m_runtimeBase).absolutePath()).constData(),
                             O_PATH | O_DIRECTORY | O_CLOEXEC);
}

SingleInstance::~SingleInstance()
{
    // The socket goes first: a launch from now on finds no one to answer it
    // and waits for the lock, instead of waiting for an answer that would
    // never come.
    if (m_server)
        m_server->close();
    releaseAll();
    if (m_runtimeFd >= 0)
        ::close(m_runtimeFd);
}

namespace {
// The session's runtime folder, as the desktop made it for this user;
// empty without one, or with another user's.
QString sessionFolder()
{
    const QByteArray session = qgetenv("XDG_RUNTIME_DIR");
    if (!session.startsWith('/'))
        return {};
    const int fd = ::open(session.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool own = fd >= 0 && ownedByUserAlone(fd);
    if (fd >= 0)
        ::close(fd);
    return own ? QFile::decodeName(session) : QString();
}

// A folder in the user's own cache, never a name in a shared folder. One
// another user owns, or may write in (and so may have left a lock or a
// socket in), or that is reached through such a folder or a link, is
// refused; one the user left only readable to others is narrowed. Empty
// where there is none.
QString ownCacheFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        return {};
    const QString folder = QDir::cleanPath(cache) + QLatin1Char('/') + Product::storage();
    if (!reachedByUserAlone(folder))
        return {};
    const QByteArray name = QFile::encodeName(folder);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st {};
    const bool own = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
                     (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 && (ownedByUserAlone(fd) || ::fchmod(fd, S_IRWXU) == 0);
    ::close(fd);
    return own ? folder : QString();
}
} // namespace

QString SingleInstance::runtimeFolder()
{
    // Without the session's (after "su -", or over ssh without a login
    // session), or with another user's: the user's own cache.
    const QString session = sessionFolder();
    return session.isEmpty() ? ownCacheFolder() : session;
}

QStringList SingleInstance::secondLockPaths() const
{
    // Every launch of this account meets the lock in its own cache, with
    // the session's runtime folder or without; the one in the session's
    // runtime folder keeps a launch out whose cache is no folder of its own.
    QStringList paths;
    const QString session = sessionFolder();
    const QString cache = ownCacheFolder();
    if (!session.isEmpty())
        paths << session + QLatin1Char('/') + m_key + QStringLiteral(".lock");
    if (!cache.isEmpty() && cache != session)
        paths << cache + QLatin1Char('/') + m_key + QStringLiteral(".lock");
    return paths;
}

QString SingleInstance::socketPath(const QString &dataFolder)
{
    const QString base = runtimeBase(keyOf(dataFolder));
    return base.isEmpty() ? QString() : base + QStringLiteral(".socket");
}

QString SingleInstance::sharedLockName() { return QStringLiteral("teravin-running.lock"); }

QString SingleInstance::ownSocketPath() const
{
    return m_runtimeBase.isEmpty() ? QString() : m_runtimeBase + QStringLiteral(".socket");
}

QString SingleInstance::reachable(const QString &path) const
{
    // A long home folder makes a path that no socket address holds: the
    // folder's own descriptor names it in a few characters.
    if (QFile::encodeName(path).size() < socketRoom || m_runtimeFd < 0)
        return path;
    return QStringLiteral("/proc/self/fd/%1/%2").arg(m_runtimeFd).arg(QFileInfo(path).fileName());
}

QString SingleInstance::unreachableText()
{
    return QStringLiteral("O %1 já está aberto com estes dados, mas não respondeu. "
                          "Fecha a outra janela do %1 (ou espera que acabe de abrir) e tenta de novo.")
        .arg(Product::name());
}

QString SingleInstance::otherAccountText(const QString &account)
{
    return QStringLiteral("O %1 já está aberto com estes dados noutra conta deste computador («%2»). "
                          "Fecha-o nessa conta e tenta de novo: duas janelas com os mesmos dados gravariam uma por cima "
                          "da outra.")
        .arg(Product::name(), account);
}

QString SingleInstance::outOfReachText()
{
    return QStringLiteral("O %1 já está aberto com estes dados, mas daqui não se chega à janela dessa cópia: está aberta "
                          "noutra sessão ou noutro ambiente deste computador, ou ainda está a abrir. Volta a essa janela, "
                          "ou fecha-a e tenta de novo.")
        .arg(Product::name());
}

QString SingleInstance::heldElsewhereText(bool shared)
{
    return QStringLiteral("Outra cópia do %1 tem esta pasta de dados aberta e não respondeu. Fecha o %1 onde estiver aberto "
                          "com estes dados (%2) e tenta de novo: duas janelas com os mesmos dados gravariam uma por cima "
                          "da outra.")
        .arg(Product::name(), shared ? QStringLiteral("noutro computador que partilhe esta pasta, ou noutra janela, noutra "
                                                      "conta ou noutro ambiente deste computador")
                                     : QStringLiteral("noutra janela, noutra conta ou noutro ambiente deste computador"));
}

QString SingleInstance::listeningText()
{
    return QStringLiteral("Não foi possível preparar o canal por onde uma nova abertura do %1 encontra esta janela: se o "
                          "abrires de novo enquanto esta estiver aberta, essa abertura diz que o %1 não respondeu e "
                          "fecha-se sem tocar nos dados.")
        .arg(Product::name());
}

QString SingleInstance::refusalText() const { return m_refusal; }

QString SingleInstance::unguardedText() const
{
    const QString name = Product::name();
    const QString own = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)) +
                        QLatin1Char('/') + Product::storage();
    return QStringLiteral("Não foi possível bloquear a pasta de dados «%1», e não há nenhuma pasta só tua onde guardar "
                          "outro bloqueio (a da sessão, XDG_RUNTIME_DIR, ou «%2», que tem de ser tua, sem ligações e sem "
                          "escrita para outros). Sem bloqueio nenhum, duas janelas do %3 gravariam uma por cima da outra, "
                          "por isso o %3 não abre. Detalhe: %4")
        .arg(m_folder, own, name,
             SystemReason::of(m_mount.locks == SharedMount::Locks::local ? m_folderLock.error : m_fileLock.error));
}

QString SingleInstance::troubleText() const
{
    switch (m_trouble) {
    case Trouble::none:
        break;
    case Trouble::readOnly:
        return QStringLiteral("A pasta de dados só permite leitura: o mundo abre só para leitura e nenhuma alteração "
                              "pode ser gravada.");
    case Trouble::noLock:
        return QStringLiteral("Não foi possível bloquear a pasta de dados: nesta conta deste computador o %1 continua a "
                              "abrir uma só vez, mas se estes dados forem abertos ao mesmo tempo noutra conta ou noutro "
                              "computador, um pode gravar por cima do outro.")
            .arg(Product::name());
    case Trouble::thisComputerOnly:
        return QStringLiteral("A pasta de dados está num sistema de ficheiros partilhado com outros computadores («%2») que "
                              "só a bloqueia neste computador: aqui o %1 continua a abrir uma só vez, mas se estes dados "
                              "forem abertos ao mesmo tempo noutro computador, um pode gravar por cima do outro. Fecha o %1 "
                              "nos outros computadores enquanto o usares aqui.")
            .arg(Product::name(), m_mount.fileSystem);
    }
    return {};
}

SingleInstance::Claim SingleInstance::runFirst()
{
    // Whatever may still answer on the socket is a leftover, and this copy
    // takes its place.
    const bool readOnly = ::access(QFile::encodeName(m_folder).constData(), W_OK) != 0 &&
                          (errno == EROFS || errno == EACCES || errno == EPERM);
    const bool held = m_folderLock.fd >= 0 || m_fileLock.fd >= 0;
    m_trouble = !held                                              ? (readOnly ? Trouble::readOnly : Trouble::noLock)
                : m_mount.locks == SharedMount::Locks::thisComputer ? Trouble::thisComputerOnly
                                                                    : Trouble::none;
    // Holding neither lock, this copy would keep no later one out, and a
    // later one would not know of it: two would write one world. It opens
    // only where nothing can be written at all.
    if (!held && m_runtimeLocks.isEmpty() && !readOnly) {
        m_refusal = unguardedText();
        return Claim::unguarded;
    }
    m_first = true;
    return Claim::first;
}

SingleInstance::Claim SingleInstance::claim(int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    m_reached = false;
    for (;;) {
        const Take folder = lockFolder();
        // A copy of this user on this computer holds the lock beside its
        // socket: a copy that runs where the folder takes no lock.
        const Take runtime = folder == Take::busy ? Take::busy : lockRuntime();
        if (folder != Take::busy && runtime != Take::busy)
            return runFirst();
        releaseAll();
        // A copy of another account cannot be asked for its window (its
        // socket is in its own runtime folder): the launch says whose it is.
        const std::optional<uid_t> holder = folder == Take::busy ? folderHolder() : std::nullopt;
        if (holder && *holder != ::geteuid()) {
            m_refusal = otherAccountText(FolderOwner::accountName(*holder));
            return Claim::otherAccount;
        }
        if (askRunningCopy(int(deadline.remainingTime())))
            return Claim::handedOver;
        // Not listening (yet): the holder may be starting, or quitting.
        if (deadline.hasExpired()) {
            if (folder == Take::busy && !holder) {
                // The shared lock file held: a copy that reaches the folder
                // over the network may hold it.
                m_refusal = heldElsewhereText(m_mount.locks != SharedMount::Locks::local || m_fileBusy);
                return Claim::heldElsewhere;
            }
            // A copy of this account: one whose socket took the call but
            // gave no answer is stopped or stuck; one with no socket to be
            // found from here runs in another session or mount namespace,
            // or is still starting.
            m_refusal = m_reached ? unreachableText() : outOfReachText();
            return m_reached ? Claim::unreachable : Claim::outOfReach;
        }
        QThread::msleep(std::min<qint64>(retryMs, deadline.remainingTime()));
    }
}

bool SingleInstance::askRunningCopy(int waitMs)
{
    const QString path = ownSocketPath();
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(reachable(path));
    // A copy that listens takes the connection at once, even while busy.
    if (!socket.waitForConnected(std::max(waitMs, 50)))
        return false;
    m_reached = true;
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

bool SingleInstance::listen()
{
    // A copy that could lock nothing in the data folder listens all the
    // same: a later launch must find it rather than start a second writer.
    const QString path = ownSocketPath();
    if (!m_first || path.isEmpty())
        return false;
    if (m_server)
        return m_server->isListening();
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString at = reachable(path);
    // A socket left by a copy that died: this copy holds the folder now.
    if (!m_server->listen(at)) {
        QLocalServer::removeServer(at);
        m_server->listen(at);
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::answer);
    return m_server->isListening();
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
