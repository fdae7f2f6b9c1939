// The calendar folders' files as last read: an unchanged file is known
// without being read again, a changed one is read again, and what was read
// from an older state of a file never replaces a newer one.
#include "platform/calendar_file_cache.h"
#include "platform/calendar_read.h"

#include "calendar_text.h"
#include "testing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "faulty_folder.h"

using namespace calendarText;

namespace {
// Writes `text` at `path`; `settled`: an hour old, as files a sync tool
// wrote long ago.
void put(const QString &path, const QByteArray &text, bool settled = true)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
    f.flush();
    if (settled)
        f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
}

std::shared_ptr<const CalendarDocument> documentOf(const QByteArray &uid)
{
    auto d = std::make_shared<CalendarDocument>();
    d->events.append(CalendarComponent{});
    d->events[0].uid = QString::fromUtf8(uid);
    return d;
}
} // namespace

TEST(CalendarFileCache, AFileIsKnownUntilItChanges)
{
    enum class Seen { absent, toRead, known };
    using Kind = CalendarFileProblem::Kind;
    struct Case {
        const char *what;
        std::function<void(const QString &path)> before; // after a first look, kept whole
        Seen seen;
        bool settled = true; // the file was written long before the first look
        std::optional<Kind> problem = std::nullopt; // what the look says of it
        bool denied = false; // its user may no longer open it
    } cases[] = {
        {"unchanged", [](const QString &) {}, Seen::known},
        // Too recent for its stamp to vouch for it: its content does.
        {"unchanged, written just before it was read", [](const QString &) {}, Seen::known, false},
        {"rewritten with other text", [](const QString &p) { put(p, calendar({event("b").trimmed()})); }, Seen::toRead},
        {"replaced by a larger text than any calendar",
         [](const QString &p) { put(p, QByteArray(CalendarFiles::maxBytes + 1, 'x')); }, Seen::absent, true, Kind::tooLarge},
        {"no longer readable by its user", [](const QString &) {}, Seen::absent, true, Kind::unreadable, true},
        {"removed", [](const QString &p) { QFile::remove(p); }, Seen::absent},
        {"replaced by a folder",
         [](const QString &p) {
             QFile::remove(p);
             QDir().mkpath(p);
         },
         Seen::absent},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("e%1.ics").arg(n++));
        put(path, calendar({event("a").trimmed()}), c.settled);
        CalendarFileCache cache;
        const CalendarFileCache::Look first = cache.look(path);
        ASSERT_TRUE(first.present);
        ASSERT_FALSE(first.document);
        cache.keep(path, first, documentOf("a"));
        c.before(path);
        // Changed again, so that it must be read again.
        if (c.denied)
            put(path, calendar({event("c").trimmed()}));
        std::optional<FaultyFolder> denied;
        if (c.denied)
            denied.emplace(path, FAULTY_FOLDER_DENIED);
        const CalendarFileCache::Look again = cache.look(path);
        denied.reset();
        const Seen seen = !again.present ? Seen::absent : again.document ? Seen::known : Seen::toRead;
        EXPECT_EQ(int(seen), int(c.seen));
        EXPECT_EQ(again.problem, c.problem);
        if (seen == Seen::known) {
            EXPECT_EQ(uids(*again.document), QStringList{"a"});
        }
    }
}

TEST(CalendarFileCache, AnOlderReadingNeverReplacesANewerOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("e.ics"));
    const QByteArray old = calendar({event("velho").trimmed()});
    put(path, old);
    CalendarFileCache cache;
    // A load looks at the file; it is replaced before that load keeps it.
    const CalendarFileCache::Look before = cache.look(path);
    QThread::msleep(20);
    const QByteArray newer = calendar({event("novo").trimmed()});
    put(path + QStringLiteral(".tmp"), newer);
    QFile::remove(path);
    QFile::rename(path + QStringLiteral(".tmp"), path);
    cache.wrote(path, newer, documentOf("novo"));
    cache.keep(path, before, documentOf("velho"));
    EXPECT_TRUE(cache.trusted(path, newer));
    EXPECT_FALSE(cache.trusted(path, old));

    // Only a text read whole is trusted; a file given up on is known, as
    // nothing, until it changes.
    const QString slow = dir.filePath(QStringLiteral("lento.ics"));
    put(slow, old);
    const CalendarFileCache::Look look = cache.look(slow);
    cache.keep(slow, look, std::make_shared<CalendarDocument>(), CalendarFileProblem::Kind::tooSlow);
    EXPECT_FALSE(cache.trusted(slow, old));
    ASSERT_TRUE(cache.look(slow).document);
    EXPECT_TRUE(cache.look(slow).document->events.isEmpty());
    EXPECT_EQ(cache.look(slow).problem, CalendarFileProblem::Kind::tooSlow);

    // Files gone from a folder are forgotten; the others stay.
    cache.forgetOthers(dir.path() + QLatin1Char('/'), {slow});
    EXPECT_FALSE(cache.trusted(path, newer));
    EXPECT_TRUE(cache.look(slow).document);
}
