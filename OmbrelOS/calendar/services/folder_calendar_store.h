#pragma once
// The calendars the program reads: the calendar folders under one root
// folder, each .ics file read once (in the reading helper, with a budget of
// its own) and again only when it changes, its events expanded by the
// calendar's rules inside the asked window, at most `maxEvents` of them. A
// fetch runs on whichever thread the caller gives it; changing one
// occurrence writes, on the main thread, only the file the event was read
// from, and never waits for a fetch.
#include "calendar/services/folder_fetch.h"
#include "platform/calendar_store.h"

#include <memory>

class FolderCalendarStore final : public CalendarStore {
    Q_OBJECT
public:
    using Prompt = CalendarFolders::Prompt;

    // The most occurrences one fetch gives, the earliest first.
    static constexpr int maxEvents = FolderFetch::maxEvents;

    // The user's leave to read the folders is kept in `preferences`;
    // `clock` stamps the events the program changes; `reading` says how
    // files are read (the helper, and what one file may take).
    FolderCalendarStore(QString root, Preferences &preferences, Prompt prompt = {}, const Clock &clock = Clock::system(),
                        QObject *parent = nullptr, CalendarReader::Options reading = {});
    ~FolderCalendarStore() override;

    const QString &root() const { return m_folders.root(); }
    bool authorized() const override { return m_folders.authorized(); }
    void requestAccess(std::function<void(CalendarAnswer)> done) override { m_folders.requestAccess(std::move(done)); }
    QList<CalendarInfo> calendars() override;
    Fetch fetch(const QList<QString> &ids, Instant from, Instant to) override;
    // Writes into the file the series was read from, and only when that
    // file lies inside its calendar's folder; the file is replaced whole
    // and atomically. One occurrence of a repeating series is changed by
    // its own changed event (RECURRENCE-ID = the start the series gives
    // it), made the first time and rewritten afterwards.
    EventSave saveOccurrence(const CalendarEvent &occurrence, const EventValues &values) override;

    // The file an event series was read from, for writing it back later;
    // absent when the series was not met by a fetch.
    std::optional<QString> sourceFile(const QString &calendarID, const QString &itemID) const;
    // How many files have been read (or given up on), and how many zone
    // definitions parsed.
    int parseCount() const;
    int zoneDefinitionsRead() const;

private:
    CalendarFolders m_folders;
    const Clock &m_clock;
    std::shared_ptr<FolderFiles> m_shared;
};
