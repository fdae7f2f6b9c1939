#include "platform/single_instance.h"

#include "core/product.h"

#include <QFile>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The lock files of the single running copy: taken, stamped with who holds
// them, and released.

namespace {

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

namespace {

// The file at a lock's path, opened (made for the user alone where it was
// missing) to be locked.
struct Opening {
    int fd = -1;
    bool created = false;  // made by this open
    bool existed = false;  // already there
    bool writable = false; // opened for writing
    int error = 0;         // why it could not be made or opened for writing
    // A folder that takes no writing may still hold a lock file, which
    // locks as well when opened only to be read: tried, and why it failed.
    bool triedReading = false;
    int readError = 0;
};

Opening openLockFile(const QByteArray &name)
{
    // Never through a link put in its place, and never waiting on a pipe.
    constexpr int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    Opening o;
    // Owner-only from the start.
    o.fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | flags, S_IRUSR | S_IWUSR);
    o.created = o.fd >= 0;
    o.existed = !o.created && errno == EEXIST;
    o.error = o.created ? 0 : errno;
    if (o.existed) {
        o.fd = ::open(name.constData(), O_RDWR | flags);
        o.error = o.fd >= 0 ? 0 : errno;
    }
    o.writable = o.fd >= 0;
    if (o.existed && o.fd < 0 && o.error != ENOENT) {
        o.triedReading = true;
        o.fd = ::open(name.constData(), O_RDONLY | flags);
        o.readError = o.fd >= 0 ? 0 : errno;
    }
    return o;
}

} // namespace

SingleInstance::Take SingleInstance::take(const QString &path, HeldFile &file)
{
    file = HeldFile{};
    if (path.isEmpty()) {
        file.error = ENOENT;
        return Take::impossible;
    }
    const QByteArray name = QFile::encodeName(path);
    for (int attempt = 0; attempt < takeTries; ++attempt) {
        const Opening o = openLockFile(name);
        if (o.triedReading) {
            const int why = o.readError;
            // Its rights shut this user out, it is a link, or a socket.
            if (why == EACCES || why == EPERM || why == ELOOP || why == ENXIO) {
                file.error = o.error;
                struct stat st {};
                if (::lstat(name.constData(), &st) == 0)
                    seen(file, st);
                return Take::unopened;
            }
            if (o.fd < 0 && why != ENOENT) {
                file.error = why;
                return Take::impossible;
            }
        }
        if (o.fd < 0) {
            // Gone since it was seen (its holder quit): looked at again.
            if (o.existed)
                continue;
            file.error = o.error;
            return Take::impossible;
        }
        const std::optional<Take> taken = lockOpened(o.fd, name, file, o.created);
        if (!taken)
            continue;
        if (*taken != Take::held)
            return *taken;
        // A stale file that refuses writing (its rights were changed) in a
        // folder that takes it: replaced by a new one.
        if (!o.writable && o.error != EROFS && ::unlink(name.constData()) == 0) {
            ::close(o.fd);
            continue;
        }
        file.fd = o.fd;
        file.created = o.created;
        file.writable = o.writable;
        file.error = o.error;
        return Take::held;
    }
    return Take::busy;
}

std::optional<SingleInstance::Take> SingleInstance::lockOpened(int fd, const QByteArray &name, HeldFile &file,
                                                               bool created)
{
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
        return std::nullopt;
    }
    return Take::held;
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
