// One fetch of the calendar folders, step by step over a folder that
// changes between fetches: each file read once and again only when it
// changes, gone files forgotten, oversized ones left unread, and every
// series remembered with the file it was met in.
#include "testing.h"
#include "calendar_fixtures.h"
#include "calendar/occurrences.h"
#include "calendar/services/folder_fetch.h"
#include "faulty_folder.h"
#include "google_export.h"
#include "platform/calendar_read.h"

#include <QFile>
#include <QFileInfo>

namespace {
using fixture::ics;
using fixture::vevent;

QStringList described(const QList<CalendarEvent> &events)
{
    return pluck(events, [](const CalendarEvent &e) -> QString {
        return e.start.toDateTime().toString(QStringLiteral("MM-dd HH:mm ")) + e.title.value_or(QString()) + QLatin1Char(' ')
             + e.calendarTitle;
    });
}

QByteArray file(const QString &uid, const QString &title, const QStringList &more = {})
{
    return ics(vevent(uid, QStringList{QStringLiteral("SUMMARY:") + title, QStringLiteral("DTSTART:20260105T100000Z"),
                                       QStringLiteral("DTEND:20260105T110000Z")}
                               + more));
}
} // namespace

TEST(FolderFetch, EachStepReadsOnlyWhatChanged)
{
    fixture::CalendarFolders folders;
    const QString path = folders.calendar(QStringLiteral("c"));
    const CalendarFolders::Folder folder{CalendarInfo{QStringLiteral("c"), QStringLiteral("Casa"), true}, path};
    auto shared = std::make_shared<FolderFiles>();
    struct Step {
        const char *what;
        std::function<void()> change;
        QStringList events;
        int reads;
    } steps[] = {
        {"a new folder: every file read once",
         [&] {
             folders.write(QStringLiteral("c"), QStringLiteral("a.ics"), file(QStringLiteral("a@t"), QStringLiteral("A")));
             folders.write(QStringLiteral("c"), QStringLiteral("b.ics"),
                           file(QStringLiteral("b@t"), QStringLiteral("B"), {QStringLiteral("RRULE:FREQ=DAILY;COUNT=2")}));
         },
         {QStringLiteral("01-05 10:00 A Casa"), QStringLiteral("01-05 10:00 B Casa"), QStringLiteral("01-06 10:00 B Casa")},
         2},
        {"nothing changed: nothing read", [] {},
         {QStringLiteral("01-05 10:00 A Casa"), QStringLiteral("01-05 10:00 B Casa"), QStringLiteral("01-06 10:00 B Casa")},
         0},
        {"one file rewritten: it alone read",
         [&] { folders.write(QStringLiteral("c"), QStringLiteral("a.ics"), file(QStringLiteral("a@t"), QStringLiteral("A2"))); },
         {QStringLiteral("01-05 10:00 A2 Casa"), QStringLiteral("01-05 10:00 B Casa"), QStringLiteral("01-06 10:00 B Casa")},
         1},
        {"a file removed: its events go", [&] { QFile::remove(path + QStringLiteral("/b.ics")); },
         {QStringLiteral("01-05 10:00 A2 Casa")}, 0},
        {"a file larger than any calendar, and one not named .ics: left unread",
         [&] {
             folders.write(QStringLiteral("c"), QStringLiteral("grande.ics"), QByteArray(CalendarFiles::maxBytes + 1, ' '));
             folders.write(QStringLiteral("c"), QStringLiteral("notas.txt"), file(QStringLiteral("n@t"), QStringLiteral("N")));
         },
         {QStringLiteral("01-05 10:00 A2 Casa")}, 0},
    };
    const Instant from = Days::local(2026, 1, 1), to = Days::local(2026, 2, 1);
    const std::atomic_bool never = false;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        const int before = shared->files.parses();
        EXPECT_EQ(described(FolderFetch(shared, {folder}, from, to).run(never).events), s.events);
        EXPECT_EQ(shared->files.parses() - before, s.reads);
    }
    // Where each series was met, for a save to write it back there.
    EXPECT_EQ(shared->source(QStringLiteral("c"), QStringLiteral("a@t")), path + QStringLiteral("/a.ics"));
    EXPECT_FALSE(shared->source(QStringLiteral("c"), QStringLiteral("n@t")));

    // A fetch told to stop gives nothing and reads nothing.
    folders.write(QStringLiteral("c"), QStringLiteral("d.ics"), file(QStringLiteral("d@t"), QStringLiteral("D")));
    const std::atomic_bool stop = true;
    const int before = shared->files.parses();
    EXPECT_TRUE(FolderFetch(shared, {folder}, from, to).run(stop).events.isEmpty());
    EXPECT_EQ(shared->files.parses(), before);
}

// A file's events never vanish because of its neighbours: forty rules no
// day can meet (30 February) beside a weekly meeting cost the reading
// helper nothing, so the file is read within its budget and each of them
// shows its first start, the meeting every week.
TEST(FolderFetch, RulesThatNeverMeetCostTheirFileNothing)
{
    fixture::CalendarFolders folders;
    const QString path = folders.calendar(QStringLiteral("c"));
    const CalendarFolders::Folder folder{CalendarInfo{QStringLiteral("c"), QStringLiteral("Casa"), true}, path};
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines += vevent(QStringLiteral("nunca-%1@t").arg(i),
                        {QStringLiteral("SUMMARY:Nunca %1").arg(i), QStringLiteral("DTSTART:20260107T080000Z"),
                         QStringLiteral("DTEND:20260107T081500Z"), QStringLiteral("RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30")});
    lines += vevent(QStringLiteral("semanal@t"),
                    {QStringLiteral("SUMMARY:Semanal"), QStringLiteral("DTSTART:20260105T100000Z"),
                     QStringLiteral("DTEND:20260105T110000Z"), QStringLiteral("RRULE:FREQ=WEEKLY")});
    folders.write(QStringLiteral("c"), QStringLiteral("muitas.ics"), ics(lines));
    const std::atomic_bool never = false;
    const QList<CalendarEvent> events =
        FolderFetch(std::make_shared<FolderFiles>(), {folder}, Days::local(2026, 1, 1), Days::local(2026, 2, 1)).run(never).events;
    const QStringList all = described(events);
    EXPECT_EQ(all.filter(QStringLiteral("Semanal")),
              (QStringList{QStringLiteral("01-05 10:00 Semanal Casa"), QStringLiteral("01-12 10:00 Semanal Casa"),
                           QStringLiteral("01-19 10:00 Semanal Casa"), QStringLiteral("01-26 10:00 Semanal Casa")}));
    EXPECT_EQ(all.filter(QStringLiteral("Nunca")).size(), 40);
    EXPECT_EQ(all.filter(QStringLiteral("01-07 08:00 Nunca")).size(), 40);
}

// A Google export of years of a busy calendar, larger than a megabyte,
// shows its events: the folder's fetch gives what reading the file whole in
// this process gives.
TEST(FolderFetch, ALargeExportShowsItsEvents)
{
    fixture::CalendarFolders folders;
    const QString path = folders.calendar(QStringLiteral("c"));
    const CalendarFolders::Folder folder{CalendarInfo{QStringLiteral("c"), QStringLiteral("Casa"), true}, path};
    const QByteArray text = fixture::googleExport(4778);
    ASSERT_GT(text.size(), 1 << 20);
    folders.write(QStringLiteral("c"), QStringLiteral("google.ics"), text);
    const Instant from = Days::local(2019, 1, 1), to = Days::local(2020, 1, 1);

    CalendarZones zones;
    const std::shared_ptr<const CalendarDocument> whole = CalendarFiles::read(text, zones);
    QList<CalendarEvent> expected;
    for (const CalendarOccurrences::Series &s : CalendarOccurrences::series(*whole, QStringLiteral("google")))
        for (CalendarEvent e : CalendarOccurrences::expand(s, from, to)) {
            e.calendarTitle = QStringLiteral("Casa");
            expected.append(e);
        }
    std::stable_sort(expected.begin(), expected.end(), [](const CalendarEvent &a, const CalendarEvent &b) { return a.start < b.start; });
    ASSERT_GT(expected.size(), 500);

    const std::atomic_bool never = false;
    const CalendarFetched fetched = FolderFetch(std::make_shared<FolderFiles>(), {folder}, from, to).run(never);
    EXPECT_EQ(described(fetched.events), described(expected));
    EXPECT_TRUE(fetched.problems.isEmpty());
}

// A file whose events cannot be shown is named with its reason by every
// fetch until it changes: one too large, one its user cannot open, one that
// is no calendar, one too slow to read. The others' events come.
TEST(FolderFetch, EachFileThatCannotBeShownIsNamedWithItsReason)
{
    using Kind = CalendarFileProblem::Kind;
    fixture::CalendarFolders folders;
    const QString path = folders.calendar(QStringLiteral("c"));
    const CalendarFolders::Folder folder{CalendarInfo{QStringLiteral("c"), QStringLiteral("Casa"), true}, path};
    folders.write(QStringLiteral("c"), QStringLiteral("bom.ics"), file(QStringLiteral("b@t"), QStringLiteral("Bom")));
    QFile large(folders.write(QStringLiteral("c"), QStringLiteral("grande.ics"), {}));
    ASSERT_TRUE(large.resize(CalendarFiles::maxBytes + 1));
    folders.write(QStringLiteral("c"), QStringLiteral("nada.ics"), "<html>Página não encontrada</html>");
    folders.write(QStringLiteral("c"), QStringLiteral("lento.ics"), fixture::slowToParse());
    const QString closed =
        folders.write(QStringLiteral("c"), QStringLiteral("fechado.ics"), file(QStringLiteral("f@t"), QStringLiteral("Fechado")));
    auto shared = std::make_shared<FolderFiles>();
    shared->reading.budgetMs = 300;
    const Instant from = Days::local(2026, 1, 1), to = Days::local(2026, 2, 1);
    const std::atomic_bool never = false;
    const auto problems = [&](const CalendarFetched &f) {
        return pluck(f.problems, [](const CalendarFileProblem &p) {
            return QStringLiteral("%1 %2 %3 %4").arg(p.calendarTitle, p.file).arg(int(p.kind)).arg(p.size);
        });
    };
    const auto problem = [&](const char *name, Kind kind) {
        return QStringLiteral("Casa %1 %2 %3").arg(QLatin1String(name)).arg(int(kind)).arg(QFileInfo(path + QLatin1Char('/') + QLatin1String(name)).size());
    };
    const QStringList expected{problem("fechado.ics", Kind::unreadable), problem("grande.ics", Kind::tooLarge),
                               problem("lento.ics", Kind::tooSlow), problem("nada.ics", Kind::notCalendar)};
    {
        const FaultyFolder denied(closed, FAULTY_FOLDER_DENIED);
        const CalendarFetched first = FolderFetch(shared, {folder}, from, to).run(never);
        EXPECT_EQ(described(first.events), QStringList{QStringLiteral("01-05 10:00 Bom Casa")});
        EXPECT_EQ(problems(first), expected);
        // Nothing changed: nothing read again, and the same said.
        const int reads = shared->files.parses();
        EXPECT_EQ(problems(FolderFetch(shared, {folder}, from, to).run(never)), expected);
        EXPECT_EQ(shared->files.parses(), reads);
    }
    // Mended or gone, they are no longer named.
    folders.write(QStringLiteral("c"), QStringLiteral("nada.ics"), file(QStringLiteral("n@t"), QStringLiteral("Nada")));
    QFile::remove(path + QStringLiteral("/grande.ics"));
    QFile::remove(path + QStringLiteral("/lento.ics"));
    const CalendarFetched mended = FolderFetch(shared, {folder}, from, to).run(never);
    EXPECT_TRUE(mended.problems.isEmpty());
    EXPECT_EQ(described(mended.events).size(), 3);
}
