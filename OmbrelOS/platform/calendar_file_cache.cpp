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
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!stamp || stamp->size > CalendarFiles::maxBytes) {
        m_entries.remove(path);
        return out;
    }
    const auto cached = m_entries.constFind(path);
    const bool sameStamp = cached != m_entries.constEnd() && cached->stamp == *stamp;
    if (sameStamp && !cached->racy) {
        out.present = true;
        out.document = cached->document;
        return out;
    }
    const QByteArray known = sameStamp ? cached->digest : QByteArray();
    lock.unlock();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const qint64 readAt = QDateTime::currentMSecsSinceEpoch();
    out.present = true;
    out.text = CalendarFiles::readFrom(file);
    out.stamp = *stamp;
    out.digest = QCryptographicHash::hash(out.text, QCryptographicHash::Sha256);
    // A file changed within the file system's time resolution of the last
    // read can look unchanged by its stamp: its content decides. (File
    // times are the system clock's, so the system clock is what they are
    // compared with.)
    out.racy = stamp->mtime / 1000000 >= readAt - 2000;
    if (sameStamp && known == out.digest) {
        lock.lock();
        const auto again = m_entries.find(path);
        if (again != m_entries.end() && again->stamp == *stamp) {
            again->racy = out.racy;
            out.document = again->document;
            out.text.clear();
        }
    }
    return out;
}

void CalendarFileCache::keep(const QString &path, const Look &look, std::shared_ptr<const CalendarDocument> document, bool whole)
{
    ++m_parses;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A load that read the file before a later change (or the program's own
    // write) was kept does not put the older text back.
    if (const auto known = m_entries.constFind(path); known != m_entries.constEnd() && known->stamp.ctime > look.stamp.ctime)
        return;
    m_entries.insert(path, Entry{look.stamp, look.digest, look.racy, whole, std::move(document)});
}

void CalendarFileCache::wrote(const QString &path, const QByteArray &text, std::shared_ptr<const CalendarDocument> document)
{
    const std::optional<Stamp> stamp = stampOf(path);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!stamp) {
        m_entries.remove(path);
        return;
    }
    // Just written: its stamp alone cannot vouch for it yet.
    m_entries.insert(path, Entry{*stamp, QCryptographicHash::hash(text, QCryptographicHash::Sha256), true, true,
                                 std::move(document)});
}

bool CalendarFileCache::trusted(const QString &path, const QByteArray &text) const
{
    const QByteArray digest = QCryptographicHash::hash(text, QCryptographicHash::Sha256);
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_entries.constFind(path);
    return it != m_entries.constEnd() && it->whole && it->digest == digest;
}

void CalendarFileCache::forgetOthers(const QString &folder, const QSet<QString> &present)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end();)
        it = it.key().startsWith(folder) && !present.contains(it.key()) ? m_entries.erase(it) : std::next(it);
}
