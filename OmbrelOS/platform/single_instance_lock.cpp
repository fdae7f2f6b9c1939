#include "platform/single_instance.h"

#include "platform/held_locks.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The locks of the single running copy: on the data folder itself, and on
// the file beside the socket. Neither is ever removed, so a lock is only
// ever on the one object every copy opens.

SingleInstance::Take SingleInstance::lock(int fd, Lock &into)
{
    into = Lock{};
    if (fd < 0) {
        into.error = errno;
        return Take::impossible;
    }
    int result;
    while ((result = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result == 0) {
        into.fd = fd;
        return Take::held;
    }
    // Busy, or a file system that keeps no locks (ENOLCK, EOPNOTSUPP, or
    // EBADF where it turns flock into a write lock a folder cannot take).
    into.error = errno;
    ::close(fd);
    return into.error == EWOULDBLOCK ? Take::busy : Take::impossible;
}

SingleInstance::Take SingleInstance::lockFolder()
{
    // Opened only to be read, as any copy of the user can, and never
    // followed into a pipe or a device.
    return lock(::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), m_folderLock);
}

SingleInstance::Take SingleInstance::lockRuntime()
{
    const QString path = runtimeLockPath();
    if (path.isEmpty()) {
        m_runtimeLock = Lock{-1, ENOENT};
        return Take::impossible;
    }
    // The runtime folder is the user's alone, so what stands there is the
    // user's own: made once for the user, never removed, never a link or a
    // pipe.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                          S_IRUSR | S_IWUSR);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        m_runtimeLock = Lock{-1, EINVAL};
        return Take::impossible;
    }
    return lock(fd, m_runtimeLock);
}

std::optional<uid_t> SingleInstance::folderHolder() const
{
    struct stat st {};
    if (::stat(QFile::encodeName(m_folder).constData(), &st) != 0)
        return std::nullopt;
    return HeldLocks::holderOf(st.st_dev, st.st_ino).account;
}

void SingleInstance::releaseAll()
{
    for (Lock *held : {&m_folderLock, &m_runtimeLock}) {
        if (held->fd >= 0)
            ::close(held->fd);
        *held = Lock{};
    }
}
