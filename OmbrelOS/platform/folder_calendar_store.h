#pragma once
// The user's calendars as desktop calendar tools keep them: one folder per
// calendar under a root folder, one .ics file per event (the layout that
// vdirsyncer and khal share). Files are read with libical, each parsed once
// and again only when it changes on disk; repeating events are expanded
// only inside the asked window.
#include "platform/calendar_store.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <memory>

class FolderCalendarStore final : public CalendarStore {
    Q_OBJECT
public:
    // Asks the user whether the program may read the calendars kept under
    // `root`, and calls `answer` with the choice, later, on the main thread.
    using Prompt = std::function<void(const QString &root, std::function<void(bool granted)> answer)>;

    explicit FolderCalendarStore(QString root, Prompt prompt = {}, QObject *parent = nullptr);
    ~FolderCalendarStore() override;

    // Settings keys: the root folder of the calendars, and the user's answer
    // to the access request ("granted" or "refused"; absent before any).
    static QString rootPreference();
    static QString accessPreference();
    // The root folder the settings name, or ~/.calendars when they name none.
    static QString configuredRoot();

    // Files above this size are not calendar events and are skipped unread.
    static constexpr qint64 maxFileBytes = 1 << 20;
    // The most recurrence steps one series may take in one query, so a rule
    // that repeats every second cannot stall the program.
    static constexpr int maxSteps = 20000;

    const QString &root() const { return m_root; }
    bool authorized() const override;
    void requestAccess(std::function<void(CalendarAnswer)> done) override;
    QList<CalendarInfo> calendars() override;
    QList<CalendarEvent> events(const QList<QString> &ids, Instant from, Instant to) override;
    // Writes into the file the series was read from, and only when that
    // file lies inside its calendar's folder; the file is replaced whole
    // and atomically. One occurrence of a repeating series is changed by
    // its own changed event (RECURRENCE-ID = the start the series gives
    // it), made the first time and rewritten afterwards.
    EventSave saveOccurrence(const CalendarEvent &occurrence, const EventValues &values) override;

    // The file an event series was read from, for writing it back later;
    // absent when the series was not met by a query.
    std::optional<QString> sourceFile(const QString &calendarID, const QString &itemID) const;
    // How many files have been parsed since creation.
    int parseCount() const { return m_parses; }

    struct Parsed;
    struct CacheEntry;

private:
    struct Folder {
        CalendarInfo info;
        QString path;
    };
    QList<Folder> scan();
    std::shared_ptr<const Parsed> parsed(const QString &path);

    QString m_root;
    Prompt m_prompt;
    QFileSystemWatcher m_watcher;
    QHash<QString, CacheEntry> m_cache; // by file path
    QHash<QString, QString> m_sources;                     // calendar id, NUL, item id -> file path
    int m_parses = 0;
};
