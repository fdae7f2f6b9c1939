#pragma once
// What the calendar folders' files held when last read, so that an
// unchanged file is never read again, and the zones all of them name.
#include "core/calendar_event.h"
#include "platform/calendar_zones.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>

// The files of the calendar folders, each read once and again only when it
// changes on disk (its size, times or inode differ, or it changed too
// recently for them to tell and its content differs). Safe on any thread.
class CalendarFileCache {
public:
    struct Stamp {
        quint64 dev = 0, ino = 0;
        qint64 size = 0, mtime = 0, ctime = 0;
        bool operator==(const Stamp &) const = default;
    };

    // A file as it stands: its events when it is unchanged since it was
    // read, else its text to be read.
    struct Look {
        // False when missing, not a regular file, larger than
        // CalendarFiles::maxBytes or unreadable: no events.
        bool present = false;
        std::shared_ptr<const CalendarDocument> document; // known
        QByteArray text;                                  // else, to read
        // Why its events cannot be shown, when they cannot: known from
        // the file itself (too large, unreadable) or from its last reading.
        std::optional<CalendarFileProblem::Kind> problem;
        qint64 size = 0;
        Stamp stamp;
        // Of `text`, given only where the file's content decided whether
        // it was known; else made by whoever reads the text (digestOf), so
        // that a large file's need not hold up its reading.
        QByteArray digest;
        bool racy = false;
    };
    Look look(const QString &path);
    static QByteArray digestOf(const QByteArray &text);
    // Keeps what reading `look`'s text gave: its events, and why they are
    // not its own when they are not (skipped, or no calendar); a file read
    // whole is one the program may write back. A look not yet digested is
    // digested here from its text; kept with neither, a file is read again
    // whenever its stamp cannot vouch for it.
    void keep(const QString &path, const Look &look, std::shared_ptr<const CalendarDocument> document,
              std::optional<CalendarFileProblem::Kind> problem = std::nullopt);
    // Keeps what the program itself wrote to `path`: known and trusted
    // without another read.
    void wrote(const QString &path, const QByteArray &text, std::shared_ptr<const CalendarDocument> document);
    // The events of `path` as read, when `text` is what it held when it
    // was last read whole; else null.
    std::shared_ptr<const CalendarDocument> trusted(const QString &path, const QByteArray &text) const;
    // Forgets the files under `folder` (a path ending in "/") that are not
    // in `present`.
    void forgetOthers(const QString &folder, const QSet<QString> &present);
    // How many files have been read.
    int parses() const { return m_parses; }
    CalendarZones &zones() { return m_zones; }

private:
    struct Entry {
        Stamp stamp;
        QByteArray digest;
        bool racy = false; // changed too recently for the stamp to tell
        bool whole = false;
        std::optional<CalendarFileProblem::Kind> problem;
        std::shared_ptr<const CalendarDocument> document;
    };
    mutable std::shared_mutex m_mutex;
    QHash<QString, Entry> m_entries; // by path
    std::atomic_int m_parses = 0;
    CalendarZones m_zones;
};
