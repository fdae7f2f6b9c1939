#pragma once
// The world document kept as the one row of one SQLite table. A thin
// wrapper around one connection: it makes the file and the table, reads the
// row and replaces it whole; it knows nothing of migrations or backups.
#include "world/world_codec.h"

#include <QByteArray>
#include <QString>
#include <functional>

struct sqlite3;

class Database {
public:
    // Opens (creating when missing) the database file and its table. An
    // empty path means "world.sqlite" in the product's data folder, which is
    // then created with all missing parents; the same holds when the path
    // given lies directly in that folder. Any other folder must exist. The
    // data folder is made owner-only (0700) and a new file 0600, since they
    // hold clients, finance and mail settings; an existing file only loses
    // its group's and others' rights, so one the user made read-only is
    // opened read-only. A lock another program holds is waited for a few
    // seconds before a read or a save gives up.
    // Every SQLite failure throws WorkspaceError with a Portuguese text of
    // what happened, where the file and its backups are, and what SQLite
    // reported as the detail at the end (detailText).
    explicit Database(const QString &path = QString());
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // The stored world, or World() when no row is stored. Throws
    // WorkspaceError for SQLite failures and for an empty row, and
    // json::DecodeError when the row is not a world document. When a save
    // follows at once (`saveFollows`), that save writes into the memory the
    // row was read into instead of memory of its own.
    World load(bool saveFollows = false);
    // True once load() has found the stored row.
    bool hasSavedWorld() const { return m_hasSavedWorld; }

    // Replaces the row with the compact document of `world`. A failed save
    // leaves the previous row in place. Throws WorkspaceError.
    void save(const World &world);
    // The same write of an already encoded document.
    void saveBytes(const QByteArray &json);
    // The same, of a document encoded elsewhere that replaces the world
    // whole: the next save starts afresh and writes into its memory.
    // With `wanted`, the row is written inside a transaction that is kept
    // only if `wanted()` still holds once it is written; otherwise it is
    // rolled back, the row stays as it was, and false is returned. A worker
    // thread may call this while no other thread uses the connection.
    bool saveReplacement(QByteArray json, const std::function<bool()> &wanted = {});
    // Lets go of what a save keeps for the next: its text, as large as the
    // document, for when no save follows soon, so that a world at rest
    // costs its records alone. What the encoder knew of that text stays,
    // read from the row by the next save, which costs about as much as
    // copying it, far less than writing it all anew.
    void rest();
    // Stops a write under way on another thread (which then fails, its row
    // left as it was); safe from any thread, and nothing when none runs.
    void interrupt();
    // The document last written by this connection, as it was written (the
    // compact encoding of the world saved then), or empty before the first,
    // after a write that failed and after rest().
    const QByteArray &lastSaved() const { return m_lastSaved; }

    const QString &path() const { return m_path; }
    // Where the world and its backups are, as told with every failure.
    QString whereText() const { return whereText(m_path); }
    static QString whereText(const QString &path);
    // What SQLite reports by a result code (extended or primary), in
    // Portuguese with the code's number: "a base de dados ou o disco estão
    // cheios (código SQLite 13)."
    static QString detailText(int code);

    // Hands the memory freed after reading a whole document back to the
    // system (glibc keeps the pages of a parser's many small blocks).
    static void returnFreedMemory();

private:
    bool write(const QByteArray &json, const std::function<bool()> &wanted);
    // The stored row's size in bytes, without reading it (-1: no row).
    qsizetype storedBytes() const;
    // SQLite's count of changes made by other connections (-1 when unknown).
    qint64 dataVersion() const;
    QString failureText() const;
    [[noreturn]] void fail() const;

    QString m_path;
    WorldCodec::Encoder m_encoder;
    QByteArray m_lastSaved;
    sqlite3 *m_db = nullptr;
    bool m_hasSavedWorld = false;
    // Whether the row holds the encoder's last text, as save() wrote it, of
    // this size, with SQLite's count of other connections' changes then.
    bool m_rowIsEncoded = false;
    qsizetype m_rowBytes = 0;
    qint64 m_dataVersion = -1;
};
