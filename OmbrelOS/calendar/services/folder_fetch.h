#pragma once
// One fetch of the calendar folders, in three steps a reader can take one
// at a time: list the event files of the chosen folders (each known from
// an earlier read, or its text to read), read the unknown ones in the
// reading helper (each kept as soon as it is answered, so a fetch told to
// stop leaves what it read to the next), and expand every series inside
// the window, keeping the earliest occurrences. Each step shares its files
// out among a few threads (and reading helpers) when there are enough of
// them to be worth it. Runs on any thread; what it shares with the store
// and the other fetches is in FolderFiles.
#include "platform/calendar_file_cache.h"
#include "platform/calendar_folders.h"
#include "platform/calendar_reader.h"

#include <QHash>
#include <QList>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

// What the fetches of one folder store share with it and with each other:
// how files are read, the files as read, and where each series was met.
struct FolderFiles {
    CalendarReader::Options reading;
    CalendarFileCache files;

    // The file a series of a calendar was last met in.
    std::optional<QString> source(const QString &calendarID, const QString &itemID) const;
    // The series of a file, met in it (those it held before forgotten).
    void met(const QString &calendarID, QList<QString> itemIDs, const QString &path);

private:
    // Kept by file, as met: a load meets tens of thousands of series and
    // looks one up only when an occurrence is saved, so the looking up
    // walks them rather than every load indexing each.
    struct Met {
        quint64 order; // the later met, the larger
        QList<QString> itemIDs;
    };
    mutable std::mutex m_mutex;
    QHash<QString, QHash<QString, Met>> m_met; // calendar id -> file path -> its series
    quint64 m_order = 0;
};

class FolderFetch {
public:
    // The most occurrences one fetch gives, the earliest first.
    static constexpr int maxEvents = 10000;

    FolderFetch(std::shared_ptr<FolderFiles> shared, QList<CalendarFolders::Folder> chosen, Instant from, Instant to);

    // The occurrences of the chosen folders that meet the window, sorted by
    // start, and the files whose events are missing from them; nothing
    // when `stop` is seen set. Once.
    CalendarFetched run(const std::atomic_bool &stop);

    // How many threads (and reading helpers) a step over `files` files of
    // `bytes` in all takes: one for a few hundred files or megabytes, more,
    // up to four, for thousands of files or tens of megabytes, where the
    // machine has the processors.
    static int threadsFor(qsizetype files, qint64 bytes = 0);

    // An occurrence, with the place of the file it was found in.
    struct Found {
        qsizetype file;
        CalendarEvent event;
    };

private:
    struct File {
        const CalendarFolders::Folder *folder;
        QString path;
        CalendarFileCache::Look look;
        // Its occurrences, once expanded: a file read in the helper is
        // expanded as soon as it is answered, while the helper reads on.
        std::optional<QList<Found>> found;
    };
    // Every file as it stands; false when told to stop.
    bool list(const std::atomic_bool &stop);
    // The files not known yet, read in the helper; false when told to stop.
    bool read(const std::atomic_bool &stop);
    // Every series of the known files, expanded inside the window.
    std::optional<QList<CalendarEvent>> expand(const std::atomic_bool &stop);
    // The series of the file at `index`, remembered with it and expanded
    // inside the window, the earliest kept.
    QList<Found> expandFile(qsizetype index, const std::atomic_bool &stop);
    // The files whose events are missing, and why.
    QList<CalendarFileProblem> problems() const;

    std::shared_ptr<FolderFiles> m_shared;
    QList<CalendarFolders::Folder> m_chosen;
    Instant m_from, m_to;
    QList<File> m_files;     // every file listed, present or not
    QList<qsizetype> m_unread; // indexes into m_files
};
