// The kind of file system a data folder is on, from its magic number and
// its mount's options: which keep a lock on a file to this computer, which
// ask the server, and whose owners are the mount's own.
#include "testing.h"

#include "core/shared_mount.h"

namespace {
using SharedMount::Locks;

// The magic number, type and options go in as plain values, so no row needs such a mount on the
// machine running the test.
TEST(SharedMount, TellsWhereALockHoldsByTheFileSystemAndItsMountOptions)
{
    struct Case {
        // The name of the file system is expected only where locks are not local; the ext4, btrfs
        // and fuseblk rows leave it empty.
        const char *name;
        qint64 magic;
        QByteArray type, options;
        Locks locks;
        bool ownersMapped;
        QString fileSystem;
    };
    // The NFS rows turn on the fcntl locks: local_lock=flock still asks the server, while posix or
    // all keeps them here. With no type to go by, 0x6969 alone gives the name nfs and the server's
    // locks. The FUSE rows share one magic number, so only the type sets fuseblk apart. Owners are
    // judged separately from locks: fuseblk is local and yet has its owners mapped.
    const Case cases[] = {
        {"ext4", 0xEF53, "ext4", "rw,relatime", Locks::local, false, {}},
        {"btrfs", 0x9123683E, "btrfs", "rw,space_cache=v2", Locks::local, false, {}},
        {"nfs4, the server's locks", 0x6969, "nfs4",
         "rw,vers=4.2,rsize=1048576,hard,proto=tcp,timeo=600,sec=sys,clientaddr=10.0.0.2,local_lock=none,addr=10.0.0.1",
         Locks::server, false, QStringLiteral("nfs4")},
        {"nfs, flock kept here but fcntl asked of the server", 0x6969, "nfs", "rw,vers=3,local_lock=flock",
         Locks::server, false, QStringLiteral("nfs")},
        {"nfs without the lock manager", 0x6969, "nfs", "rw,vers=3,nolock,local_lock=all", Locks::thisComputer, false,
         QStringLiteral("nfs")},
        {"nfs keeping fcntl locks here", 0x6969, "nfs", "rw,vers=3,local_lock=posix", Locks::thisComputer, false,
         QStringLiteral("nfs")},
        {"nfs, no mount table", 0x6969, {}, {}, Locks::server, false, QStringLiteral("nfs")},
        {"smb", 0xFE534D42, "smb3", "rw,vers=3.1.1,cache=strict,uid=1000,noforceuid", Locks::server, true,
         QStringLiteral("smb3")},
        {"cifs without byte-range locks", 0xFF534D42, "cifs", "rw,vers=3.0,nobrl,uid=1000", Locks::thisComputer, true,
         QStringLiteral("cifs")},
        {"sshfs", 0x65735546, "fuse.sshfs", "rw,user_id=1000,group_id=1000", Locks::thisComputer, true,
         QStringLiteral("fuse.sshfs")},
        {"a desktop's network folders", 0x65735546, "fuse.gvfsd-fuse", "rw,user_id=1000,group_id=1000",
         Locks::thisComputer, true, QStringLiteral("fuse.gvfsd-fuse")},
        {"a disk through FUSE", 0x65735546, "fuseblk", "rw,user_id=0,group_id=0,allow_other,blksize=4096", Locks::local,
         true, {}},
    };
    for (const Case &c : cases) {
        // The three checks below carry no message of their own; the trace puts the row's name on
        // each failure.
        SCOPED_TRACE(c.name);
        const SharedMount::Mount mount = SharedMount::describe(c.magic, c.type, c.options);
        EXPECT_EQ(mount.locks, c.locks);
        EXPECT_EQ(mount.ownersMapped, c.ownersMapped);
        EXPECT_EQ(mount.fileSystem, c.fileSystem);
    }
}

} // namespace
