#pragma once
// One running copy of the program per data folder. Two copies on one world
// would each save their own world over the other's, so the first copy holds
// the data folder itself for its whole run and listens on a local socket
// named after that folder; a later copy finds the folder held, asks the
// first to bring its window forward and ends without touching the data.
//
// The folder is held with the system's lock (flock) on a descriptor of the
// folder: every copy of the user can open it, nobody deletes it, and the
// lock goes with the process that took it however it ends. So there is no
// lock file to make, to judge a leftover or to remove, and no window in
// which two copies each hold a different file. A `.teravin.lock` left by an
// earlier version is neither needed nor touched.
//
// A folder that other computers share (NFS, SMB, FUSE such as sshfs) keeps
// a lock on the folder within this computer's mount alone: two computers
// would each hold it. There the copy holds instead a lock the server can
// arbitrate, an fcntl lock on a file of the folder (`sharedLockName`) that
// is made once, opened for writing and never removed; where even that holds
// only on this computer (FUSE, a mount without locks), the copy runs and
// says so. On a disk of this computer that file is locked too where a copy
// over the network once made it, so that a copy on the server and one on a
// computer that mounts its folder keep each other out.
//
// A second lock, on a file made once and never removed, keeps two copies of
// this user apart on this computer where the data folder takes no lock (a
// file system that refuses it): such a copy runs, says why, and still
// answers later launches. It is named after the folder's device and inode,
// so the folder reached through another mount point is the same folder,
// and it is taken both in the session's runtime folder and in the user's
// own cache folder, so a launch without the session's (from a terminal
// without XDG_RUNTIME_DIR) still meets it. Only a copy that holds a lock
// counts as running: a socket that answers while no one holds either is a
// leftover, and the new copy takes its place.
//
// When the folder is held, the launch asks the holder through the socket.
// The system's table of held locks (/proc/locks) may also name the
// holder's account: a copy of another account cannot be asked for its
// window, so the launch ends at once and names that account. Where the
// table cannot tell (no /proc, another pid namespace, a table this launch
// cannot read, another computer) and no copy answers, the launch says that
// another copy holds the folder; where a copy of this account holds it but
// no socket of it can be reached from here (another session or mount
// namespace), the launch says so rather than that it did not answer. It
// never runs beside the holder. Where this copy can hold neither lock it
// could keep no later copy out: it does not open, unless the data folder
// takes no writing at all.
//
// The socket lives in the session's runtime folder ($XDG_RUNTIME_DIR) when
// it is the user's alone, and otherwise in a folder of the user's own cache
// made for them (0700, its owner checked, and every folder above it up to
// the home folder the user's own, no link, and none that anyone else may
// write in): never under a name in a shared folder such as /tmp, where
// another user could put a lock or a socket first. A socket whose full path
// would not fit a socket address is reached through the folder's
// descriptor, so a long home folder changes nothing.
#include "core/shared_mount.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

#include <sys/types.h>

class QLocalServer;

class SingleInstance final : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        first,        // this copy holds the data folder and runs
        handedOver,   // the running copy was asked to show its window, and did
        unreachable,  // a copy of this account holds the folder but did not answer
        outOfReach,   // a copy of this account holds the folder, and no socket of it can be reached from here
        otherAccount, // a copy of another account holds the folder
        heldElsewhere, // a copy the system does not name holds the folder, and did not answer
        unguarded,    // no lock could be held anywhere: this copy would not keep a second one out
    };
    // Why this copy, though first, could not hold the data folder itself; it
    // runs all the same, as the folder allows.
    // thisComputerOnly: the folder is shared with other computers, and its
    // lock holds on this one alone.
    enum class Trouble { none, readOnly, noLock, thisComputerOnly };

    explicit SingleInstance(const QString &dataFolder, QObject *parent = nullptr);
    // Stops listening and gives back the locks this copy holds.
    ~SingleInstance() override;

    // Takes the folder, or hands over to the copy that holds it, waiting at
    // most `waitMs` for its answer.
    Claim claim(int waitMs = 5000);
    // After a claim that does not run this copy (unreachable, outOfReach,
    // otherAccount, heldElsewhere, unguarded): what the user is told.
    QString refusalText() const;
    // After a first claim: what kept this copy from holding the folder.
    Trouble trouble() const { return m_trouble; }
    // After a first claim: what the user is told about it, without where
    // the data is (the store adds that); empty when the folder is held.
    QString troubleText() const;
    // After a first claim: answers later launches from now on. Called once
    // the window exists, so that a launch during start-up waits for it.
    // False when it cannot (listeningText says so); true also where there
    // is no runtime folder to listen in.
    bool listen();

    // The folder of the user's own where copies listen and keep their
    // second lock, made when missing; empty when there can be none.
    static QString runtimeFolder();
    // Where the running copy of `dataFolder` listens; empty without a
    // runtime folder.
    static QString socketPath(const QString &dataFolder);
    // The file of a shared data folder whose lock keeps the other
    // computers' copies out; never removed.
    static QString sharedLockName();
    // What a second launch says when the running copy of this account does
    // not answer.
    static QString unreachableText();
    // What a second launch says when a copy of this account holds the
    // folder and no socket of it can be reached from here.
    static QString outOfReachText();
    // What a second launch says when a copy of `account` holds the folder.
    static QString otherAccountText(const QString &account);
    // What a second launch says when a copy holds the folder that neither
    // answers nor is named by the system; on a folder shared with other
    // computers (`shared`), one of those may hold it.
    static QString heldElsewhereText(bool shared = false);
    // What the running copy says when it cannot listen for later launches.
    static QString listeningText();

Q_SIGNALS:
    // A later launch asked for the window; the answer goes back once every
    // receiver has run.
    void activationRequested();

private:
    // A lock on an open descriptor: held by this copy, held by another
    // process, or impossible here (`error` says why).
    enum class Take { held, busy, impossible };
    struct Lock {
        int fd = -1;
        int error = 0;
    };
    // Takes the system's flock on `fd`, or, when `server`, an fcntl lock a
    // network file system's server gives; `fd` is closed unless held.
    static Take lock(int fd, Lock &into, bool server);
    Take lockFolder();
    // The fcntl lock on the shared lock file, made when `make`.
    Take lockFile(bool make);
    Take lockRuntime();
    // The account whose process holds the folder, by the system's table of
    // held locks; none where the table does not tell.
    std::optional<uid_t> folderHolder() const;
    QString unguardedText() const;
    // Where this copy listens, or asks the running one; empty without a
    // runtime folder.
    QString ownSocketPath() const;
    // `path` (in the runtime folder) as a socket address can hold it.
    QString reachable(const QString &path) const;
    // Where the second lock is taken: the session's runtime folder and the
    // user's own cache folder, those that can hold it.
    QStringList secondLockPaths() const;
    void releaseAll();
    // No other copy holds a lock: this copy runs, unless it holds neither.
    Claim runFirst();
    bool askRunningCopy(int waitMs);
    void answer();

    QString m_folder;
    QString m_key;         // the folder's device and inode, as the runtime files' names carry them
    QString m_runtimeBase; // empty: no runtime folder, so no socket
    int m_runtimeFd = -1;  // the runtime folder, to reach a socket whose path is too long
    SharedMount::Mount m_mount;
    Lock m_folderLock;
    Lock m_fileLock;
    QList<Lock> m_runtimeLocks;
    bool m_fileBusy = false; // the lock found held was the shared lock file's
    bool m_reached = false;  // a socket of the holder took this launch's call
    QLocalServer *m_server = nullptr;
    bool m_first = false;
    Trouble m_trouble = Trouble::none;
    QString m_refusal;
};
