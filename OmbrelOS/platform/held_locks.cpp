#include "platform/held_locks.h"

#include <QByteArray>
#include <QList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace HeldLocks {

namespace {

// One held lock of the table: its process and its file.
struct Entry {
    qint64 pid = 0;
    dev_t device = 0;
    qulonglong inode = 0;
};

QList<Entry> table()
{
    QList<Entry> entries;
    const int fd = ::open("/proc/locks", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return entries;
    QByteArray text;
    char bytes[4096];
    for (ssize_t n; (n = ::read(fd, bytes, sizeof bytes)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        text.append(bytes, n);
    }
    ::close(fd);
    // "1: FLOCK  ADVISORY  WRITE 4242 fe:00:1234 0 EOF"; a waiter's has
    // "->" after the number.
    for (const QByteArray &line : text.split('\n')) {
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
        if (ok[0] && ok[1] && ok[2])
            entries.append({fields.at(4).toLongLong(), makedev(major, minor), number});
    }
    return entries;
}

} // namespace

Holding holderOf(dev_t device, ino_t inode)
{
    // The table names a file by its file system's own device, which is not
    // always the one stat gives (a btrfs subvolume, a file of an overlay):
    // where no lock is on the device, the inode alone names the file, as
    // long as it is on one device only.
    QList<Entry> same, inodeOnly;
    for (const Entry &entry : table()) {
        if (entry.inode != inode)
            continue;
        (entry.device == device ? same : inodeOnly).append(entry);
    }
    if (same.isEmpty()) {
        for (const Entry &entry : inodeOnly)
            if (entry.device != inodeOnly.first().device)
                return {};
        same = inodeOnly;
    }
    Holding holding;
    for (const Entry &entry : same) {
        holding.held = true;
        // Whose process that is, where it can be seen: its folder in /proc
        // is its owner's (a process of another pid namespace has none, or
        // shows as 0).
        struct stat process {};
        if (!holding.account && entry.pid > 0 &&
            ::stat(QByteArray("/proc/" + QByteArray::number(entry.pid)).constData(), &process) == 0)
            holding.account = process.st_uid;
    }
    return holding;
}

} // namespace HeldLocks
