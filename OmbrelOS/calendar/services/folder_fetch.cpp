/*
 * Turns the chosen calendar folders into one sorted, bounded list of occurrences and a list of the
 * files that could not be read. run() takes three steps in a fixed order: list() looks each file
 * up in the shared cache, read() parses those that came without a document, and expand() gathers
 * the occurrences of all documents. Files just read are expanded as their results come in, the
 * others afterwards in shares over several threads. What is known of one file travels in its
 * m_files entry; what later fetches and saves need goes into the shared FolderFiles. A step that
 * sees `stop` set ends the run with an empty result.
 */
#include "calendar/services/folder_fetch.h"
#include "calendar/occurrences.h"
#include "platform/calendar_read.h"

#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {
// Occurrences that start together keep the order of their files, and in a
// file the order they were found in.
bool earlier(const FolderFetch::Found &a, const FolderFetch::Found &b)
{
    return a.event.start < b.event.start || (a.event.start == b.event.start && a.file < b.file);
}

// The occurrences of a fetch, kept to the `limit` earliest. Past twice the
// limit the later ones are dropped, and the start of the last one kept
// becomes the horizon: later series are expanded only up to it.
class Earliest {
public:
    Earliest(Instant to, int limit) : m_horizon(to), m_limit(limit) {}

    Instant horizon() const { return m_horizon; }

    void add(QList<FolderFetch::Found> &&found)
    {
        m_out.append(std::move(found));
        // Waiting for twice the limit means that a trim drops more than half of what is held, so
        // small additions do not each pay for a pass over the list.
        if (m_out.size() > 2 * m_limit)
            trim();
    }

    QList<FolderFetch::Found> take()
    {
        if (m_out.size() > m_limit)
            trim();
        std::stable_sort(m_out.begin(), m_out.end(), earlier);
        return std::move(m_out);
    }

private:
    void trim()
    {
        // Puts the `limit` earliest in front without sorting them. With a limit of 2 and starts 9,
        // 1, 5, 3, 7, the second place gets 3: the horizon becomes 3, and 1 and 3 are kept.
        std::nth_element(m_out.begin(), m_out.begin() + (m_limit - 1), m_out.end(), earlier);
        // The minimum keeps the horizon from ever moving later again.
        m_horizon = std::min(m_horizon, m_out[m_limit - 1].event.start);
        m_out.resize(m_limit);
    }

    QList<FolderFetch::Found> m_out;
    Instant m_horizon;
    qsizetype m_limit;
};
} // namespace

std::optional<QString> FolderFiles::source(const QString &calendarID, const QString &itemID) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto calendar = m_met.constFind(calendarID);
    if (calendar == m_met.constEnd())
        return std::nullopt;
    std::optional<QString> out;
    quint64 latest = 0;
    // A series may have been met in several files; the one recorded last wins. Met in a.ics with
    // order 4 and in b.ics with order 7, it is answered with b.ics.
    for (auto file = calendar->constBegin(); file != calendar->constEnd(); ++file)
        if ((!out || file->order > latest) && file->itemIDs.contains(itemID)) {
            out = file.key();
            latest = file->order;
        }
    return out;
}

void FolderFiles::met(const QString &calendarID, QList<QString> itemIDs, const QString &path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Replaces all that was recorded for this file, so series it no longer contains are not found
    // through it.
    m_met[calendarID][path] = Met{++m_order, std::move(itemIDs)};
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
    // On 8 processors the limit is 4 threads, so 1200 files of 5 MiB in all give max(2, 2) = 2,
    // and 499 small files give 1. With one or two processors it is always 1.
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
    // Multiplying before dividing leaves no gap and no overlap: 10 items in 3 shares become [0,
    // 3), [3, 6) and [6, 10).
    for (qsizetype i = 1; i < shares; ++i)
        others.emplace_back([&, i] { work(i, count * i / shares, count * (i + 1) / shares); });
    work(0, 0, count / shares);
    for (std::thread &t : others)
        t.join();
}
} // namespace

CalendarFetched FolderFetch::run(const std::atomic_bool &stop)
{
    // The steps append to m_files and m_unread, so an object is good for one run; the calendar
    // store makes a new one each time.
    if (!list(stop) || !read(stop))
        return {};
    std::optional<QList<CalendarEvent>> events = expand(stop);
    if (!events)
        return {};
    return CalendarFetched{std::move(*events), problems()};
}

bool FolderFetch::list(const std::atomic_bool &stop)
{
    // Each File points at its folder inside m_chosen, which must therefore stay unchanged from
    // here on; as_const keeps the loop itself from detaching the list.
    for (const CalendarFolders::Folder &folder : std::as_const(m_chosen)) {
        QSet<QString> present;
        for (const QString &path : CalendarFolders::eventFiles(folder.path)) {
            present.insert(path);
            m_files.append(File{&folder, path, {}, std::nullopt});
        }
        // Forget files that are gone.
        m_shared->files.forgetOthers(folder.path + QLatin1Char('/'), present);
    }
    // Taken once before the threads start, as non-const access to a QList may detach it. Each
    // thread then writes only the entries of its own range.
    File *files = m_files.data();
    inShares(m_files.size(), threadsFor(m_files.size()), [&](qsizetype, qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end && !stop; ++i)
            files[i].look = m_shared->files.look(files[i].path);
    });
    if (stop)
        return false;
    // Positions are kept, not pointers: the k-th text of read() belongs to the file at
    // m_unread[k].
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
    // Here the size counts too: 12 files of 6 MiB in all give 3 readers on 8 processors, where
    // their number alone would give 1.
    options.readers = threadsFor(texts.size(), bytes);
    File *files = m_files.data();
    // The texts' digests are made beside their reading, in the order they
    // are read, each text let go once done: a large file's takes about as
    // long as cutting it into pieces, and a file is kept only once its
    // digest is made.
    std::atomic<qsizetype> digested = 0;
    std::thread digests([&, copies = texts]() mutable {
        for (qsizetype k = 0; k < copies.size(); ++k) {
            QByteArray &digest = files[m_unread.at(k)].look.digest;
            if (digest.isEmpty() && !stop)
                digest = CalendarFileCache::digestOf(copies[k]);
            copies[k] = QByteArray();
            // The count moves on even when `stop` made the digest be skipped, so a callback
            // waiting for it cannot hang.
            digested.store(k + 1);
            digested.notify_all();
        }
    });
    // Joins on every way out, an exception included: destroying a std::thread that is still
    // joinable ends the program. Declared after all that the thread refers to, it also joins
    // before those are destroyed.
    const struct Joined {
        std::thread &thread;
        ~Joined() { thread.join(); }
    } joined{digests};
    CalendarReader::readAll(std::move(texts), m_from, m_shared->files.zones(), stop, options,
                            [&](qsizetype k, const CalendarReader::Result &r) {
                                using Outcome = CalendarReader::Result::Outcome;
                                using Kind = CalendarFileProblem::Kind;
                                File &file = files[m_unread[k]];
                                // With another outcome nothing is recorded about the file, neither
                                // a document nor a problem.
                                if (r.outcome != Outcome::read && r.outcome != Outcome::skipped)
                                    return;
                                // keep() needs the digest, which the other thread may still be
                                // making. Text k is done once the count exceeds k: for k = 2 this
                                // waits until it reaches 3.
                                for (qsizetype done = digested.load(); done <= k; done = digested.load())
                                    digested.wait(done);
                                std::optional<Kind> problem;
                                // A skipped file is tooSlow when it ran over its time and failed
                                // otherwise; one read to the end without yielding a calendar is
                                // notCalendar.
                                if (r.outcome == Outcome::skipped)
                                    problem = r.overTime ? Kind::tooSlow : Kind::failed;
                                else if (!r.calendar)
                                    problem = Kind::notCalendar;
                                m_shared->files.keep(file.path, file.look, r.document, problem);
                                file.look.document = r.document;
                                file.look.problem = problem;
                                // Expanded at once, while other files may still be in the reader;
                                // expand() sees `found` and does not do it again.
                                if (file.look.document)
                                    file.found = expandFile(m_unread[k], stop);
                            });
    // A stopped run gives no events, but the files kept so far stay in the shared cache for the
    // next fetch.
    return !stop;
}

namespace {
QList<CalendarOccurrences::Series> seriesOf(const CalendarDocument &document, const QString &path)
{
    // Events without a UID are named by the file: team.2024.ics gives team.2024. saveOccurrence
    // derives the same name, and the two must agree for such an event to be found again.
    return CalendarOccurrences::series(document, QFileInfo(path).completeBaseName());
}

QList<QString> uidsOf(const QList<CalendarOccurrences::Series> &series)
{
    QList<QString> out;
    out.reserve(series.size());
    for (const CalendarOccurrences::Series &s : series)
        out.append(s.uid);
    return out;
}

// The occurrences of one series up to `out`'s horizon, kept there.
void expandInto(Earliest &out, const CalendarOccurrences::Series &series, qsizetype file,
                const CalendarFolders::Folder &folder, Instant from, const std::atomic_bool &stop)
{
    // The horizon is read anew for each series, so once the list has been trimmed the later series
    // are expanded over a shorter span.
    const QList<CalendarEvent> events =
        CalendarOccurrences::expand(series, from, out.horizon(), CalendarOccurrences::maxOccurrences, &stop);
    QList<FolderFetch::Found> found;
    found.reserve(events.size());
    for (const CalendarEvent &e : events) {
        found.append(FolderFetch::Found{file, e});
        // The expansion knows only the series, so the calendar is filled in here; saveOccurrence
        // later finds the folder by this identifier.
        found.last().event.calendarID = folder.info.id;
        found.last().event.calendarTitle = folder.info.title;
    }
    out.add(std::move(found));
}
} // namespace

QList<FolderFetch::Found> FolderFetch::expandFile(qsizetype index, const std::atomic_bool &stop)
{
    const File &file = m_files.at(index);
    // The file must have a document by now; the caller checks it.
    const QList<CalendarOccurrences::Series> series = seriesOf(*file.look.document, file.path);
    m_shared->met(file.folder->info.id, uidsOf(series), file.path);
    Earliest out(m_to, maxEvents);
    for (const CalendarOccurrences::Series &s : series) {
        // What was found up to a stop is still returned, but read() then reports the stop and the
        // run drops it.
        if (stop)
            break;
        expandInto(out, s, index, *file.folder, m_from, stop);
    }
    return out.take();
}

std::optional<QList<CalendarEvent>> FolderFetch::expand(const std::atomic_bool &stop)
{
    // Every series of every file not expanded yet, each remembered with the
    // file it was met in; then expanded in shares, a large file's among
    // several threads.
    std::vector<QList<CalendarOccurrences::Series>> series(size_t(m_files.size()));
    inShares(m_files.size(), threadsFor(m_files.size()), [&](qsizetype, qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end && !stop; ++i) {
            const File &file = m_files.at(i);
            if (!file.look.document || file.found)
                continue;
            series[size_t(i)] = seriesOf(*file.look.document, file.path);
            m_shared->met(file.folder->info.id, uidsOf(series[size_t(i)]), file.path);
        }
    });
    struct One {
        qsizetype file;
        const CalendarOccurrences::Series *series;
    };
    // These pointers lead into `series`, which must not change until the shares below are done.
    std::vector<One> all;
    for (size_t i = 0; i < series.size(); ++i)
        for (const CalendarOccurrences::Series &s : series[i])
            all.push_back(One{qsizetype(i), &s});
    const int threads = threadsFor(qsizetype(all.size()));
    // Each share collects into a list of its own, so no lock is needed, and its horizon narrows by
    // its own finds alone.
    std::vector<Earliest> shares;
    for (int i = 0; i < threads; ++i)
        shares.emplace_back(m_to, maxEvents);
    inShares(qsizetype(all.size()), threads, [&](qsizetype share, qsizetype begin, qsizetype end) {
        Earliest &out = shares[size_t(share)];
        for (qsizetype i = begin; i < end && !stop; ++i)
            expandInto(out, *all[size_t(i)].series, all[size_t(i)].file, *m_files.at(all[size_t(i)].file).folder, m_from, stop);
    });
    if (stop)
        return std::nullopt;
    // Cutting each share to the limit first loses nothing: an occurrence among the earliest
    // `maxEvents` of all is also among the earliest of its share.
    Earliest merged(m_to, maxEvents);
    for (Earliest &s : shares)
        merged.add(s.take());
    // Adds the files that read() had already expanded, and empties their entries.
    for (File &file : m_files)
        if (file.found)
            merged.add(std::move(*std::exchange(file.found, std::nullopt)));
    QList<Found> found = merged.take();
    QList<CalendarEvent> out;
    out.reserve(found.size());
    for (Found &f : found)
        out.append(std::move(f.event));
    return out;
}

QList<CalendarFileProblem> FolderFetch::problems() const
{
    // Relies on the earlier steps having filled in `look`; the problems come out in the order the
    // files were listed.
    QList<CalendarFileProblem> out;
    for (const File &file : m_files)
        if (file.look.problem)
            out.append(CalendarFileProblem{file.folder->info.id, file.folder->info.title, QFileInfo(file.path).fileName(),
                                           *file.look.problem, file.look.size, CalendarFiles::maxBytes});
    return out;
}
