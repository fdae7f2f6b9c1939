#pragma once
// Data folders in states a test needs: locked by another connection,
// impossible to create, and the backups a store has left.
#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>
#include <sqlite3.h>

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
