#pragma once
// The single source of truth: holds the world, loads, migrates and backs it
// up at start-up, and is the one path through which every change passes.
// A change runs on a copy; the copy is saved before it is published, so the
// shown world and the stored row are always the same. The saving (the
// document's encoding and the row's write) runs on a writer thread of the
// store's own, so the window goes on answering while it runs, whatever the
// world's size.
#include "world/world.h"

#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class Database;

// Reschedules deadline reminders after a commit (when the switch is on).
class ReminderScheduler {
public:
    virtual ~ReminderScheduler() = default;
    // Whether the user has the reminders on: only then are worlds handed over.
    virtual bool switchedOn() const = 0;
    virtual void schedule(const World &world) = 0;
};

class Store final : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString folder;                           // data folder; empty: the product's own
        const Clock *clock = nullptr;             // null: the system clock
        ReminderScheduler *reminders = nullptr;   // null: no rescheduling
    };

    explicit Store(QObject *parent = nullptr);
    explicit Store(const Options &options, QObject *parent = nullptr);
    ~Store() override;

    const World &world() const { return m_world; }
    // Which world is published: another number with every world published
    // (after a commit, a restore), never the same for two worlds of any
    // store of the run. What a view works out from the world and keeps
    // after it is gone is still true while this stays.
    quint64 revision() const { return m_revision; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &message() const { return m_message; }
    bool hasDatabase() const { return bool(m_database); }
    Instant now() const { return m_clock->now(); }
    const Clock &clock() const { return *m_clock; }

    // Success texts come from the views. One given while changes wait for
    // their write is the success of those changes: it shows once they are
    // published, and never if their write fails. (Taking the text away
    // happens at once.)
    void setMessage(const std::optional<QString> &text);
    // Views that fail on their own (a file that cannot be read) report here.
    void setError(const QString &text);
    // The error has been seen (the alert that showed it closed).
    void clearError();
    // A trouble of the data folder found outside the store (it took no
    // lock), told with where the world and its backups are, unless a
    // failure of the store's own already stands: that one says more.
    void warnAboutFolder(const QString &text);

    // Runs `change` here, at once, on a copy of the newest world: the one
    // published with every change still waiting for its write, so changes
    // build on one another in the order they were made. A change that throws
    // is refused at once (false, the error set, nothing else changes).
    // Otherwise (true) the copy is handed to the writer and published
    // (`worldChanged`) once its row is written; changes made meanwhile wait
    // their turn and may be written together. A write that fails drops its
    // change and every change made on top of it: the world and the row stay
    // as they were, and the error says why.
    bool commit(const std::function<void(World &)> &change);
    bool updateWorkspace(const std::function<void(WorkspaceData &)> &change);
    // Opens a space in one commit; `first`, when given, runs in that same
    // commit before the space opens (making the space, say), so the change
    // and the opening are saved together or not at all.
    bool openSpace(const QUuid &spaceID, const std::function<void(World &)> &first = {});
    // Whether changes taken are waiting for their write (not yet published).
    bool saving() const { return m_newest.has_value(); }
    // Runs `then` on this thread once every change taken so far is written
    // and published (true) or was dropped with a write that failed (false);
    // at once, with true, when none is waiting. Never once `receiver` is
    // gone. A sheet that closes on a save waits for it so: until then it
    // shows the save under way, and a failed one leaves it open.
    void whenWritten(const QObject *receiver, std::function<void(bool written)> then);
    void exportWorld(const QString &path);
    // Replaces the whole world with the campus copy at `path`. The file is
    // read, decoded and checked, the current world backed up, the copy made
    // ready and encoded, and the row written on a worker thread, so the
    // window goes on answering; only the publishing happens here,
    // afterwards, as for a commit, and the world replaced is let go of off
    // this thread. Meanwhile restoring() holds, progress() says which step
    // runs and every change is refused (the worker alone uses the
    // database). Any failure leaves the world and the row as they were and
    // sets the error.
    void restoreWorld(const QString &path);
    bool restoring() const { return m_restore != nullptr; }
    // What a restore under way is doing, for the window's status line.
    const std::optional<QString> &progress() const { return m_progress; }

Q_SIGNALS:
    void worldChanged();
    void errorChanged();
    void messageChanged();
    void progressChanged();
    // saving() changed.
    void savingChanged();
    // A restore has ended, restored (after worldChanged) or refused (after
    // errorChanged).
    void restoreFinished();

private:
    struct Writer;
    struct Waiter {
        quint64 change;
        QPointer<const QObject> receiver;
        bool guarded;
        std::function<void(bool)> then;
    };
    void written(quint64 change, World world);
    void writeFailed(const QString &why);
    void settleWaiters(quint64 upTo, bool written);
    void startRestore(const QString &path);
    void startUp();
    QString worldFile() const;
    void archive(const World &world);     // throws
    void saveNow();                       // throws
    void scheduleReminders(const World &world);
    void fail(const QString &text);
    QString unavailable(const QString &text) const;
    struct Restore;
    void setProgress(const std::optional<QString> &text);
    void finishRestore();

    Options m_options;
    QString m_folder;
    const Clock *m_clock;
    World m_world;
    quint64 m_revision;
    std::optional<QString> m_error;
    std::optional<QString> m_message;
    std::unique_ptr<Database> m_database;
    // Why start-up left the store without its database, told again with
    // every change that is refused for it.
    QString m_startFailure;
    // The restore under way, shared with its worker thread.
    std::shared_ptr<Restore> m_restore;
    std::thread m_restorer;
    // Lets go of the world a restore replaced, off the main thread. The
    // screens hold parts of it until they are made again for the restored
    // one; it is kept here until then (`m_replaced`), so that this thread,
    // not a screen going, frees it.
    std::thread m_disposer;
    QList<World> m_replaced;
    void dispose();
    std::optional<QString> m_progress;
    // The newest world taken while it waits for its write, and its number
    // (changes are numbered as they are taken, from 1).
    std::optional<World> m_newest;
    quint64 m_taken = 0;
    QList<Waiter> m_waiters;
    std::optional<QString> m_messageAfterWrite;
    std::unique_ptr<Writer> m_writer;
};
