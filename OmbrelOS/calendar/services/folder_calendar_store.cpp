#include "calendar/services/folder_calendar_store.h"
#include "calendar/occurrence_change.h"
#include "calendar/occurrences.h"

#include <QFileInfo>
#include <algorithm>
#include <mutex>

// What the fetches share with the main thread: the files as read, and where
// each series was met.
struct FolderCalendarStore::Shared {
    CalendarFileCache files;
    mutable std::mutex mutex;
    QHash<QString, QString> sources; // calendar id, NUL, item id -> file path

    static QString key(const QString &calendarID, const QString &itemID) { return calendarID + QChar(0) + itemID; }
};

namespace {
QString refusedWrite() { return QStringLiteral("Não foi possível gravar o ficheiro do calendário."); }

bool anyWrite(QFileDevice::Permissions p)
{
    return p & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther);
}
} // namespace

FolderCalendarStore::FolderCalendarStore(QString root, Prompt prompt, const Clock &clock, QObject *parent)
    : CalendarStore(parent), m_folders(std::move(root), std::move(prompt)), m_clock(clock),
      m_shared(std::make_shared<Shared>())
{
    connect(&m_folders, &CalendarFolders::changed, this, &CalendarStore::changed);
}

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
    if (!authorized() || ids.isEmpty())
        return [](const std::atomic_bool &) { return QList<CalendarEvent>(); };
    // Identifiers are only looked up among the listed folders: one that
    // names none (or names a path) reaches no file.
    QList<CalendarFolders::Folder> chosen;
    for (const CalendarFolders::Folder &folder : m_folders.scan())
        if (ids.contains(folder.info.id))
            chosen.append(folder);
    return [shared = m_shared, chosen, from, to](const std::atomic_bool &stop) {
        QList<CalendarEvent> out;
        for (const CalendarFolders::Folder &folder : chosen) {
            QSet<QString> present;
            for (const QString &path : CalendarFolders::eventFiles(folder.path)) {
                if (stop)
                    return QList<CalendarEvent>();
                present.insert(path);
                const std::shared_ptr<const CalendarDocument> document = shared->files.document(path);
                if (!document)
                    continue;
                const QList<CalendarOccurrences::Series> series =
                    CalendarOccurrences::series(*document, QFileInfo(path).completeBaseName());
                {
                    std::lock_guard<std::mutex> lock(shared->mutex);
                    for (const CalendarOccurrences::Series &s : series)
                        shared->sources.insert(Shared::key(folder.info.id, s.uid), path);
                }
                for (const CalendarOccurrences::Series &s : series)
                    for (CalendarEvent &e : CalendarOccurrences::expand(s, from, to)) {
                        e.calendarID = folder.info.id;
                        e.calendarTitle = folder.info.title;
                        out.append(std::move(e));
                    }
            }
            // Forget files that are gone.
            shared->files.forgetOthers(folder.path + QLatin1Char('/'), present);
        }
        std::stable_sort(out.begin(), out.end(), [](const CalendarEvent &a, const CalendarEvent &b) { return a.start < b.start; });
        return out;
    };
}

std::optional<QString> FolderCalendarStore::sourceFile(const QString &calendarID, const QString &itemID) const
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    const auto it = m_shared->sources.constFind(Shared::key(calendarID, itemID));
    if (it == m_shared->sources.constEnd())
        return std::nullopt;
    return *it;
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
    if (dir.isEmpty() || path.isEmpty() || QFileInfo(path).absolutePath() != dir || !QFileInfo(path).isFile())
        return refuse(QStringLiteral("O ficheiro deste evento está fora da pasta do calendário."));
    if (!anyWrite(QFileInfo(path).permissions()))
        return result;

    // The file the series was met in: its base name names events without a UID.
    const QString fallbackUid = QFileInfo(*source).completeBaseName();
    std::optional<OccurrenceChange::Plan> plan;
    const CalendarFiles::Rewrite written =
        CalendarFiles::rewrite(path, m_shared->files.zones(), [&](const CalendarDocument &document) -> std::optional<CalendarEdit> {
            plan = OccurrenceChange::plan(document, fallbackUid, occurrence, values, m_clock.now());
            if (!plan)
                return std::nullopt;
            return plan->edit;
        });
    switch (written.outcome) {
    case CalendarFiles::Rewrite::Outcome::declined: return result;
    case CalendarFiles::Rewrite::Outcome::failed: return refuse(refusedWrite());
    case CalendarFiles::Rewrite::Outcome::written: break;
    }
    result.outcome = EventSave::Outcome::saved;
    result.event = OccurrenceChange::readBack(*written.after, fallbackUid, plan->current, values);
    return result;
}
