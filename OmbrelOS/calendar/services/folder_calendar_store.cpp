#include "calendar/services/folder_calendar_store.h"
#include "calendar/occurrence_change.h"
#include "calendar/occurrences.h"
#include "platform/calendar_write.h"

#include <QFileInfo>
#include <algorithm>
#include <mutex>

// What the fetches share with the main thread: the files as read, and where
// each series was met.
struct FolderCalendarStore::Shared {
    CalendarReader::Options reading;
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

bool earlier(const CalendarEvent &a, const CalendarEvent &b) { return a.start < b.start; }

// The occurrences of a fetch, kept to the `limit` earliest. Past twice the
// limit the later ones are dropped, and the start of the last one kept
// becomes the horizon: later series are expanded only up to it.
class Earliest {
public:
    Earliest(Instant to, int limit) : m_horizon(to), m_limit(limit) {}

    Instant horizon() const { return m_horizon; }

    void add(QList<CalendarEvent> &&events)
    {
        m_out.append(std::move(events));
        if (m_out.size() > 2 * m_limit)
            trim();
    }

    QList<CalendarEvent> take()
    {
        if (m_out.size() > m_limit)
            trim();
        std::stable_sort(m_out.begin(), m_out.end(), earlier);
        return std::move(m_out);
    }

private:
    void trim()
    {
        std::nth_element(m_out.begin(), m_out.begin() + (m_limit - 1), m_out.end(), earlier);
        m_horizon = std::min(m_horizon, m_out[m_limit - 1].start);
        m_out.resize(m_limit);
    }

    QList<CalendarEvent> m_out;
    Instant m_horizon;
    qsizetype m_limit;
};
} // namespace

FolderCalendarStore::FolderCalendarStore(QString root, Prompt prompt, const Clock &clock, QObject *parent,
                                         CalendarReader::Options reading)
    : CalendarStore(parent), m_folders(std::move(root), std::move(prompt)), m_clock(clock),
      m_shared(std::make_shared<Shared>())
{
    m_shared->reading = std::move(reading);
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
        // Every file as it stands: known, or its text to read.
        struct File {
            const CalendarFolders::Folder *folder;
            QString path;
            CalendarFileCache::Look look;
        };
        QList<File> files;
        QList<qsizetype> unread;
        for (const CalendarFolders::Folder &folder : chosen) {
            QSet<QString> present;
            for (const QString &path : CalendarFolders::eventFiles(folder.path)) {
                if (stop)
                    return QList<CalendarEvent>();
                present.insert(path);
                CalendarFileCache::Look look = shared->files.look(path);
                if (!look.present)
                    continue;
                if (!look.document)
                    unread.append(files.size());
                files.append(File{&folder, path, std::move(look)});
            }
            // Forget files that are gone.
            shared->files.forgetOthers(folder.path + QLatin1Char('/'), present);
        }

        // The files not read yet, in the reading helper: one that takes
        // too long is skipped, and kept as such until it changes. Each is
        // kept as soon as it is answered, so a load told to stop leaves
        // what it read to the next one.
        if (!unread.isEmpty()) {
            QList<QByteArray> texts;
            for (qsizetype i : std::as_const(unread))
                texts.append(files[i].look.text);
            CalendarReader::readAll(texts, from, shared->files.zones(), stop, shared->reading,
                                    [&](qsizetype k, const CalendarReader::Result &r) {
                                        using Outcome = CalendarReader::Result::Outcome;
                                        File &file = files[unread[k]];
                                        if (r.outcome != Outcome::read && r.outcome != Outcome::skipped)
                                            return;
                                        shared->files.keep(file.path, file.look, r.document, r.outcome == Outcome::read);
                                        file.look.text.clear();
                                        file.look.document = r.document;
                                    });
            if (stop)
                return QList<CalendarEvent>();
        }

        Earliest out(to, maxEvents);
        for (const File &file : std::as_const(files)) {
            if (!file.look.document)
                continue;
            const QList<CalendarOccurrences::Series> series =
                CalendarOccurrences::series(*file.look.document, QFileInfo(file.path).completeBaseName());
            {
                std::lock_guard<std::mutex> lock(shared->mutex);
                for (const CalendarOccurrences::Series &s : series)
                    shared->sources.insert(Shared::key(file.folder->info.id, s.uid), file.path);
            }
            for (const CalendarOccurrences::Series &s : series) {
                if (stop)
                    return QList<CalendarEvent>();
                QList<CalendarEvent> events = CalendarOccurrences::expand(
                    s, from, out.horizon(), CalendarOccurrences::maxOccurrences, &stop);
                for (CalendarEvent &e : events) {
                    e.calendarID = file.folder->info.id;
                    e.calendarTitle = file.folder->info.title;
                }
                out.add(std::move(events));
            }
        }
        if (stop)
            return QList<CalendarEvent>();
        return out.take();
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
    case CalendarFiles::Rewrite::Outcome::written: break;
    }
    files.wrote(*source, written.text, written.after);
    result.outcome = EventSave::Outcome::saved;
    result.event = OccurrenceChange::readBack(*written.after, fallbackUid, plan->current, values);
    return result;
}
