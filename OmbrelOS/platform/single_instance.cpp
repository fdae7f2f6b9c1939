#include "platform/single_instance.h"

#include "core/product.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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
// Tries to lock a file that keeps being removed or replaced under us (its
// holders come and go) before the lock counts as held by someone else.
constexpr int takeTries = 8;

// Where the running copy of `dataFolder` listens, without the ending:
// named after the folder, so copies on other data folders run side by side,
// in the user's own runtime folder, which no one else can enter. Empty
// without one.
QString runtimeBase(const QString &dataFolder)
{
    const QString runtime = SingleInstance::runtimeFolder();
    if (runtime.isEmpty())
        return {};
    const QFileInfo folder(dataFolder);
    const QString canonical = folder.canonicalFilePath().isEmpty() ? QDir::cleanPath(folder.absoluteFilePath())
                                                                   : folder.canonicalFilePath();
    const QByteArray digest = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return runtime + QStringLiteral("/teravin-") + QString::fromLatin1(digest);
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

// Whether a process holds a lock on the file `device`/`inode`, by the
// system's table of held locks (flock and fcntl locks alike, waiters
// aside), which names files without opening them; and whose process that
// is, where it can be seen (its folder in /proc is its owner's).
struct Holding {
    bool held = false;
    std::optional<uid_t> account;
};
Holding holderOf(dev_t device, ino_t inode)
{
    Holding holding;
    const int fd = ::open("/proc/locks", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return holding;
    QByteArray table;
    char bytes[4096];
    for (ssize_t n; (n = ::read(fd, bytes, sizeof bytes)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        table.append(bytes, n);
    }
    ::close(fd);
    // "1: FLOCK  ADVISORY  WRITE 4242 fe:00:1234 0 EOF"; a waiter's has
    // "->" after the number.
    for (const QByteArray &line : table.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields.at(1) == "->")
            continue;
        const QByteArray &kind = fields.at(1);
        if (kind != "FLOCK" && kind != "POSIX" && kind != "OFDLCK")
            continue;
        const QList<QByteArray> id = fields.at(5).split(':');
        bool ok[3] = {false, false, false};
        if (id.size() != 3)
            continue;
        const uint major = id.at(0).toUInt(&ok[0], 16);
        const uint minor = id.at(1).toUInt(&ok[1], 16);
        const qulonglong number = id.at(2).toULongLong(&ok[2]);
        if (!ok[0] || !ok[1] || !ok[2] || makedev(major, minor) != device || number != inode)
            continue;
        holding.held = true;
        const qint64 pid = fields.at(4).toLongLong();
        struct stat process {};
        if (!holding.account && pid > 0 &&
            ::stat(QByteArray("/proc/" + QByteArray::number(pid)).constData(), &process) == 0)
            holding.account = process.st_uid;
    }
    return holding;
}

// The account's name, or its number where it has none.
QString accountName(uid_t uid)
{
    passwd entry {};
    passwd *found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name && *found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

// A socket's path longer than this does not fit its address.
constexpr qsizetype socketRoom = qsizetype(sizeof(sockaddr_un::sun_path));

QByteArray machine()
{
    const QByteArray id = QSysInfo::machineUniqueId();
    return id.isEmpty() ? QSysInfo::machineHostName().toUtf8() : id;
}

// What a lock file says: the process, the program, the computer by name
// (for whoever looks) and by its identity (for the program).
QByteArray lockText()
{
    return QByteArray::number(qint64(::getpid())) + '\n' + Product::name().toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n' + machine() + '\n';
}

// Only for a file system that keeps no locks (some network shares): whether
// the file names a process of this computer that still runs. A file that
// cannot be read, or names another computer, holds no one here.
bool ownerRuns(int fd)
{
    char bytes[512];
    const ssize_t n = ::pread(fd, bytes, sizeof bytes, 0);
    if (n <= 0)
        return false;
    const QList<QByteArray> lines = QByteArray(bytes, n).split('\n');
    bool number = false;
    const qint64 pid = lines.value(0).toLongLong(&number);
    if (!number || pid <= 0 || pid == ::getpid() || pid > std::numeric_limits<pid_t>::max() || lines.value(3) != machine())
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

bool sameFile(int fd, const QByteArray &name)
{
    struct stat opened {}, named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(name.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}
} // namespace

SingleInstance::SingleInstance(const QString &dataFolder, QObject *parent)
    : QObject(parent), m_folder(dataFolder), m_runtimeBase(runtimeBase(dataFolder))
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
    releaseAll(m_first);
    if (m_runtimeFd >= 0)
        ::close(m_runtimeFd);
}

QString SingleInstance::runtimeFolder()
{
    // The session's, as the desktop made it for this user.
    const QByteArray session = qgetenv("XDG_RUNTIME_DIR");
    if (session.startsWith('/')) {
        const int fd = ::open(session.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool own = fd >= 0 && ownedByUserAlone(fd);
        if (fd >= 0)
            ::close(fd);
        if (own)
            return QFile::decodeName(session);
    }
    // Without one (after "su -", or over ssh without a login session), or
    // with another user's: a folder in the user's own cache, never a name
    // in a shared folder. One another user owns, or may write in (and so
    // may have left a lock or a socket in), or that is reached through
    // such a folder or a link, is refused; one the user left only readable
    // to others is narrowed.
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

QString SingleInstance::socketPath(const QString &dataFolder)
{
    const QString base = runtimeBase(dataFolder);
    return base.isEmpty() ? QString() : base + QStringLiteral(".socket");
}

QString SingleInstance::folderLockPath() const { return m_folder + QLatin1Char('/') + lockFileName(); }

QString SingleInstance::runtimeLockPath() const
{
    return m_runtimeBase.isEmpty() ? QString() : m_runtimeBase + QStringLiteral(".lock");
}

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
    const QString lock = folderLockPath();
    const QString name = Product::name();
    const QString own = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)) +
                        QLatin1Char('/') + Product::storage();
    QString why;
    QString fix;
    switch (m_trouble) {
    case Trouble::blocked:
        why = QStringLiteral("No lugar do ficheiro de bloqueio «%1» está uma pasta ou outro ficheiro que o %2 não pode "
                             "substituir").arg(lock, name);
        fix = QStringLiteral("Apaga «%1» ou muda-lhe o nome e abre o %2 de novo.").arg(lock, name);
        break;
    case Trouble::full:
        why = QStringLiteral("O disco está cheio e não foi possível criar o ficheiro de bloqueio «%1»").arg(lock);
        fix = QStringLiteral("Liberta espaço e abre o %1 de novo.").arg(name);
        break;
    default:
        why = QStringLiteral("Não foi possível criar o ficheiro de bloqueio «%1»").arg(lock);
        fix = QStringLiteral("Detalhe: ") + qt_error_string(m_folderLock.error);
    }
    return why +
           QStringLiteral(", e não há nenhuma pasta só tua onde guardar outro bloqueio (a da sessão, XDG_RUNTIME_DIR, ou "
                          "«%1», que tem de ser tua, sem ligações e sem escrita para outros). Sem bloqueio nenhum, duas "
                          "janelas do %2 gravariam uma por cima da outra, por isso o %2 não abre. ")
               .arg(own, name) +
           fix;
}

QString SingleInstance::troubleText() const
{
    switch (m_trouble) {
    case Trouble::none:
        break;
    case Trouble::readOnly:
        return QStringLiteral("A pasta de dados só permite leitura: o mundo abre só para leitura e nenhuma alteração "
                              "pode ser gravada.");
    case Trouble::full:
        return QStringLiteral("O disco está cheio: as alterações podem não ficar gravadas enquanto não houver espaço. "
                              "Liberta espaço antes de continuar.");
    case Trouble::blocked:
        return QStringLiteral("No lugar do ficheiro de bloqueio «%1» está uma pasta ou outro ficheiro que o %2 não pode "
                              "substituir. Apaga-o ou muda-lhe o nome: até lá, se estes dados forem abertos ao mesmo "
                              "tempo noutro computador, um pode gravar por cima do outro.")
            .arg(folderLockPath(), Product::name());
    case Trouble::other:
        return QStringLiteral("Não foi possível criar o ficheiro de bloqueio na pasta de dados: se estes dados forem "
                              "abertos ao mesmo tempo noutro computador, um pode gravar por cima do outro.");
    }
    return {};
}

SingleInstance::Take SingleInstance::take(const QString &path, HeldFile &file)
{
    file = HeldFile{};
    if (path.isEmpty()) {
        file.error = ENOENT;
        return Take::impossible;
    }
    const QByteArray name = QFile::encodeName(path);
    // Never through a link put in its place, and never waiting on a pipe.
    constexpr int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    for (int attempt = 0; attempt < takeTries; ++attempt) {
        // Owner-only from the start.
        int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | flags, S_IRUSR | S_IWUSR);
        const bool created = fd >= 0;
        const bool existed = !created && errno == EEXIST;
        int error = created ? 0 : errno;
        if (existed) {
            fd = ::open(name.constData(), O_RDWR | flags);
            error = fd >= 0 ? 0 : errno;
        }
        const bool writable = fd >= 0;
        // A folder that takes no writing may still hold a lock file, which
        // locks as well when opened only to be read.
        if (existed && fd < 0 && error != ENOENT) {
            fd = ::open(name.constData(), O_RDONLY | flags);
            const int why = fd >= 0 ? 0 : errno;
            // Its rights shut this user out, it is a link, or a socket.
            if (why == EACCES || why == EPERM || why == ELOOP || why == ENXIO) {
                file.error = error;
                struct stat st {};
                if (::lstat(name.constData(), &st) == 0)
                    seen(file, st);
                return Take::unopened;
            }
            if (fd < 0 && why != ENOENT) {
                file.error = why;
                return Take::impossible;
            }
        }
        if (fd < 0) {
            // Gone since it was seen (its holder quit): looked at again.
            if (existed)
                continue;
            file.error = error;
            return Take::impossible;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            // A folder, or the like: no lock file of ours.
            ::close(fd);
            file.error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
            return Take::unopened;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int why = errno;
            // Held by a copy that runs; or, where the file system keeps no
            // locks, named by one.
            if (why == EWOULDBLOCK || why == EINTR || (!created && ownerRuns(fd))) {
                ::close(fd);
                seen(file, st);
                return Take::busy;
            }
        }
        // The copy that held the file may have removed it between our open
        // and our lock (it quit), and a later one made a new one: only the
        // file that is there now counts.
        if (!sameFile(fd, name)) {
            ::close(fd);
            continue;
        }
        // A stale file that refuses writing (its rights were changed) in a
        // folder that takes it: replaced by a new one.
        if (!writable && error != EROFS && ::unlink(name.constData()) == 0) {
            ::close(fd);
            continue;
        }
        file.fd = fd;
        file.created = created;
        file.writable = writable;
        file.error = error;
        return Take::held;
    }
    return Take::busy;
}

void SingleInstance::seen(HeldFile &file, const struct stat &st)
{
    file.seen = true;
    file.device = st.st_dev;
    file.inode = st.st_ino;
    file.owner = st.st_uid;
}

bool SingleInstance::removeLeftover(const QString &path, int &error)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return errno == ENOENT;
    // A folder may hold the user's own files: it stays, whatever it holds.
    if (S_ISDIR(st.st_mode)) {
        error = EISDIR;
        return false;
    }
    // A link goes, and what it names stays as it was.
    if (::unlink(name.constData()) == 0 || errno == ENOENT)
        return true;
    error = errno;
    return false;
}

void SingleInstance::stamp(HeldFile &file)
{
    if (file.fd < 0 || !file.writable)
        return;
    // One taken over from an older version may be readable by others.
    ::fchmod(file.fd, S_IRUSR | S_IWUSR);
    const QByteArray text = lockText();
    const ssize_t written = ::pwrite(file.fd, text.constData(), size_t(text.size()), 0);
    if (written != ssize_t(text.size()))
        file.error = written < 0 ? errno : ENOSPC;
    else
        (void)::ftruncate(file.fd, text.size());
}

void SingleInstance::release(const QString &path, HeldFile &file, bool remove)
{
    if (file.fd < 0)
        return;
    // Removed while still locked, so a launch that opened it meanwhile sees
    // it gone and looks again; a file someone put in its place stays.
    const QByteArray name = QFile::encodeName(path);
    if (remove && file.writable && sameFile(file.fd, name))
        ::unlink(name.constData());
    ::close(file.fd);
    file = HeldFile{};
}

void SingleInstance::releaseAll(bool claimed)
{
    // A lock this copy ran under is removed; one it only tried is removed
    // only when it made the file itself, so a launch that hands over
    // leaves the folder as it found it.
    release(folderLockPath(), m_folderLock, claimed || m_folderLock.created);
    release(runtimeLockPath(), m_runtimeLock, claimed || m_runtimeLock.created);
}

SingleInstance::Claim SingleInstance::claim(int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    int replaced = 0;
    for (;;) {
        Take folder = take(folderLockPath(), m_folderLock);
        // Whoever holds the lock, by the system's table, even where this
        // user cannot open the file: a copy that runs, never a leftover. A
        // copy of another account cannot be asked for its window (its
        // socket is in its own runtime folder): the launch says whose it is.
        if ((folder == Take::busy || folder == Take::unopened) && m_folderLock.seen) {
            const Holding holding = holderOf(m_folderLock.device, m_folderLock.inode);
            if (holding.held) {
                folder = Take::busy;
                const uid_t account = holding.account.value_or(m_folderLock.owner);
                if (account != ::geteuid()) {
                    releaseAll(false);
                    m_refusal = otherAccountText(accountName(account));
                    return Claim::otherAccount;
                }
            }
        }
        // A copy of this user on this computer holds the lock beside its
        // socket: the one sign of a copy that runs.
        const Take runtime = folder == Take::busy ? Take::busy : take(runtimeLockPath(), m_runtimeLock);
        bool blocked = false;
        if (folder == Take::unopened && runtime != Take::busy) {
            // What stands where the lock goes and cannot be opened (a file
            // whose rights shut its owner out, another account's, a link)
            // is a leftover, replaced like any stale lock where the folder
            // allows it.
            int why = m_folderLock.error;
            if (replaced < takeTries && removeLeftover(folderLockPath(), why)) {
                ++replaced;
                release(runtimeLockPath(), m_runtimeLock, m_runtimeLock.created);
                continue;
            }
            m_folderLock.error = why;
            // Not for want of writing in the folder: something the user
            // must remove.
            blocked = why == EISDIR || why == EINVAL ||
                      ((why == EACCES || why == EPERM) && ::access(QFile::encodeName(m_folder).constData(), W_OK) == 0);
        }
        if (folder != Take::busy && runtime != Take::busy) {
            // No copy holds a lock: whatever may still answer on the socket
            // is a leftover, and this copy takes its place.
            stamp(m_folderLock);
            stamp(m_runtimeLock);
            switch (m_folderLock.error) {
            case 0:
                m_trouble = Trouble::none;
                break;
            case EROFS:
            case EACCES:
            case EPERM:
                m_trouble = Trouble::readOnly;
                break;
            case ENOSPC:
            case EDQUOT:
                m_trouble = Trouble::full;
                break;
            default:
                m_trouble = Trouble::other;
            }
            if (blocked)
                m_trouble = Trouble::blocked;
            // Holding neither lock, this copy would keep no later one out,
            // and a later one would not know of it: two would write one
            // world. It opens only where nothing can be written at all.
            if (m_folderLock.fd < 0 && m_runtimeLock.fd < 0 && m_trouble != Trouble::readOnly) {
                m_refusal = unguardedText();
                return Claim::unguarded;
            }
            m_first = true;
            return Claim::first;
        }
        releaseAll(false);
        if (askRunningCopy(int(deadline.remainingTime())))
            return Claim::handedOver;
        // Not listening (yet): the holder may be starting, or quitting.
        if (deadline.hasExpired()) {
            m_refusal = unreachableText();
            return Claim::unreachable;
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
