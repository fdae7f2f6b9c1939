#include "world/store.h"
#include "records/refresh.h"

#include "world/campus.h"
#include "world/database.h"
#include "core/folder_owner.h"
#include "core/give_way.h"
#include "core/json.h"
#include "core/product.h"
#include "core/system_reason.h"
#include "core/whole_file.h"

#include <QFile>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <utility>

namespace {
// Shared by every store of the run, so that no two worlds share a number.
quint64 nextRevision()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

// How long after a restore the replaced world is let go of (see dispose).
constexpr int kDisposeAfterMSecs = 1000;

// How long after its last save the writer keeps the memory of its texts for
// the next (see Writer): changes come in bursts, and a world at rest costs
// its records alone.
constexpr std::chrono::seconds kKeepTextsFor{20};

// The text of any failure the store shows.
QString failureText(const std::exception &e)
{
    if (const auto *w = dynamic_cast<const WorkspaceError *>(&e))
        return w->message();
    if (const auto *d = dynamic_cast<const json::DecodeError *>(&e))
        return d->message();
    return QString::fromUtf8(e.what());
}

QString checkpointText() { return QStringLiteral("Teravin 0.4: original data archived before first save."); }

// A backup of a world, as its compact `text`, in the data folder's backups
// under a new name. Touches nothing of a store: a restore's worker makes one
// too.
void archiveTextTo(const QString &folder, const QByteArray &text)
{
    const QString dir = folder + QStringLiteral("/Backups");
    if (!Product::makeOwnerFolder(dir))
        throw WorkspaceError(QStringLiteral("Não foi possível criar a pasta de cópias de segurança."));
    WholeFile::write(dir + QStringLiteral("/world-") + uuidText(newId()) + QStringLiteral(".json"), text);
}

void archiveTo(const QString &folder, const World &world) { archiveTextTo(folder, WorldCodec::encode(world)); }
} // namespace

// What a restore's worker hands back; `cancelled` is set by the store when
// it goes before the worker is done.
struct Store::Restore {
    std::atomic<bool> cancelled{false};
    World restored;
    std::optional<QString> failure;
};

// The thread that encodes and writes the worlds the store takes, in the
// order taken. Only the newest world waiting is written: it holds every
// change taken before it. Each outcome goes back to the store's thread in
// that order: published there when written, and when a write fails,
// everything taken since is dropped, for it was built on the failed change.
// After a save the database keeps its text and the memory the next is
// written into, as large as the world each: a save that follows soon
// copies what it did not change from memory into memory already in use.
// They go once no save has come for a while, or when the store asks (a
// restore is to use the database).
struct Store::Writer {
    std::mutex mutex;
    std::condition_variable wake;
    std::optional<World> next; // the newest world to write
    quint64 nextChange = 0;    // the number of its last change
    bool halted = false;       // a write failed and the store has not yet heard
    bool ending = false;       // the store goes once what waits is written
    bool restWanted = false;   // another thread waits for the database (letGo)
    bool rested = false;
    std::condition_variable restedChanged;
    std::thread thread;

    // From another thread, with nothing left to write: returns once the
    // writer keeps nothing in the database, which is then the caller's to
    // use until the store takes changes again.
    void letGo()
    {
        std::unique_lock lock(mutex);
        restWanted = true;
        rested = false;
        wake.notify_one();
        restedChanged.wait(lock, [this] { return rested; });
    }

    void run(Database &database, Store *store)
    {
        std::unique_lock lock(mutex);
        bool keeping = false; // the database keeps what the last save left
        const auto ready = [this] { return ending || restWanted || (next && !halted); };
        for (;;) {
            if (keeping && !wake.wait_for(lock, kKeepTextsFor, ready)) {
                // No save came for a while.
                lock.unlock();
                database.rest();
                lock.lock();
                keeping = false;
                continue;
            }
            wake.wait(lock, ready);
            if (restWanted && !(next && !halted)) {
                restWanted = false;
                if (keeping) {
                    lock.unlock();
                    database.rest();
                    lock.lock();
                    keeping = false;
                }
                rested = true;
                restedChanged.notify_all();
                continue;
            }
            if (!next || halted)
                return; // ending, with nothing (more) to write
            World world = std::move(*next);
            next.reset();
            const quint64 change = nextChange;
            lock.unlock();
            std::optional<QString> failure;
            try {
                database.save(world);
            } catch (const std::exception &e) {
                failure = failureText(e);
            }
            lock.lock();
            keeping = true;
            if (failure) {
                halted = true;
                next.reset();
                QMetaObject::invokeMethod(store, [store, why = *failure] { store->writeFailed(why); }, Qt::QueuedConnection);
                continue;
            }
            QMetaObject::invokeMethod(store, [store, change, world = std::move(world)]() mutable {
                store->written(change, std::move(world));
            }, Qt::QueuedConnection);
        }
    }
};

Store::Store(QObject *parent) : Store(Options{}, parent) {}

Store::Store(const Options &options, QObject *parent)
    : QObject(parent), m_options(options),
      m_folder(options.folder.isEmpty() ? Product::baseDir() : options.folder),
      m_clock(options.clock ? options.clock : &Clock::system()), m_revision(nextRevision())
{
    startUp();
}

Store::~Store()
{
    // A restore under way is given up: its worker ends at its next step, a
    // write of the row under way stops and is taken back, and the worker is
    // waited for, so nothing it writes outlives the store half-done and the
    // row stays as it was (unless its write was already kept: the row then
    // holds the restored world whole).
    if (m_restore) {
        m_restore->cancelled = true;
        if (m_database)
            m_database->interrupt();
    }
    if (m_restorer.joinable())
        m_restorer.join();
    // Changes taken are written before the store goes (quitting, an ending
    // signal): the writer ends once nothing waits.
    if (m_writer) {
        {
            const std::lock_guard lock(m_writer->mutex);
            m_writer->ending = true;
        }
        m_writer->wake.notify_one();
        m_writer->thread.join();
    }
    if (m_disposer.joinable())
        m_disposer.join();
}

void Store::fail(const QString &text)
{
    m_error = text;
    Q_EMIT errorChanged();
}

void Store::setMessage(const std::optional<QString> &text)
{
    if (text && saving()) {
        m_messageAfterWrite = text;
        return;
    }
    m_messageAfterWrite.reset();
    m_message = text;
    Q_EMIT messageChanged();
}

void Store::setError(const QString &text) { fail(text); }

QString Store::unavailable(const QString &text) const
{
    if (m_startFailure.isEmpty())
        return text;
    return text + QStringLiteral("\nMotivo: ") + m_startFailure;
}

QString Store::worldFile() const { return m_folder + QStringLiteral("/world.sqlite"); }

void Store::warnAboutFolder(const QString &text)
{
    if (!m_error && !text.isEmpty())
        fail(text + QLatin1Char('\n') + Database::whereText(worldFile()));
}

void Store::clearError()
{
    if (!m_error)
        return;
    m_error.reset();
    Q_EMIT errorChanged();
}

void Store::saveNow() { m_database->save(m_world); }

void Store::startUp()
{
    std::unique_ptr<Database> db;
    World loaded;
    // Another account's folder is never written, not even a backup.
    m_startFailure = FolderOwner::refusal(m_folder);
    if (!m_startFailure.isEmpty()) {
        m_error = m_startFailure;
        return;
    }
    Product::makeOwnerFolder(m_folder); // a failure is the database's to report
    try {
        db = std::make_unique<Database>(worldFile());
    } catch (const std::exception &e) {
        m_startFailure = failureText(e);
        m_error = m_startFailure;
        return;
    }
    try {
        // Start-up always ends with a save.
        loaded = db->load(true);
    } catch (const json::DecodeError &e) {
        // A row that cannot be read is never overwritten: no database for
        // this run, so nothing can be saved over it.
        m_startFailure = QStringLiteral("O mundo guardado não pode ser lido. ") + e.message() + QLatin1Char('\n') + db->whereText();
        m_error = m_startFailure;
        return;
    } catch (const std::exception &e) {
        m_startFailure = failureText(e);
        m_error = m_startFailure;
        return;
    }
    m_world = std::move(loaded);
    m_database = std::move(db);
    const bool saved = m_database->hasSavedWorld();

    try {
        const QString checkpoint = m_folder + QStringLiteral("/teravin-rename-checkpoint");
        if (saved && !QFile::exists(checkpoint)) {
            archive(m_world);
            WholeFile::write(checkpoint, checkpointText().toUtf8());
        }
        if (!saved) {
            m_world = ProductSeed::world();
            saveNow();
        } else if (!m_world.spaces || !m_world.scopeVersion) {
            archive(m_world);
            Campus::install(m_world);
            Campus::scope(m_world);
            saveNow();
        }
        if (!m_world.productVersion) {
            archive(m_world);
            m_world.productVersion = 1;
            saveNow();
        }
        for (Bot &b : m_world.bots)
            if (b.name == QStringLiteral("Assistente executivo") && !b.localFunction)
                b.localFunction = LocalFunction::briefing;
        Workflows::refreshWorkflows(m_world, m_clock->now(), true);
        Campus::capture(m_world);
        saveNow();
    } catch (const std::exception &e) {
        m_error = failureText(e);
    }
    // The start's saves are over: the world alone stays in memory.
    m_database->rest();
    // Once per start: reminders due while the program was closed, or of
    // records changed elsewhere, are brought in line with the loaded world.
    scheduleReminders(m_world);
    m_writer = std::make_unique<Writer>();
    m_writer->thread = std::thread([writer = m_writer.get(), database = m_database.get(), this] {
        // Known by name to whoever looks at the program's threads.
        pthread_setname_np(pthread_self(), "world writer");
        writer->run(*database, this);
    });
}

void Store::archive(const World &world) { archiveTo(m_folder, world); }

bool Store::commit(const std::function<void(World &)> &change)
{
    // A change made now would be lost when the restored world replaces
    // this one, and it would not be in the backup made of it either.
    if (m_restore) {
        fail(QStringLiteral("A cópia do campus está a ser reposta: tenta de novo quando a reposição terminar."));
        return false;
    }
    if (!m_database) {
        fail(unavailable(QStringLiteral("A base de dados não está disponível. Reinicia a aplicação depois de resolver o erro.")));
        return false;
    }
    World next = m_newest ? *m_newest : m_world;
    try {
        change(next);
        Campus::capture(next);
    } catch (const std::exception &e) {
        fail(failureText(e));
        return false;
    }
    const bool wasSaving = saving();
    m_newest = next;
    {
        const std::lock_guard lock(m_writer->mutex);
        m_writer->next = std::move(next);
        m_writer->nextChange = ++m_taken;
    }
    m_writer->wake.notify_one();
    if (!wasSaving)
        Q_EMIT savingChanged();
    return true;
}

void Store::written(quint64 change, World world)
{
    m_world = std::move(world);
    m_revision = nextRevision();
    const bool caughtUp = change == m_taken;
    if (caughtUp)
        m_newest.reset();
    Q_EMIT worldChanged();
    scheduleReminders(m_world);
    if (caughtUp) {
        Q_EMIT savingChanged();
        if (m_messageAfterWrite)
            setMessage(std::exchange(m_messageAfterWrite, std::nullopt));
    }
    settleWaiters(change, true);
}

void Store::writeFailed(const QString &why)
{
    // Whatever waits was built on the change that failed.
    {
        const std::lock_guard lock(m_writer->mutex);
        m_writer->next.reset();
        m_writer->halted = false;
    }
    m_newest.reset();
    m_messageAfterWrite.reset();
    fail(why);
    Q_EMIT savingChanged();
    settleWaiters(m_taken, false);
}

void Store::whenWritten(const QObject *receiver, std::function<void(bool)> then)
{
    if (!saving()) {
        then(true);
        return;
    }
    m_waiters.append(Waiter{m_taken, receiver, receiver != nullptr, std::move(then)});
}

void Store::settleWaiters(quint64 upTo, bool written)
{
    // Taken out before any runs: one may commit or wait again.
    QList<Waiter> due;
    for (auto it = m_waiters.begin(); it != m_waiters.end();) {
        if (it->change <= upTo) {
            due.append(std::move(*it));
            it = m_waiters.erase(it);
        } else {
            ++it;
        }
    }
    for (const Waiter &w : due)
        if (!w.guarded || w.receiver)
            w.then(written);
}

void Store::scheduleReminders(const World &world)
{
    if (!m_options.reminders || !m_options.reminders->switchedOn())
        return;
    ReminderScheduler *scheduler = m_options.reminders;
    // after the commit has published; the task gets its own copy
    QTimer::singleShot(0, this, [scheduler, world] { scheduler->schedule(world); });
}

bool Store::updateWorkspace(const std::function<void(WorkspaceData &)> &change)
{
    return commit([&](World &w) {
        WorkspaceData data = w.workspace();
        change(data);
        w.work = std::move(data);
    });
}

bool Store::openSpace(const QUuid &spaceID, const std::function<void(World &)> &first)
{
    setMessage(std::nullopt);
    const Instant at = m_clock->now();
    return commit([&](World &w) {
        if (first)
            first(w);
        Workflows::refreshWorkflows(w, at, false);
        Campus::activate(spaceID, w);
    });
}

void Store::exportWorld(const QString &path)
{
    if (!m_database) {
        // The stored world was never loaded: an export of the empty world
        // could replace the user's only good copy.
        fail(QStringLiteral("O mundo guardado não pôde ser lido; a exportação foi recusada para não substituir uma cópia boa."));
        return;
    }
    try {
        const QByteArray text = WorldCodec::encode(m_world, true);
        // A copy that restore would refuse is no copy.
        if (text.size() > WorldCodec::maxBytes)
            throw WorkspaceError(QStringLiteral("O mundo é demasiado grande para ser exportado."));
        WholeFile::write(path, text);
    } catch (const std::exception &e) {
        fail(failureText(e));
    }
}

namespace {
QString readingText() { return QStringLiteral("A repor a cópia do campus: a ler o ficheiro…"); }
QString checkingText() { return QStringLiteral("A repor a cópia do campus: a verificar a cópia…"); }
QString backingUpText() { return QStringLiteral("A repor a cópia do campus: a guardar uma cópia de segurança do mundo atual…"); }
QString preparingText() { return QStringLiteral("A repor a cópia do campus: a preparar o mundo reposto…"); }
QString savingText() { return QStringLiteral("A repor a cópia do campus: a gravar…"); }

// The whole text of the copy at `path`, with the room the parser reads past
// the end, so it is not copied again to be read.
QByteArray readCopy(const QString &path)
{
    QFile file(path);
    const auto unreadable = [&] {
        const int why = errno;
        return WorkspaceError(
            QStringLiteral("Não foi possível ler o ficheiro «%1»: %2").arg(path, SystemReason::of(file, why)));
    };
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        throw unreadable();
    // Nothing larger was ever written by the store: not read at all. A
    // file that reports no size (a pipe, a device) is read only that far.
    const QString tooLarge = QStringLiteral("O ficheiro «%1» é maior do que qualquer cópia do mundo e não foi lido.").arg(path);
    if (file.size() > WorldCodec::maxBytes)
        throw WorkspaceError(tooLarge);
    QByteArray bytes;
    if (!file.isSequential()) {
        bytes = json::textBuffer(file.size());
        errno = 0;
        const qint64 read = file.read(bytes.data(), bytes.size());
        if (read < 0)
            throw unreadable();
        bytes.resize(read);
        return bytes;
    }
    for (;;) {
        const QByteArray part = file.read(1 << 20);
        if (part.isEmpty())
            break;
        bytes += part;
        if (bytes.size() > WorldCodec::maxBytes)
            throw WorkspaceError(tooLarge);
    }
    return bytes;
}
} // namespace

void Store::setProgress(const std::optional<QString> &text)
{
    if (m_progress == text)
        return;
    m_progress = text;
    Q_EMIT progressChanged();
}

void Store::restoreWorld(const QString &path)
{
    if (m_restore) {
        fail(QStringLiteral("Já está a ser reposta uma cópia do campus: aguarda que termine."));
        return;
    }
    // From now on changes are refused; those already taken are written
    // first, so that the backup is of the row they leave.
    m_restore = std::make_shared<Restore>();
    setProgress(readingText());
    whenWritten(this, [this, path](bool) { startRestore(path); });
}

void Store::startRestore(const QString &path)
{
    const std::shared_ptr<Restore> job = m_restore;
    // What the worker needs, taken here: it never touches the store but for
    // its database and its writer (below). The backup is the row as last
    // saved, the current world's compact text, when the database still
    // holds it: no need to encode it again.
    World current = m_world;
    Writer *writer = m_writer.get();
    const std::optional<QString> noDatabase =
        m_database ? std::nullopt
                   : std::optional<QString>(unavailable(QStringLiteral("Não foi possível gravar o mundo: a base de dados não está disponível.")));
    // The worker writes the row: until it ends no change is taken, so no
    // other thread uses the connection meanwhile (SQLite's connections may
    // move between threads used one at a time).
    Database *database = m_database.get();
    const QString folder = m_folder;
    const Instant now = m_clock->now();
    // The store waits for the worker before it goes, so the worker may post
    // to it; a post that arrives after it is gone is dropped.
    Store *self = this;
    const auto tell = [self, job](QString text) {
        QMetaObject::invokeMethod(self, [self, job, text] {
            if (self->m_restore == job)
                self->setProgress(text);
        }, Qt::QueuedConnection);
    };
    m_restorer = std::thread([job, path, current, writer, noDatabase, database, folder, now, tell, self]() mutable {
        QByteArray saved;
        pthread_setname_np(pthread_self(), "world restorer");
        // Reading, checking and writing a whole copy keeps a processor busy
        // for a while: where the window shares it, the window goes first.
        giveWayToTheWindow(19);
        try {
            QByteArray bytes = readCopy(path);
            const qsizetype size = bytes.size();
            if (job->cancelled)
                return;
            tell(checkingText());
            World restored = WorldCodec::decodeInPlace(bytes);
            bytes = QByteArray();
            Campus::validate(restored);
            // Checked before the backup, which would otherwise archive the
            // empty world of a run that never loaded one.
            if (noDatabase)
                throw WorkspaceError(*noDatabase);
            if (job->cancelled)
                return;
            // The writer, idle, lets go of what it keeps in the database;
            // the row's text is then read only if the database still has it.
            if (writer)
                writer->letGo();
            saved = database->lastSaved();
            tell(backingUpText());
            if (saved.isEmpty())
                archiveTo(folder, current);
            else
                archiveTextTo(folder, saved);
            if (job->cancelled)
                return;
            tell(preparingText());
            if (!restored.spaces)
                Campus::install(restored);
            Campus::scope(restored);
            Workflows::refreshWorkflows(restored, now, true);
            Campus::capture(restored);
            // About as long as the copy (which may be indented, so longer).
            QByteArray text = WorldCodec::encode(restored, false, size);
            if (job->cancelled)
                return;
            tell(savingText());
            // Kept only if the store is not going by the time it is written:
            // quitting meanwhile leaves the row as it was.
            if (!database->saveReplacement(std::move(text), [job] { return !job->cancelled; }))
                return;
            database->rest();
            job->restored = std::move(restored);
        } catch (const std::exception &e) {
            job->failure = failureText(e);
        }
        // What the worker still holds goes before the store is told: the
        // store waits for the worker to end, and freeing the replaced row's
        // text, as large as the world, would hold the window meanwhile.
        current = World();
        saved = QByteArray();
        QMetaObject::invokeMethod(self, [self] { self->finishRestore(); }, Qt::QueuedConnection);
    });
}

void Store::dispose()
{
    if (m_replaced.isEmpty())
        return;
    if (m_disposer.joinable())
        m_disposer.join();
    m_disposer = std::thread([replaced = std::exchange(m_replaced, {})]() mutable { replaced.clear(); });
}

void Store::finishRestore()
{
    if (m_restorer.joinable())
        m_restorer.join();
    const std::shared_ptr<Restore> job = std::move(m_restore);
    if (!job)
        return;
    if (job->failure) {
        fail(*job->failure);
        setProgress(std::nullopt);
        Q_EMIT restoreFinished();
        return;
    }
    setProgress(std::nullopt);
    // The row holds the restored world: it is shown. The world replaced,
    // as large, is freed on a thread of its own; freeing its many blocks
    // here would hold the window as long as reading them did. (Its memory
    // is not handed back to the system: after a session that has made and
    // dropped many screens, giving back a fragmented heap takes longer than
    // the restore.)
    m_replaced.append(std::exchange(m_world, std::move(job->restored)));
    m_revision = nextRevision();
    // The screens take the restored world on the next turns and let go of
    // the replaced one as they go: a while after, the store holds its last
    // share.
    QTimer::singleShot(kDisposeAfterMSecs, this, &Store::dispose);
    Q_EMIT worldChanged();
    // Reminders of records that no longer exist must go.
    scheduleReminders(m_world);
    Q_EMIT restoreFinished();
}
