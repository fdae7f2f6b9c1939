#pragma once
// One running copy of the program per data folder. Two copies on one world
// would each save their own world over the other's, so the first copy holds
// a lock file in the data folder for its whole run and listens on a local
// socket named after that folder; a later copy finds the lock held, asks the
// first to bring its window forward and ends without touching the data.
// A lock left by a copy that died (killed, crashed, a power cut) is taken
// over: the lock file records the process, and the system's own lock on it
// goes with the process.
#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalServer;

class SingleInstance final : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        first,       // this copy holds the data folder and runs
        handedOver,  // the running copy was asked to show its window, and did
        unreachable, // a running copy holds the folder but did not answer
    };

    explicit SingleInstance(const QString &dataFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the folder, or hands over to the copy that holds it, waiting at
    // most `waitMs` for its answer. A folder in which no lock file can be
    // made at all (missing, or not writable) counts as taken: nothing can
    // be saved there either, so two copies cannot undo each other's work.
    Claim claim(int waitMs = 5000);
    // After a first claim: answers later launches from now on. Called once
    // the window exists, so that a launch during start-up waits for it.
    void listen();

    // The lock file, in the data folder.
    static QString lockFileName() { return QStringLiteral(".teravin.lock"); }
    // Where the running copy of `dataFolder` listens.
    static QString socketPath(const QString &dataFolder);
    // What a second launch says when the running copy does not answer.
    static QString unreachableText();

Q_SIGNALS:
    // A later launch asked for the window; the answer goes back once every
    // receiver has run.
    void activationRequested();

private:
    bool tryLock();
    bool askRunningCopy(int waitMs);
    void answer();

    QString m_folder;
    QLockFile m_lock;
    QLocalServer *m_server = nullptr;
    bool m_locked = false;
};
