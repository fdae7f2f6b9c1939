// One fetch of the calendar folders, step by step over a folder that
// changes between fetches: each file read once and again only when it
// changes, gone files forgotten, oversized ones left unread, and every
// series remembered with the file it was met in.
#include "testing.h"
#include "calendar_fixtures.h"
#include "calendar/services/folder_fetch.h"

#include <QFile>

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
        EXPECT_EQ(described(FolderFetch(shared, {folder}, from, to).run(never)), s.events);
        EXPECT_EQ(shared->files.parses() - before, s.reads);
    }
    // Where each series was met, for a save to write it back there.
    EXPECT_EQ(shared->source(QStringLiteral("c"), QStringLiteral("a@t")), path + QStringLiteral("/a.ics"));
    EXPECT_FALSE(shared->source(QStringLiteral("c"), QStringLiteral("n@t")));

    // A fetch told to stop gives nothing and reads nothing.
    folders.write(QStringLiteral("c"), QStringLiteral("d.ics"), file(QStringLiteral("d@t"), QStringLiteral("D")));
    const std::atomic_bool stop = true;
    const int before = shared->files.parses();
    EXPECT_TRUE(FolderFetch(shared, {folder}, from, to).run(stop).isEmpty());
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
        FolderFetch(std::make_shared<FolderFiles>(), {folder}, Days::local(2026, 1, 1), Days::local(2026, 2, 1)).run(never);
    const QStringList all = described(events);
    EXPECT_EQ(all.filter(QStringLiteral("Semanal")),
              (QStringList{QStringLiteral("01-05 10:00 Semanal Casa"), QStringLiteral("01-12 10:00 Semanal Casa"),
                           QStringLiteral("01-19 10:00 Semanal Casa"), QStringLiteral("01-26 10:00 Semanal Casa")}));
    EXPECT_EQ(all.filter(QStringLiteral("Nunca")).size(), 40);
    EXPECT_EQ(all.filter(QStringLiteral("01-07 08:00 Nunca")).size(), 40);
}
