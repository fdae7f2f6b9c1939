#pragma once
// Who holds a lock on a file, by the system's table of held locks, and
// whose account that is: what a launch tells the user when the data folder
// is held by a copy it cannot ask for its window.
#include <optional>
#include <sys/types.h>

namespace HeldLocks {

// Whether a process holds a lock on the file `device`/`inode`, by the
// system's table of held locks (flock and fcntl locks alike, waiters
// aside), which names files without opening them; and whose process that
// is, where it can be seen (its folder in /proc is its owner's). Nothing
// where the table cannot be read or does not show the holder (another pid
// namespace); where the table's device differs from stat's (btrfs,
// overlay), by the inode alone when only one device has it.
struct Holding {
    bool held = false;
    std::optional<uid_t> account;
};
Holding holderOf(dev_t device, ino_t inode);

} // namespace HeldLocks
