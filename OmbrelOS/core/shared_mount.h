#pragma once
// What kind of file system a folder is on, as far as locks and owners go. A
// home shared between computers (NFS, SMB, or FUSE such as sshfs) keeps a
// lock on a folder within this computer's mount alone; a lock on a file may
// reach the server, which then keeps every computer to it, or may not.
#include <QByteArray>
#include <QString>

namespace SharedMount {

enum class Locks {
    local,        // a disk of this computer: a lock on the folder holds for every process that reaches it
    server,       // shared, and a lock on a file is the server's to give (NFS, SMB)
    thisComputer, // shared, and even a lock on a file holds only on this computer (FUSE, a mount without locks)
};

struct Mount {
    Locks locks = Locks::local;
    // The owners the mount shows are its own mapping (FUSE, SMB), not those
    // the files made there will have where they are kept.
    bool ownersMapped = false;
    // As the mount table names it ("nfs4", "fuse.sshfs"); empty on a disk
    // of this computer.
    QString fileSystem;
};

// From the file system's magic number (statfs), its type and its own
// options as the mount table gives them (empty where it cannot be read).
Mount describe(qint64 magic, const QByteArray &type, const QByteArray &options);
// The file system of the open file or folder `fd`.
Mount of(int fd);
// The file system of `path` (a local one where it cannot be reached).
Mount of(const QString &path);

} // namespace SharedMount
