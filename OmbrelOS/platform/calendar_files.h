#pragma once
// Calendar files (.ics) read into plain values and changed in place, with
// libical. Each named time zone is resolved once for every file that uses
// it: a standard name from the system's zone database, any other from the
// definition a file carries (read once per definition), else from
// libical's own. A file's zone definitions are therefore not parsed again
// with every file. Everything here may run on any thread; libical itself is
// only ever entered by one thread at a time.
#include "core/calendar_file.h"
#include "core/instant.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// The zones the files name, shared by every file read through it.
class CalendarZones {
public:
    CalendarZones();
    ~CalendarZones();
    CalendarZones(const CalendarZones &) = delete;
    CalendarZones &operator=(const CalendarZones &) = delete;

    // The zone `tzid` names in a file whose own definitions (VTIMEZONE
    // blocks, by TZID) are `definitions`; null when none is known.
    std::shared_ptr<const CalendarZone> resolve(const QByteArray &tzid, const QHash<QByteArray, QByteArray> &definitions);
    // How many zone definitions have been parsed.
    int definitionsRead() const { return m_definitionsRead; }

private:
    // Null entries are names known to have no zone of that kind.
    QHash<QByteArray, std::shared_ptr<const CalendarZone>> m_system;  // by TZID
    QHash<QByteArray, std::shared_ptr<const CalendarZone>> m_defined; // by TZID, NUL, definition
    QHash<QByteArray, std::shared_ptr<const CalendarZone>> m_builtin; // by TZID
    std::atomic_int m_definitionsRead = 0;
};

namespace CalendarFiles {
// Files above this size are not calendar events and are not read.
inline constexpr qint64 maxBytes = 1 << 20;

// The events of one file's text; an empty document for text that is no
// calendar (malformed, binary, another kind of component). Reads in this
// process: a crafted file can keep libical busy for minutes, so the program
// itself reads files only through the reading helper
// (platform/calendar_reader.h), which calls `transfer`.
std::shared_ptr<const CalendarDocument> read(const QByteArray &text, CalendarZones &zones);

// The helper's side: reads the text as `read` does, makes libical work
// once on every zone and rule it names (near `near`, the time the program
// asks about), and gives the document as bytes for `decode`.
QByteArray transfer(const QByteArray &text, CalendarZones &zones, Instant near);
// The program's side: the document `transfer` made, its zones resolved
// through `zones` and its rules made anew; null when the bytes are out of
// form.
std::shared_ptr<const CalendarDocument> decode(const QByteArray &bytes, CalendarZones &zones);

struct Rewrite {
    enum class Outcome {
        written,
        declined, // the plan asked for no change, or the text is not trusted; the file is as it was
        failed,   // unreadable, or it could not be written; as it was
    };
    Outcome outcome = Outcome::failed;
    // Written: the file's events as they now stand, and its text.
    std::shared_ptr<const CalendarDocument> after;
    QByteArray text;
};
// Reads the file at `path`, asks `plan` what to change in its events, and
// writes the file changed, whole and atomically, keeping its permissions.
// The rest of the file (other events, other calendars of the same file,
// zone definitions, unknown properties) stays as it was; the reader's notes
// on what it could not read are not written. The file is parsed here, so
// only a text `trusted` vouches for (one read whole before) is changed.
Rewrite rewrite(const QString &path, CalendarZones &zones,
                const std::function<std::optional<CalendarEdit>(const CalendarDocument &)> &plan,
                const std::function<bool(const QByteArray &text)> &trusted = {});
} // namespace CalendarFiles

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
        // False when missing, not a regular file or larger than
        // CalendarFiles::maxBytes: no events.
        bool present = false;
        std::shared_ptr<const CalendarDocument> document; // known
        QByteArray text;                                  // else, to read
        Stamp stamp;
        QByteArray digest;
        bool racy = false;
    };
    Look look(const QString &path);
    // Keeps what reading `look`'s text gave: its events, and whether it was
    // read whole (false for a file skipped as unreadable in time).
    void keep(const QString &path, const Look &look, std::shared_ptr<const CalendarDocument> document, bool whole);
    // Keeps what the program itself wrote to `path`: known and trusted
    // without another read.
    void wrote(const QString &path, const QByteArray &text, std::shared_ptr<const CalendarDocument> document);
    // Whether `text` is what `path` held when it was last read whole.
    bool trusted(const QString &path, const QByteArray &text) const;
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
        std::shared_ptr<const CalendarDocument> document;
    };
    mutable std::mutex m_mutex;
    QHash<QString, Entry> m_entries; // by path
    std::atomic_int m_parses = 0;
    CalendarZones m_zones;
};
