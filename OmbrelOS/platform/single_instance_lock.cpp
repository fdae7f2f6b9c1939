#include "platform/single_instance.h"

#include "platform/held_locks.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The locks of the single running copy: on the data folder itself (or, on a
// folder shared with other computers, on the file of it that is made for
// that), and on the files of the second lock. None is ever removed, so a
// lock is only ever on the one object every copy opens.

namespace {
// A lock on the whole of the open file `fd`: the system's flock, or an fcntl
// lock of the open file itself (not of the process, so that no other
// descriptor of the same file, opened and closed, gives it back), which a
// network file system asks its server for.
enum class Kind { flock, server };

int take(int fd, Kind kind)
{
    int result;
    if (kind == Kind::flock) {
        while ((result = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        return result;
    }
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    while ((result = ::fcntl(fd, F_OFD_SETLK, &whole)) != 0 && errno == EINTR) {
    }
    return result;
}

// The file `path`, made for the user alone when `make`, opened for writing
// (an fcntl write lock needs it); never a link, a pipe or a folder.
int openLockFile(const QString &path, bool make, int &error)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (make ? O_CREAT : 0), S_IRUSR | S_IWUSR);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = EINVAL;
        return -1;
    }
    return fd;
}
} // namespace

SingleInstance::Take SingleInstance::lock(int fd, Lock &into, bool server)
{
    into = Lock{};
    if (fd < 0) {
        into.error = errno;
        return Take::impossible;
    }
    if (take(fd, server ? Kind::server : Kind::flock) == 0) {
        into.fd = fd;
        return Take::held;
    }
    // Busy, or a file system that keeps no locks (ENOLCK, EOPNOTSUPP, or
    // EBADF where it turns flock into a write lock a folder cannot take).
    into.error = errno;
    ::close(fd);
    return into.error == EWOULDBLOCK || into.error == EACCES ? Take::busy : Take::impossible;
}

SingleInstance::Take SingleInstance::lockFolder()
{
    // Opened only to be read, as any copy of the user can, and never
    // followed into a pipe or a device.
    const int fd = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int opening = errno;
    m_mount = fd >= 0 ? SharedMount::of(fd) : SharedMount::Mount{};
    m_fileBusy = false;
    if (m_mount.locks != SharedMount::Locks::local) {
        // Shared with other computers: a lock on the folder would hold in
        // this computer's mount alone.
        ::close(fd);
        m_folderLock = Lock{};
        const Take file = lockFile(true);
        m_fileBusy = file == Take::busy;
        return file;
    }
    errno = opening;
    const Take folder = lock(fd, m_folderLock, false);
    if (folder == Take::busy)
        return folder;
    // A copy that reaches this folder over the network made the file and
    // holds it.
    const Take file = lockFile(false);
    m_fileBusy = file == Take::busy;
    if (m_fileBusy)
        return Take::busy;
    return folder == Take::held || file == Take::held ? Take::held : Take::impossible;
}

SingleInstance::Take SingleInstance::lockFile(bool make)
{
    int error = 0;
    const int fd = openLockFile(m_folder + QLatin1Char('/') + sharedLockName(), make, error);
    errno = error;
    return lock(fd, m_fileLock, true);
}

SingleInstance::Take SingleInstance::lockRuntime()
{
    // The runtime folder and the cache are the user's alone, so what stands
    // there is the user's own: made once for the user, never removed, never
    // a link or a pipe.
    Take taken = Take::impossible;
    for (const QString &path : secondLockPaths()) {
        int error = 0;
        const int fd = openLockFile(path, true, error);
        errno = error;
        Lock one;
        switch (lock(fd, one, false)) {
        case Take::busy:
            return Take::busy;
        case Take::held:
            m_runtimeLocks << one;
            taken = Take::held;
            break;
        case Take::impossible:
            break;
        }
    }
    return taken;
}

std::optional<uid_t> SingleInstance::folderHolder() const
{
    const QString held = m_fileBusy ? m_folder + QLatin1Char('/') + sharedLockName() : m_folder;
    struct stat st {};
    if (::stat(QFile::encodeName(held).constData(), &st) != 0)
        return std::nullopt;
    return HeldLocks::holderOf(st.st_dev, st.st_ino).account;
}

void SingleInstance::releaseAll()
{
    for (Lock *held : {&m_folderLock, &m_fileLock}) {
        if (held->fd >= 0)
            ::close(held->fd);
        *held = Lock{};
    }
    for (const Lock &held : std::as_const(m_runtimeLocks))
        ::close(held.fd);
    m_runtimeLocks.clear();
}
