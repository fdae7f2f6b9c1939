#pragma once
// One running copy of the program per data folder. Two copies on one world
// would each save their own world over the other's, so the first copy holds
// a lock file in the data folder for its whole run and listens on a local
// socket named after that folder; a later copy finds the lock held, asks the
// first to bring its window forward and ends without touching the data.
//
// A lock is held with the system's own lock on the file (which goes with
// the process that took it, however it ends), so a file left by a copy that
// died, an empty or damaged one, or one copied from another computer, locks
// no one out; nor does one the user cannot open (its rights shut its owner
// out, or another account left it) or a link, which are replaced where the
// folder allows. A folder in the lock's place is never entered or removed:
// the user is told which to remove. A second lock of the same kind beside
// the socket keeps two copies apart on this computer even where the data
// folder takes no file at all (read-only, or a full disk): such a copy
// runs, says why, and still answers later launches. Only a copy that holds
// that second lock counts as running: a socket that answers while no one
// holds it is a leftover, and the new copy takes its place.
//
// A lock file the user cannot open (another account's, 0600) is a leftover
// only while no process holds it: the system's table of held locks
// (/proc/locks) names the file by device and inode, which need no right to
// read it. One held by a copy of another account refuses the launch and
// names that account; that copy cannot be asked for its window. Where this
// copy can hold neither lock, it could keep no later copy out, nor would a
// later one know of it: it does not open, and says which file to remove,
// unless the data folder takes no writing at all.
//
// The socket and the second lock live in the session's runtime folder
// ($XDG_RUNTIME_DIR) when it is the user's alone, and otherwise in a folder
// of the user's own cache made for them (0700, its owner checked, and every
// folder above it up to the home folder the user's own, no link, and none
// that anyone else may write in): never under a name in a shared folder
// such as /tmp, where another user could put a lock or a socket first. A
// socket whose full path would not fit a socket address is reached through
// the folder's descriptor, so a long home folder changes nothing.
#include <QObject>
#include <QString>
#include <optional>

#include <sys/types.h>

class QLocalServer;

class SingleInstance final : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        first,       // this copy holds the data folder and runs
        handedOver,  // the running copy was asked to show its window, and did
        unreachable, // a running copy holds the folder but did not answer
        otherAccount, // a copy of another account holds the folder
        unguarded,    // no lock could be held anywhere: this copy would not keep a second one out
    };
    // Why this copy, though first, could not make or write its lock in the
    // data folder; it runs all the same, as the folder allows. `blocked`:
    // something the program may not remove (a folder) stands where the lock
    // goes.
    enum class Trouble { none, readOnly, full, blocked, other };

    explicit SingleInstance(const QString &dataFolder, QObject *parent = nullptr);
    // Stops listening and removes the lock files this copy holds.
    ~SingleInstance() override;

    // Takes the folder, or hands over to the copy that holds it, waiting at
    // most `waitMs` for its answer. A lock no running copy holds is stale
    // and taken over.
    Claim claim(int waitMs = 5000);
    // After a claim that does not run this copy (unreachable, otherAccount,
    // unguarded): what the user is told.
    QString refusalText() const;
    // After a first claim: what kept the lock out of the data folder.
    Trouble trouble() const { return m_trouble; }
    // After a first claim: what the user is told about it, without where
    // the data is (the store adds that); empty when the lock was taken.
    QString troubleText() const;
    // After a first claim: answers later launches from now on. Called once
    // the window exists, so that a launch during start-up waits for it.
    // False when it cannot (listeningText says so); true also where there
    // is no runtime folder to listen in.
    bool listen();

    // The lock file, in the data folder.
    static QString lockFileName() { return QStringLiteral(".teravin.lock"); }
    // The folder of the user's own where copies listen and keep their
    // second lock, made when missing; empty when there can be none.
    static QString runtimeFolder();
    // Where the running copy of `dataFolder` listens; empty without a
    // runtime folder.
    static QString socketPath(const QString &dataFolder);
    // What a second launch says when the running copy does not answer.
    static QString unreachableText();
    // What a second launch says when a copy of `account` holds the folder.
    static QString otherAccountText(const QString &account);
    // What the running copy says when it cannot listen for later launches.
    static QString listeningText();

Q_SIGNALS:
    // A later launch asked for the window; the answer goes back once every
    // receiver has run.
    void activationRequested();

private:
    // A lock file held with the system's lock on it.
    struct HeldFile {
        int fd = -1;
        bool created = false;  // made by this copy (else taken over)
        bool writable = false; // opened for writing
        int error = 0;         // why it could not be opened or written
        // The file found at the path when it was busy or could not be
        // opened (its device and inode, its owner), for the table of
        // held locks.
        bool seen = false;
        dev_t device = 0;
        ino_t inode = 0;
        uid_t owner = 0;
    };
    // `unopened`: something this user cannot open as a lock file (its
    // rights, a link, a folder) stands at the path.
    enum class Take { held, busy, impossible, unopened };
    // Tries to lock a file that keeps being removed or replaced under us
    // (its holders come and go) before the lock counts as held by someone
    // else.
    static constexpr int takeTries = 8;
    static Take take(const QString &path, HeldFile &file);
    // The lock file opened at `fd` (made by this copy: `created`), locked
    // when no one else holds it; nothing when it is no longer the file at
    // `name` and must be looked at again.
    static std::optional<Take> lockOpened(int fd, const QByteArray &name, HeldFile &file, bool created);
    static void seen(HeldFile &file, const struct stat &st);
    static bool removeLeftover(const QString &path, int &error);
    static void stamp(HeldFile &file);
    static void release(const QString &path, HeldFile &file, bool remove);
    QString folderLockPath() const;
    QString unguardedText() const;
    // Where this copy listens, or asks the running one; empty without a
    // runtime folder.
    QString ownSocketPath() const;
    // `path` (in the runtime folder) as a socket address can hold it.
    QString reachable(const QString &path) const;
    QString runtimeLockPath() const;
    void releaseAll(bool claimed);
    // A copy of another account holds the folder's lock, by the system's
    // table: the launch is refused and says whose it is. `folder` becomes
    // busy whenever anyone holds it.
    bool heldByOtherAccount(Take &folder);
    // No copy holds a lock: this copy runs, unless it holds neither.
    Claim runFirst(bool blocked);
    bool askRunningCopy(int waitMs);
    void answer();

    QString m_folder;
    QString m_runtimeBase; // empty: no runtime folder, so no socket and no second lock
    int m_runtimeFd = -1;  // the runtime folder, to reach a socket whose path is too long
    HeldFile m_folderLock;
    HeldFile m_runtimeLock;
    QLocalServer *m_server = nullptr;
    bool m_first = false;
    Trouble m_trouble = Trouble::none;
    QString m_refusal;
};
