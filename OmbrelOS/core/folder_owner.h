#pragma once
// Whose the data folder is. A copy run as another account (root, through
// sudo) would leave files there that the folder's own account cannot open
// or replace: its backups, its checkpoint, a folder it made.
#include <QString>

#include <sys/types.h>

namespace FolderOwner {

// The account's name, or its number where it has none.
QString accountName(uid_t uid);

// Empty when this process may write the data folder `folder`: the folder is
// its effective user's, or, not made yet, the folder it would be made in is
// the user's own or the system's. Otherwise what the user is told, naming
// the account the folder is. Where the owners shown are a mount's own
// mapping (FUSE, SMB), or a network server's that may map them (NFS, to
// anyone but root), they are not held against the user.
QString refusal(const QString &folder);

} // namespace FolderOwner
