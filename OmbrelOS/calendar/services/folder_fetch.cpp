#include "calendar/services/folder_fetch.h"
#include "calendar/occurrences.h"
#include "platform/calendar_read.h"

#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <thread>
#include <vector>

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

void FolderFiles::met(const QString &calendarID, const QList<QString> &itemIDs, const QString &path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const QString &itemID : itemIDs)
        m_sources.insert(calendarID + QChar(0) + itemID, path);
}

FolderFetch::FolderFetch(std::shared_ptr<FolderFiles> shared, QList<CalendarFolders::Folder> chosen, Instant from, Instant to)
    : m_shared(std::move(shared)), m_chosen(std::move(chosen)), m_from(from), m_to(to)
{
}

int FolderFetch::threadsFor(qsizetype files, qint64 bytes)
{
    // A share of fewer files or bytes is not worth a thread and a reading
    // helper.
    constexpr qsizetype filesPerThread = 500;
    constexpr qint64 bytesPerThread = qint64(2) << 20;
    const int processors = std::max(1, QThread::idealThreadCount());
    const qint64 shares = std::max<qint64>(files / filesPerThread, bytes / bytesPerThread);
    return int(std::clamp<qint64>(shares, 1, std::clamp(processors - 1, 1, 4)));
}

namespace {
// `work(share, begin, end)` over [0, count) in `threads` shares of one run
// each, side by side, the first on this thread.
template <class Work>
void inShares(qsizetype count, int threads, const Work &work)
{
    const qsizetype shares = std::clamp<qsizetype>(threads, 1, std::max<qsizetype>(count, 1));
    std::vector<std::thread> others;
    for (qsizetype i = 1; i < shares; ++i)
        others.emplace_back([&, i] { work(i, count * i / shares, count * (i + 1) / shares); });
    work(0, 0, count / shares);
    for (std::thread &t : others)
        t.join();
}
} // namespace

CalendarFetched FolderFetch::run(const std::atomic_bool &stop)
{
    if (!list(stop) || !read(stop))
        return {};
    std::optional<QList<CalendarEvent>> events = expand(stop);
    if (!events)
        return {};
    return CalendarFetched{std::move(*events), problems()};
}

bool FolderFetch::list(const std::atomic_bool &stop)
{
    for (const CalendarFolders::Folder &folder : std::as_const(m_chosen)) {
        QSet<QString> present;
        for (const QString &path : CalendarFolders::eventFiles(folder.path)) {
            present.insert(path);
            m_files.append(File{&folder, path, {}});
        }
        // Forget files that are gone.
        m_shared->files.forgetOthers(folder.path + QLatin1Char('/'), present);
    }
    File *files = m_files.data();
    inShares(m_files.size(), threadsFor(m_files.size()), [&](qsizetype, qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end && !stop; ++i)
            files[i].look = m_shared->files.look(files[i].path);
    });
    if (stop)
        return false;
    for (qsizetype i = 0; i < m_files.size(); ++i)
        if (m_files[i].look.present && !m_files[i].look.document)
            m_unread.append(i);
    return true;
}

bool FolderFetch::read(const std::atomic_bool &stop)
{
    // One that takes too long is skipped, and kept as such until it changes.
    if (m_unread.isEmpty())
        return true;
    QList<QByteArray> texts;
    qint64 bytes = 0;
    for (qsizetype i : std::as_const(m_unread)) {
        // The reader lets each text go as soon as it is sent.
        texts.append(std::exchange(m_files[i].look.text, QByteArray()));
        bytes += texts.last().size();
    }
    CalendarReader::Options options = m_shared->reading;
    options.readers = threadsFor(texts.size(), bytes);
    File *files = m_files.data();
    CalendarReader::readAll(std::move(texts), m_from, m_shared->files.zones(), stop, options,
                            [&](qsizetype k, const CalendarReader::Result &r) {
                                using Outcome = CalendarReader::Result::Outcome;
                                using Kind = CalendarFileProblem::Kind;
                                File &file = files[m_unread[k]];
                                if (r.outcome != Outcome::read && r.outcome != Outcome::skipped)
                                    return;
                                std::optional<Kind> problem;
                                if (r.outcome == Outcome::skipped)
                                    problem = r.overTime ? Kind::tooSlow : Kind::failed;
                                else if (!r.calendar)
                                    problem = Kind::notCalendar;
                                m_shared->files.keep(file.path, file.look, r.document, problem);
                                file.look.document = r.document;
                                file.look.problem = problem;
                            });
    return !stop;
}

std::optional<QList<CalendarEvent>> FolderFetch::expand(const std::atomic_bool &stop)
{
    // Every series of every file, each remembered with the file it was met
    // in; then expanded in shares, a large file's among several threads.
    std::vector<QList<CalendarOccurrences::Series>> series(size_t(m_files.size()));
    inShares(m_files.size(), threadsFor(m_files.size()), [&](qsizetype, qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end && !stop; ++i) {
            const File &file = m_files.at(i);
            if (!file.look.document)
                continue;
            series[size_t(i)] = CalendarOccurrences::series(*file.look.document, QFileInfo(file.path).completeBaseName());
            QList<QString> uids;
            for (const CalendarOccurrences::Series &s : std::as_const(series[size_t(i)]))
                uids.append(s.uid);
            m_shared->met(file.folder->info.id, uids, file.path);
        }
    });
    struct One {
        const File *file;
        const CalendarOccurrences::Series *series;
    };
    std::vector<One> all;
    for (size_t i = 0; i < series.size(); ++i)
        for (const CalendarOccurrences::Series &s : series[i])
            all.push_back(One{&m_files.at(qsizetype(i)), &s});
    const int threads = threadsFor(qsizetype(all.size()));
    std::vector<Earliest> shares;
    for (int i = 0; i < threads; ++i)
        shares.emplace_back(m_to, maxEvents);
    inShares(qsizetype(all.size()), threads, [&](qsizetype share, qsizetype begin, qsizetype end) {
        Earliest &out = shares[size_t(share)];
        for (qsizetype i = begin; i < end && !stop; ++i) {
            const One &one = all[size_t(i)];
            QList<CalendarEvent> events =
                CalendarOccurrences::expand(*one.series, m_from, out.horizon(), CalendarOccurrences::maxOccurrences, &stop);
            for (CalendarEvent &e : events) {
                e.calendarID = one.file->folder->info.id;
                e.calendarTitle = one.file->folder->info.title;
            }
            out.add(std::move(events));
        }
    });
    if (stop)
        return std::nullopt;
    // The shares' occurrences in file order, so that those that start
    // together keep it.
    Earliest merged(m_to, maxEvents);
    for (Earliest &s : shares)
        merged.add(s.take());
    return merged.take();
}

QList<CalendarFileProblem> FolderFetch::problems() const
{
    QList<CalendarFileProblem> out;
    for (const File &file : m_files)
        if (file.look.problem)
            out.append(CalendarFileProblem{file.folder->info.id, file.folder->info.title, QFileInfo(file.path).fileName(),
                                           *file.look.problem, file.look.size, CalendarFiles::maxBytes});
    return out;
}
