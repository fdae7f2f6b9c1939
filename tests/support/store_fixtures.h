#pragma once
// Data folders in states a test needs: locked by another connection,
// impossible to create, and the backups a store has left.
#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "until.h"
#include "world/store.h"

// The world database in `folder` held by another connection's exclusive
// transaction, so that every save fails until release() or the end of scope.
class DatabaseLock {
public:
    explicit DatabaseLock(const QString &folder)
    {
        const QByteArray path = (folder + QStringLiteral("/world.sqlite")).toUtf8();
        EXPECT_EQ(sqlite3_open(path.constData(), &m_db), SQLITE_OK) << path.constData();
        m_held = sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
        EXPECT_TRUE(m_held) << sqlite3_errmsg(m_db);
    }
    ~DatabaseLock() { release(); }
    DatabaseLock(const DatabaseLock &) = delete;
    DatabaseLock &operator=(const DatabaseLock &) = delete;

    bool held() const { return m_held; }

    void release()
    {
        if (m_held)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_held = false;
        sqlite3_close(m_db);
        m_db = nullptr;
    }

private:
    sqlite3 *m_db = nullptr;
    bool m_held = false;
};

// The world row stored in `folder`, read by a connection of its own (empty
// when there is none).
inline QByteArray storedRow(const QString &folder)
{
    sqlite3 *db = nullptr;
    QByteArray out;
    if (sqlite3_open((folder + QStringLiteral("/world.sqlite")).toUtf8().constData(), &db) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT data FROM world WHERE id=1", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            out = QByteArray(static_cast<const char *>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// Ends `store` while another program holds the database and lets go only
// a moment after: a quit while the row is being written.
inline void endWhileHeld(std::unique_ptr<Store> &store, DatabaseLock &lock)
{
    std::atomic<bool> quitting{false};
    std::thread other([&] {
        while (!quitting)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        lock.release();
    });
    quitting = true;
    store.reset();
    other.join();
}

// A data folder under `dir` that cannot be made: its parent is a plain file.
inline QString blockedFolder(const QString &dir)
{
    QFile blocker(dir + QStringLiteral("/file"));
    EXPECT_TRUE(blocker.open(QIODevice::WriteOnly)) << blocker.fileName().toStdString();
    return blocker.fileName() + QStringLiteral("/Teravin-Beta");
}

// The backup files a store keeps in its data folder.
inline QStringList backups(const QString &folder)
{
    return QDir(folder + QStringLiteral("/Backups")).entryList(QDir::Files);
}

// A restore of the copy at `path`, waited for: the store reads and prepares
// it on a worker and ends it on the event loop.
inline void restoreAndWait(Store &store, const QString &path, Here at = {})
{
    store.restoreWorld(path);
    drive::until([&] { return !store.restoring(); }, 30000, "the restore to end", at);
}

// A copy that arrives through a pipe only when the test sends it: a
// restore of it is surely under way until then.
struct PipedCopy {
    QString path;
    explicit PipedCopy(const QString &dir) : path(dir + QStringLiteral("/copia-em-curso.json"))
    {
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    PipedCopy(const PipedCopy &) = delete;
    PipedCopy &operator=(const PipedCopy &) = delete;
    // A test that stopped before sending still lets the reader end (with
    // nothing read), so no store waits for it for ever.
    ~PipedCopy()
    {
        if (sent)
            return;
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    // Blocks until the restore's worker has opened the pipe to read.
    void send(const QByteArray &bytes) const
    {
        sent = true;
        QFile pipe(path);
        ASSERT_TRUE(pipe.open(QIODevice::WriteOnly));
        pipe.write(bytes);
    }
    mutable std::atomic<bool> sent{false};
};
