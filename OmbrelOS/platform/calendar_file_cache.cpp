#include "platform/calendar_file_cache.h"
#include "platform/calendar_read.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <sys/stat.h>

namespace {
std::optional<CalendarFileCache::Stamp> stampOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return CalendarFileCache::Stamp{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
                                    qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                                    qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}
} // namespace

CalendarFileCache::Look CalendarFileCache::look(const QString &path)
{
    Look out;
    const std::optional<Stamp> stamp = stampOf(path);
    if (!stamp || stamp->size > CalendarFiles::maxBytes) {
        std::lock_guard<std::shared_mutex> lock(m_mutex);
        m_entries.remove(path);
        if (stamp) {
            out.problem = CalendarFileProblem::Kind::tooLarge;
            out.size = stamp->size;
        }
        return out;
    }
    out.size = stamp->size;
    bool sameStamp = false;
    QByteArray known;
    {
        // Looked up by the threads of a load at once.
        std::shared_lock<std::shared_mutex> lock(m_mutex);
        const auto cached = m_entries.constFind(path);
        sameStamp = cached != m_entries.constEnd() && cached->stamp == *stamp;
        if (sameStamp && !cached->racy) {
            out.present = true;
            out.document = cached->document;
            out.problem = cached->problem;
            return out;
        }
        if (sameStamp)
            known = cached->digest;
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.problem = CalendarFileProblem::Kind::unreadable;
        return out;
    }
    const qint64 readAt = QDateTime::currentMSecsSinceEpoch();
    out.present = true;
    out.text = CalendarFiles::readFrom(file);
    if (file.error() != QFileDevice::NoError) {
        // A disk that fails part-way: what came is not the file.
        out = Look{};
        out.problem = CalendarFileProblem::Kind::unreadable;
        out.size = stamp->size;
        return out;
    }
    out.stamp = *stamp;
    // A file changed within the file system's time resolution of the last
    // read can look unchanged by its stamp: its content decides. (File
    // times are the system clock's, so the system clock is what they are
    // compared with.)
    out.racy = stamp->mtime / 1000000 >= readAt - 2000;
    if (!sameStamp)
        return out;
    out.digest = digestOf(out.text);
    if (known == out.digest) {
        std::lock_guard<std::shared_mutex> lock(m_mutex);
        const auto again = m_entries.find(path);
        if (again != m_entries.end() && again->stamp == *stamp) {
            again->racy = out.racy;
            out.document = again->document;
            out.problem = again->problem;
            out.text.clear();
        }
    }
    return out;
}

QByteArray CalendarFileCache::digestOf(const QByteArray &text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Blake2b_256);
}

void CalendarFileCache::keep(const QString &path, const Look &look, std::shared_ptr<const CalendarDocument> document,
                             std::optional<CalendarFileProblem::Kind> problem)
{
    // Read whole: its events are the file's own, and the program may write
    // it back. A text that is no calendar is read whole too.
    const bool whole = !problem || *problem == CalendarFileProblem::Kind::notCalendar;
    ++m_parses;
    const QByteArray digest = look.digest.isEmpty() && !look.text.isEmpty() ? digestOf(look.text) : look.digest;
    std::lock_guard<std::shared_mutex> lock(m_mutex);
    // A load that read the file before a later change (or the program's own
    // write) was kept does not put the older text back.
    if (const auto known = m_entries.constFind(path); known != m_entries.constEnd() && known->stamp.ctime > look.stamp.ctime)
        return;
    m_entries.insert(path, Entry{look.stamp, digest, look.racy, whole, problem, std::move(document)});
}

void CalendarFileCache::wrote(const QString &path, const QByteArray &text, std::shared_ptr<const CalendarDocument> document)
{
    const std::optional<Stamp> stamp = stampOf(path);
    std::lock_guard<std::shared_mutex> lock(m_mutex);
    if (!stamp) {
        m_entries.remove(path);
        return;
    }
    // Just written: its stamp alone cannot vouch for it yet.
    m_entries.insert(path, Entry{*stamp, digestOf(text), true, true,
                                 std::nullopt, std::move(document)});
}

std::shared_ptr<const CalendarDocument> CalendarFileCache::trusted(const QString &path, const QByteArray &text) const
{
    const QByteArray digest = digestOf(text);
    std::shared_lock<std::shared_mutex> lock(m_mutex);
    const auto it = m_entries.constFind(path);
    if (it == m_entries.constEnd() || !it->whole || it->digest != digest)
        return nullptr;
    return it->document ? it->document : std::make_shared<CalendarDocument>();
}

void CalendarFileCache::forgetOthers(const QString &folder, const QSet<QString> &present)
{
    std::lock_guard<std::shared_mutex> lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end();)
        it = it.key().startsWith(folder) && !present.contains(it.key()) ? m_entries.erase(it) : std::next(it);
}
