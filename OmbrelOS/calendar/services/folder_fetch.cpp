#include "calendar/services/folder_fetch.h"
#include "calendar/occurrences.h"

#include <QFileInfo>
#include <algorithm>

namespace {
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

std::optional<QString> FolderFiles::source(const QString &calendarID, const QString &itemID) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_sources.constFind(calendarID + QChar(0) + itemID);
    if (it == m_sources.constEnd())
        return std::nullopt;
    return *it;
}

void FolderFiles::met(const QString &calendarID, const QString &itemID, const QString &path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sources.insert(calendarID + QChar(0) + itemID, path);
}

FolderFetch::FolderFetch(std::shared_ptr<FolderFiles> shared, QList<CalendarFolders::Folder> chosen, Instant from, Instant to)
    : m_shared(std::move(shared)), m_chosen(std::move(chosen)), m_from(from), m_to(to)
{
}

QList<CalendarEvent> FolderFetch::run(const std::atomic_bool &stop)
{
    if (!list(stop) || !read(stop))
        return {};
    return expand(stop).value_or(QList<CalendarEvent>());
}

bool FolderFetch::list(const std::atomic_bool &stop)
{
    for (const CalendarFolders::Folder &folder : std::as_const(m_chosen)) {
        QSet<QString> present;
        for (const QString &path : CalendarFolders::eventFiles(folder.path)) {
            if (stop)
                return false;
            present.insert(path);
            CalendarFileCache::Look look = m_shared->files.look(path);
            if (!look.present)
                continue;
            if (!look.document)
                m_unread.append(m_files.size());
            m_files.append(File{&folder, path, std::move(look)});
        }
        // Forget files that are gone.
        m_shared->files.forgetOthers(folder.path + QLatin1Char('/'), present);
    }
    return true;
}

bool FolderFetch::read(const std::atomic_bool &stop)
{
    // One that takes too long is skipped, and kept as such until it changes.
    if (m_unread.isEmpty())
        return true;
    QList<QByteArray> texts;
    for (qsizetype i : std::as_const(m_unread))
        texts.append(m_files[i].look.text);
    CalendarReader::readAll(texts, m_from, m_shared->files.zones(), stop, m_shared->reading,
                            [&](qsizetype k, const CalendarReader::Result &r) {
                                using Outcome = CalendarReader::Result::Outcome;
                                File &file = m_files[m_unread[k]];
                                if (r.outcome != Outcome::read && r.outcome != Outcome::skipped)
                                    return;
                                m_shared->files.keep(file.path, file.look, r.document, r.outcome == Outcome::read);
                                file.look.text.clear();
                                file.look.document = r.document;
                            });
    return !stop;
}

std::optional<QList<CalendarEvent>> FolderFetch::expand(const std::atomic_bool &stop)
{
    Earliest out(m_to, maxEvents);
    for (const File &file : std::as_const(m_files)) {
        if (!file.look.document)
            continue;
        const QList<CalendarOccurrences::Series> series =
            CalendarOccurrences::series(*file.look.document, QFileInfo(file.path).completeBaseName());
        for (const CalendarOccurrences::Series &s : series)
            m_shared->met(file.folder->info.id, s.uid, file.path);
        for (const CalendarOccurrences::Series &s : series) {
            if (stop)
                return std::nullopt;
            QList<CalendarEvent> events =
                CalendarOccurrences::expand(s, m_from, out.horizon(), CalendarOccurrences::maxOccurrences, &stop);
            for (CalendarEvent &e : events) {
                e.calendarID = file.folder->info.id;
                e.calendarTitle = file.folder->info.title;
            }
            out.add(std::move(events));
        }
    }
    if (stop)
        return std::nullopt;
    return out.take();
}
