#include "core/shared_mount.h"

#include <QFile>
#include <QList>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace SharedMount {

namespace {
// The magic numbers of the kernel's file systems that other computers share.
constexpr qint64 nfsMagic = 0x6969;
constexpr qint64 smbMagic = 0x517B;
constexpr qint64 cifsMagic = 0xFF534D42;
constexpr qint64 smb2Magic = 0xFE534D42;
constexpr qint64 fuseMagic = 0x65735546;

bool hasOption(const QByteArray &options, const char *option)
{
    for (const QByteArray &one : options.split(','))
        if (one == option)
            return true;
    return false;
}

// The type and the file system's own options of the mount of `device`, by
// the mount table of this process: "36 25 0:41 / /mnt rw,relatime - fuse.sshfs
// host:/home rw,user_id=1000". The options are the file system's, so every
// mount of one device has the same.
std::pair<QByteArray, QByteArray> mountOf(dev_t device)
{
    const QByteArray id = QByteArray::number(major(device)) + ':' + QByteArray::number(minor(device));
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3 || fields.at(2) != id)
            continue;
        const qsizetype dash = fields.indexOf("-");
        if (dash < 0 || dash + 3 >= fields.size())
            continue;
        return {fields.at(dash + 1), fields.at(dash + 3)};
    }
    return {};
}
} // namespace

Mount describe(qint64 magic, const QByteArray &type, const QByteArray &options)
{
    Mount mount;
    switch (magic) {
    case nfsMagic:
        // Mounted with "nolock" or "local_lock", the client keeps file locks
        // to itself and never asks the server.
        mount.locks = hasOption(options, "nolock") || hasOption(options, "local_lock=all") ||
                              hasOption(options, "local_lock=posix")
                          ? Locks::thisComputer
                          : Locks::server;
        mount.fileSystem = type.isEmpty() ? QStringLiteral("nfs") : QString::fromUtf8(type);
        return mount;
    case smbMagic:
    case cifsMagic:
    case smb2Magic:
        // "nobrl": no byte-range locks are sent to the server.
        mount.locks = hasOption(options, "nobrl") ? Locks::thisComputer : Locks::server;
        mount.ownersMapped = true;
        mount.fileSystem = type.isEmpty() ? QStringLiteral("cifs") : QString::fromUtf8(type);
        return mount;
    case fuseMagic:
        // A disk of this computer read through FUSE (ntfs-3g, exFAT) is one
        // mount of one disk. Any other FUSE file system may reach another
        // computer (sshfs, a desktop's network folders), and whether its
        // server takes locks cannot be asked.
        mount.ownersMapped = true;
        if (type == "fuseblk")
            return mount;
        mount.locks = Locks::thisComputer;
        mount.fileSystem = type.isEmpty() ? QStringLiteral("fuse") : QString::fromUtf8(type);
        return mount;
    default:
        return mount;
    }
}

Mount of(int fd)
{
    struct statfs fs {};
    struct stat st {};
    if (::fstatfs(fd, &fs) != 0 || ::fstat(fd, &st) != 0)
        return {};
    const qint64 magic = qint64(static_cast<unsigned int>(fs.f_type));
    // Only a shared file system's mount is looked up.
    if (describe(magic, {}, {}).fileSystem.isEmpty())
        return {};
    const auto [type, options] = mountOf(st.st_dev);
    return describe(magic, type, options);
}

Mount of(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC);
    if (fd < 0)
        return {};
    const Mount mount = of(fd);
    ::close(fd);
    return mount;
}

} // namespace SharedMount
