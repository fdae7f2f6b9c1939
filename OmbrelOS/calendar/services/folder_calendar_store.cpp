/*
 * Serves the calendar folders under one root: it lists them, hands out fetches as functions that
 * can run on another thread, and writes a changed occurrence back into its file. Fetches and saves
 * meet in the shared FolderFiles, which holds the file cache and remembers which file each series
 * came from. A save therefore depends on an earlier fetch having met the series; without one it
 * changes nothing. Access is asked for again at each listing, fetch and save.
 */
#include "calendar/services/folder_calendar_store.h"
#include "calendar/occurrence_change.h"
#include "calendar/occurrences.h"
#include "platform/calendar_write.h"

#include <QFileInfo>

namespace {
QString refusedWrite() { return QStringLiteral("Não foi possível gravar o ficheiro do calendário."); }
QString diskFull()
{
    return QStringLiteral("O disco está cheio: não foi possível gravar o ficheiro do calendário. Liberta espaço e tenta de novo.");
}

bool anyWrite(QFileDevice::Permissions p)
{
    return p & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther);
}
} // namespace

FolderCalendarStore::FolderCalendarStore(QString root, Preferences &preferences, Prompt prompt, const Clock &clock,
                                         QObject *parent, CalendarReader::Options reading)
    : CalendarStore(parent), m_folders(std::move(root), preferences, std::move(prompt)), m_clock(clock),
      m_shared(std::make_shared<FolderFiles>())
{
    // Set before a fetch can hold m_shared: FolderFetch::read copies these options on its own
    // thread without a lock.
    m_shared->reading = std::move(reading);
    connect(&m_folders, &CalendarFolders::changed, this, &CalendarStore::changed);
}

// A running fetch is not waited for here; it keeps the shared files alive through its own pointer.
FolderCalendarStore::~FolderCalendarStore() = default;

QList<CalendarInfo> FolderCalendarStore::calendars()
{
    if (!authorized())
        return {};
    QList<CalendarInfo> out;
    for (const CalendarFolders::Folder &f : m_folders.scan())
        out.append(f.info);
    return out;
}

CalendarStore::Fetch FolderCalendarStore::fetch(const QList<QString> &ids, Instant from, Instant to)
{
    // With nothing to read the caller still gets a function it can run, which gives an empty
    // result.
    if (!authorized() || ids.isEmpty())
        return [](const std::atomic_bool &) { return CalendarFetched(); };
    // Identifiers are only looked up among the listed folders: one that
    // names none (or names a path) reaches no file.
    QList<CalendarFolders::Folder> chosen;
    for (const CalendarFolders::Folder &folder : m_folders.scan())
        if (ids.contains(folder.info.id))
            chosen.append(folder);
    // The function holds copies and the shared pointer but nothing of this store, so it can still
    // run after the store is gone.
    return [shared = m_shared, chosen, from, to](const std::atomic_bool &stop) {
        return FolderFetch(shared, chosen, from, to).run(stop);
    };
}

std::optional<QString> FolderCalendarStore::sourceFile(const QString &calendarID, const QString &itemID) const
{
    return m_shared->source(calendarID, itemID);
}

int FolderCalendarStore::parseCount() const { return m_shared->files.parses(); }
int FolderCalendarStore::zoneDefinitionsRead() const { return m_shared->files.zones().definitionsRead(); }

EventSave FolderCalendarStore::saveOccurrence(const CalendarEvent &occurrence, const EventValues &values)
{
    EventSave result;
    auto refuse = [&](const QString &reason) {
        result.outcome = EventSave::Outcome::refused;
        result.reason = reason;
        return result;
    };
    if (!authorized())
        return result;
    std::optional<CalendarFolders::Folder> folder;
    for (const CalendarFolders::Folder &f : m_folders.scan())
        if (f.info.id == occurrence.calendarID)
            folder = f;
    const std::optional<QString> source = sourceFile(occurrence.calendarID, occurrence.itemID);
    if (!folder || !folder->info.writable || !source)
        return result;

    // Only the file the series was read from, and only inside the folder:
    // a link that leads elsewhere is not followed.
    const QString dir = QFileInfo(folder->path).canonicalFilePath();
    const QString path = QFileInfo(*source).canonicalFilePath();
    // Links are resolved on both sides and the file must sit directly in the folder: work/a.ics
    // leading to other/a.ics has `other` as its directory and is refused, as is a file in a
    // subfolder. canonicalFilePath() gives an empty text for a path that no longer exists.
    if (dir.isEmpty() || path.isEmpty() || QFileInfo(path).absolutePath() != dir || !QFileInfo(path).isFile())
        return refuse(QStringLiteral("O ficheiro deste evento está fora da pasta do calendário."));
    // Replacing a file whole can succeed even where its own mode forbids writing, so the mode is
    // looked at first.
    if (!anyWrite(QFileInfo(path).permissions()))
        return result;

    // The file the series was met in: its base name names events without a UID.
    const QString fallbackUid = QFileInfo(*source).completeBaseName();
    // Declared outside the callback because reading the event back after the write needs
    // plan->current.
    std::optional<OccurrenceChange::Plan> plan;
    // Only a text the reading helper read whole is parsed here: one that
    // changed since, or took too long, waits for the next load.
    CalendarFileCache &files = m_shared->files;
    const CalendarFiles::Rewrite written = CalendarFiles::rewrite(
        path, files.zones(),
        [&](const CalendarDocument &document) -> std::optional<CalendarEdit> {
            plan = OccurrenceChange::plan(document, fallbackUid, occurrence, values, m_clock.now());
            if (!plan)
                return std::nullopt;
            return plan->edit;
        },
        [&files, source = *source](const QByteArray &text) { return files.trusted(source, text); });
    switch (written.outcome) {
    case CalendarFiles::Rewrite::Outcome::declined: return result;
    case CalendarFiles::Rewrite::Outcome::failed: return refuse(refusedWrite());
    case CalendarFiles::Rewrite::Outcome::full: return refuse(diskFull());
    case CalendarFiles::Rewrite::Outcome::written: break;
    }
    // Gives the cache the new text and document under the path the fetch listed, the one trusted()
    // was asked with, not under the resolved `path`.
    files.wrote(*source, written.text, written.after);
    result.outcome = EventSave::Outcome::saved;
    result.event = OccurrenceChange::readBack(*written.after, fallbackUid, plan->current, values);
    return result;
}
