#include "platform/held_locks.h"

#include <QByteArray>
#include <QList>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace HeldLocks {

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

} // namespace HeldLocks
