// Changing one occurrence in the calendar folders: only the occurrence
// changes, only in the file it came from, and a refused write leaves the
// file as it was.
#include "testing.h"
#include "calendar_fixtures.h"
#include "faulty_folder.h"

#include <QFile>
#include <QTimeZone>
#include <algorithm>
#include <thread>

namespace {
using fixture::ics;
using fixture::vevent;

// Cut to the minute with the year first, so an occurrence can be compared as plain text with the
// expected lists.
QString local(Instant i) { return i.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")); }

// Opened without the text flag, so the bytes arrive as they are on disk. The checks for lines
// ending in \r\n depend on that.
QByteArray read(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Each test gets its own instance, so what one test writes is not seen by the next. A test first
// adds the calendar files it needs, then builds its store over the same root, takes an occurrence
// from a query and hands it to the save. What came of it is checked twice: through a new query and
// in the bytes of the file.
class CalendarWrite : public ::testing::Test {
protected:
    // Access is given here so that a test starts from the state in which saving can work. The test
    // about lost access takes it back itself with grant(false).
    void SetUp() override
    {
        folders.grant();
        folders.acceptance();
        standupFile = folders.root + QStringLiteral("/trabalho/standup.ics");
    }

    // The occurrence of `itemID` in `calendar` that starts at `start`, as a query gives it.
    std::optional<CalendarEvent> at(FolderCalendarStore &store, const QString &calendar, const QString &itemID, Instant start)
    {
        // All occurrences of a series share one itemID, so the exact start is what tells them
        // apart. The window reaches a day to each side: for 7 January 09:00 it runs from the 6th
        // 09:00 to the 8th 09:00, and the comparison then drops the neighbours. An occurrence that
        // has been moved is found at its new start, not at its old one.
        for (const CalendarEvent &e : store.events({calendar}, Days::addDays(start, -1), Days::addDays(start, 1)))
            if (e.itemID == itemID && e.start == start)
                return e;
        // The callers put the result through ASSERT_TRUE before they dereference it, so a missing
        // occurrence ends the test there.
        return std::nullopt;
    }
    // Lists the series in the order the query gives it. `to` is the midnight that ends the range,
    // so its own day is left out: from the 7th to the 8th gives just what stands on the 7th.
    QStringList standups(FolderCalendarStore &store, QDate from, QDate to)
    {
        QStringList out;
        for (const CalendarEvent &e : store.events({QStringLiteral("trabalho")}, Days::startOfDay(from), Days::startOfDay(to)))
            if (e.itemID == QStringLiteral("standup@teste"))
                out << local(e.start) + QLatin1Char(' ') + e.title.value_or(QString());
        return out;
    }
    // The notes and the place are the same for every caller and the event is timed, so a test
    // about whole days has to set allDay afterwards.
    static EventValues values(const QString &title, Instant start, Instant end)
    {
        return EventValues{title, QStringLiteral("Levar números"), QStringLiteral("Sala 2"), start, end, false};
    }

    fixture::CalendarFolders folders;
    QString standupFile;
};
} // namespace

// Three saves reach their target in three ways: an occurrence that so far comes from the rule, the
// same one after it has an override, and one whose override was in the file from the start. The
// count of RECURRENCE-ID lines tells a rewrite from an addition: the first save takes it to 2, and
// the other two must leave it there.
TEST_F(CalendarWrite, ChangingOneOccurrenceOfASeriesWritesOneOverrideAndRewritesItTheNextTime)
{
    FolderCalendarStore store(folders.root, folders.preferences);
    const std::optional<CalendarEvent> seventh = at(store, QStringLiteral("trabalho"), QStringLiteral("standup@teste"),
                                                    Days::local(2026, 1, 7, 9));
    ASSERT_TRUE(seventh);

    EventSave saved = store.saveOccurrence(
        *seventh, values(QStringLiteral("Revisão trimestral"), Days::local(2026, 1, 7, 10), Days::local(2026, 1, 7, 11)));
    ASSERT_EQ(saved.outcome, EventSave::Outcome::saved) << saved.reason.toStdString();
    EXPECT_EQ(saved.event.title, QStringLiteral("Revisão trimestral"));
    EXPECT_EQ(saved.event.start, Days::local(2026, 1, 7, 10));
    // The start moves to 10:00 but the original start stays at 09:00, the hour the rule gives. It
    // is the lasting name of the occurrence within its series, and the next save needs it to find
    // the override again.
    EXPECT_EQ(saved.event.originalStart, Days::local(2026, 1, 7, 9));
    EXPECT_EQ(saved.event.notes, QStringLiteral("Levar números"));
    EXPECT_EQ(saved.event.location, QStringLiteral("Sala 2"));
    // The days before and after keep their title and hour, which shows that the change did not
    // reach the series itself. The old 09:00 entry of the 7th must be gone as well, or the list
    // would have four lines.
    EXPECT_EQ(standups(store, QDate(2026, 1, 6), QDate(2026, 1, 9)),
              (QStringList{QStringLiteral("2026-01-06 09:00 Reunião diária"),
                           QStringLiteral("2026-01-07 10:00 Revisão trimestral"),
                           QStringLiteral("2026-01-08 09:00 Reunião diária")}));
    const QByteArray once = read(standupFile);
    EXPECT_EQ(once.count("RECURRENCE-ID"), 2); // the moved 5 January, and this one
    // RECURRENCE-ID names the place in the series that is replaced, 09:00, while DTSTART says
    // where the occurrence now stands, 10:00. Both keep the zone of the series instead of turning
    // into UTC.
    EXPECT_TRUE(once.contains("RECURRENCE-ID;TZID=Europe/Lisbon:20260107T090000")) << once.constData();
    EXPECT_TRUE(once.contains("DTSTART;TZID=Europe/Lisbon:20260107T100000")) << once.constData();
    // The rule stays with the series. A copy of it in the override would count 2 here and would
    // make the override repeat as well.
    EXPECT_EQ(once.count("RRULE:FREQ=DAILY"), 1);

    // The same occurrence again, from where it now stands: the same override.
    saved = store.saveOccurrence(saved.event, values(QStringLiteral("Revisão"), Days::local(2026, 1, 7, 16),
                                                     Days::local(2026, 1, 7, 17)));
    ASSERT_EQ(saved.outcome, EventSave::Outcome::saved);
    const QByteArray twice = read(standupFile);
    // An override added beside the first, for instance one named by the 10:00 start, would make
    // this 3.
    EXPECT_EQ(twice.count("RECURRENCE-ID"), 2) << twice.constData();
    // A single line means that neither the 09:00 of the rule nor the 10:00 of the first save is
    // still shown.
    EXPECT_EQ(standups(store, QDate(2026, 1, 7), QDate(2026, 1, 8)), QStringList{QStringLiteral("2026-01-07 16:00 Revisão")});

    // The occurrence the file had already moved is changed in its own override.
    const std::optional<CalendarEvent> fifth = at(store, QStringLiteral("trabalho"), QStringLiteral("standup@teste"),
                                                  Days::local(2026, 1, 5, 14));
    // The file already had the 5th at 14:00, so that is the start to look for, although the rule
    // puts it at 09:00.
    ASSERT_TRUE(fifth);
    ASSERT_EQ(store.saveOccurrence(*fifth, values(QStringLiteral("Mudada outra vez"), Days::local(2026, 1, 5, 15),
                                                  Days::local(2026, 1, 5, 16)))
                  .outcome,
              EventSave::Outcome::saved);
    // Still the two overrides, for the 5th and the 7th, after three saves.
    EXPECT_EQ(read(standupFile).count("RECURRENCE-ID"), 2);
    EXPECT_EQ(standups(store, QDate(2026, 1, 5), QDate(2026, 1, 6)),
              QStringList{QStringLiteral("2026-01-05 15:00 Mudada outra vez")});
}

TEST_F(CalendarWrite, ASingleEventKeepsItsZoneTakesItsTextsAsTypedAndGoesAllDayAndBack)
{
    const QString path = folders.root + QStringLiteral("/trabalho/nova-iorque.ics");
    // Set before the save so that the check further down can tell whether the rewritten file keeps
    // the permissions of the old one, here read for the group and nothing for others.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    FolderCalendarStore store(folders.root, folders.preferences);
    // New York is five hours behind UTC in January, so 15:00 UTC is 10:00 there.
    const Instant start = Instant::fromDateTime(QDateTime(QDate(2026, 1, 10), QTime(15, 0), Qt::UTC));
    const std::optional<CalendarEvent> call = at(store, QStringLiteral("trabalho"), QStringLiteral("ny@teste"), start);
    ASSERT_TRUE(call);

    // The title holds the characters that iCalendar text must escape (comma, semicolon, backslash)
    // and blanks at both ends that must survive. The times are 16:00 and 18:00 UTC, which the file
    // has to show as 11:00 and 13:00 in New York. The empty place is there to tell emptying a
    // field from removing it.
    EventValues v{QStringLiteral("  Chamada, longa; dupla\\  "), QStringLiteral("linha 1\nlinha 2"), QString(),
                  start.addSeconds(3600), start.addSeconds(3 * 3600), false};
    ASSERT_EQ(store.saveOccurrence(*call, v).outcome, EventSave::Outcome::saved);
    const QByteArray text = read(path);
    EXPECT_TRUE(text.contains("DTSTART;TZID=America/New_York:20260110T110000")) << text.constData();
    EXPECT_TRUE(text.contains("DTEND;TZID=America/New_York:20260110T130000")) << text.constData();
    // An event may have DTEND or DURATION but not both, so with the DTEND above no DURATION may be
    // left.
    EXPECT_FALSE(text.contains("DURATION"));
    // This event does not repeat, so it is changed in its own lines and there is no series for an
    // override to refer to.
    EXPECT_FALSE(text.contains("RECURRENCE-ID"));
    EXPECT_TRUE(text.contains("LOCATION:\r\n")) << text.constData(); // emptied, not removed
    EXPECT_TRUE(text.contains("SUMMARY:  Chamada\\, longa\\; dupla\\\\  \r\n")) << text.constData(); // as typed
    // On Unix Qt reports the rights of the current user next to those of the owner. They depend on
    // who runs the test, so they are masked out before comparing.
    const QFileDevice::Permissions user = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    EXPECT_EQ(QFile::permissions(path) & ~user, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    // The occurrence is looked up again at its new start, and this fresh copy is what the next
    // save gets: `call` still names the old start.
    std::optional<CalendarEvent> after = at(store, QStringLiteral("trabalho"), QStringLiteral("ny@teste"), v.start);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->title, v.title); // read back as the file holds it, blanks and all
    EXPECT_EQ(after->notes, v.notes);
    // An optional without a value does not equal QString(), so this holds only if a place was read
    // and is empty.
    EXPECT_EQ(after->location, QString()); // emptied, not gone
    EXPECT_EQ(after->end, v.end);

    // All day: dates, the end the day after the last day.
    v.allDay = true;
    // The end is given as noon on the 11th, so the 11th is the last day. DTEND is exclusive for
    // dates, which makes it the 12th in the file, and the event reads back as ending at midnight
    // on the 12th, not at the noon that was passed in.
    v.start = Days::local(2026, 1, 10);
    v.end = Days::local(2026, 1, 11, 12);
    ASSERT_EQ(store.saveOccurrence(*after, v).outcome, EventSave::Outcome::saved);
    EXPECT_TRUE(read(path).contains("DTSTART;VALUE=DATE:20260110")) << read(path).constData();
    EXPECT_TRUE(read(path).contains("DTEND;VALUE=DATE:20260112"));
    // Read again because the start is now midnight on the 10th. A save that names the earlier
    // start would no longer match the calendar.
    after = at(store, QStringLiteral("trabalho"), QStringLiteral("ny@teste"), v.start);
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->allDay);
    EXPECT_EQ(after->end, Days::local(2026, 1, 12));

    // Timed again: UTC, which every reader places alike.
    v.allDay = false;
    // Dates carry no zone, so after the whole-day save the file no longer says New York for this
    // event and there is no zone to go back to. Nine o'clock local is 09:00Z here, since the local
    // offset is zero in January.
    v.start = Days::local(2026, 1, 10, 9);
    v.end = Days::local(2026, 1, 10, 10);
    ASSERT_EQ(store.saveOccurrence(*after, v).outcome, EventSave::Outcome::saved);
    EXPECT_TRUE(read(path).contains("DTSTART:20260110T090000Z")) << read(path).constData();
    ASSERT_TRUE(at(store, QStringLiteral("trabalho"), QStringLiteral("ny@teste"), v.start));
    // X-LIC-ERROR is the property libical puts into a component when it could not parse part of
    // it. After three rounds of reading and writing none may have reached the file.
    EXPECT_FALSE(read(path).contains("X-LIC-ERROR")) << "the reader's notes are not written back";
}

TEST_F(CalendarWrite, NothingIsWrittenWhereTheOccurrenceOrTheRightToChangeItIsGone)
{
    // Its bytes are kept in `outside`, so the end of the test can compare the whole file and not
    // just one line.
    const QString other = folders.dir.path() + QStringLiteral("/fora.ics");
    const QByteArray outside = ics(vevent(QStringLiteral("fora@teste"), {QStringLiteral("SUMMARY:Fora"),
                                                                         QStringLiteral("DTSTART:20260108T100000Z"),
                                                                         QStringLiteral("DTEND:20260108T110000Z")}));
    QFile f(other);
    f.open(QIODevice::WriteOnly);
    f.write(outside);
    // Closed before the store reads the folder, so that the buffered bytes are on disk by then.
    f.close();
    // The event behind the link is listed like others in the folder, as the lookup of fora@teste
    // below requires. It is writing through the link that must be refused.
    QFile::link(other, folders.root + QStringLiteral("/pessoal/ligacao.ics"));
    const QString dinner = folders.write(
        QStringLiteral("pessoal"), QStringLiteral("jantar.ics"),
        ics(vevent(QStringLiteral("jantar@teste"), {QStringLiteral("SUMMARY:Jantar"), QStringLiteral("DTSTART:20260102T200000Z"),
                                                    QStringLiteral("DTEND:20260102T220000Z")})));
    // On Unix a file's own write permission does not stop it from being replaced through a rename
    // in its folder. The save therefore has to respect this permission whichever way it writes.
    QFile::setPermissions(dinner, QFileDevice::ReadOwner | QFileDevice::ReadGroup);

    FolderCalendarStore store(folders.root, folders.preferences);
    // Takes the first occurrence of an item within two months, since these cases need no exact
    // start. EXPECT_NE is used because an ASSERT cannot return from a lambda that gives a value; a
    // missing item then yields an empty event and the test goes on to report it.
    const auto one = [&](const QString &calendar, const QString &item) {
        const QList<CalendarEvent> all = store.events({calendar}, Days::local(2025, 12, 1), Days::local(2026, 2, 1));
        const auto it = std::find_if(all.begin(), all.end(), [&](const CalendarEvent &e) { return e.itemID == item; });
        EXPECT_NE(it, all.end()) << item.toStdString();
        return it == all.end() ? CalendarEvent{} : *it;
    };
    const CalendarEvent newYear = one(QStringLiteral("feriados"), QStringLiteral("ano-novo@teste"));
    const CalendarEvent linked = one(QStringLiteral("pessoal"), QStringLiteral("fora@teste"));
    const CalendarEvent readOnlyFile = one(QStringLiteral("pessoal"), QStringLiteral("jantar@teste"));
    CalendarEvent moved = one(QStringLiteral("trabalho"), QStringLiteral("ny@teste"));
    // The item itself still exists at its real start, so finding it by its identity is not enough:
    // the save must compare the start too and treat a minute's difference as an occurrence that is
    // gone.
    moved.start = moved.start.addSeconds(60); // the calendar has it elsewhere now
    const QByteArray before = read(standupFile);
    const EventValues v = values(QStringLiteral("Mudado"), Days::local(2026, 1, 8, 10), Days::local(2026, 1, 8, 11));

    // `what` is printed with a failure, as the loop runs the same checks for each row.
    struct Case {
        const char *what;
        CalendarEvent occurrence;
        EventSave::Outcome outcome;
    };
    // The two outcomes are kept apart. `unavailable` stands for an occurrence that is no longer
    // there or may not be changed; `refused` is a write that was turned down and comes with a
    // reason for the user, which is why just that row has its text checked.
    for (const Case &c : {Case{"read-only calendar", newYear, EventSave::Outcome::unavailable},
                          Case{"read-only file", readOnlyFile, EventSave::Outcome::unavailable},
                          Case{"moved in the calendar", moved, EventSave::Outcome::unavailable},
                          Case{"file outside the folder", linked, EventSave::Outcome::refused}}) {
        const EventSave saved = store.saveOccurrence(c.occurrence, v);
        EXPECT_EQ(saved.outcome, c.outcome) << c.what;
        if (c.outcome == EventSave::Outcome::refused) {
            EXPECT_EQ(saved.reason, QStringLiteral("O ficheiro deste evento está fora da pasta do calendário."));
        }
    }
    // Compared in full: a write that followed the link would show up here.
    EXPECT_EQ(read(other), outside);
    // The save offered the title "Mudado", so the old title proves that the file was not replaced.
    EXPECT_TRUE(read(dinner).contains("SUMMARY:Jantar"));
    EXPECT_TRUE(read(folders.root + QStringLiteral("/feriados/ano-novo.ics")).contains("SUMMARY:Ano Novo"));

    // Without access nothing is even looked up.
    const std::optional<CalendarEvent> seventh = at(store, QStringLiteral("trabalho"), QStringLiteral("standup@teste"),
                                                    Days::local(2026, 1, 7, 9));
    // Taken while access is still given, so that the failure below comes from the save and not
    // from this query.
    ASSERT_TRUE(seventh);
    folders.grant(false);
    EXPECT_EQ(store.saveOccurrence(*seventh, v).outcome, EventSave::Outcome::unavailable);
    // `before` was read ahead of the table of cases, so this also covers the four attempts in it.
    EXPECT_EQ(read(standupFile), before);
}

TEST_F(CalendarWrite, AChangeAFullDiskCannotTakeLeavesTheFileAsItWas)
{
    FolderCalendarStore store(folders.root, folders.preferences);
    const std::optional<CalendarEvent> seventh = at(store, QStringLiteral("trabalho"), QStringLiteral("standup@teste"),
                                                    Days::local(2026, 1, 7, 9));
    ASSERT_TRUE(seventh);
    const QByteArray before = read(standupFile);
    // Declared outside the block so that the outcome outlives the faulty folder.
    EventSave saved;
    {
        // The block holds nothing but the save: the folder is full for that one write and works
        // again when the file is read for comparison.
        FaultyFolder full(folders.root, FAULTY_FOLDER_FULL);
        saved = store.saveOccurrence(*seventh, values(QStringLiteral("Mudado"), Days::local(2026, 1, 7, 10),
                                                      Days::local(2026, 1, 7, 11)));
    }
    // The occurrence is there and may be changed, so this is a refusal with a reason and not
    // `unavailable`.
    EXPECT_EQ(saved.outcome, EventSave::Outcome::refused);
    // Told as the world's save tells it, so the user knows what to free.
    EXPECT_EQ(saved.reason, QStringLiteral("O disco está cheio: não foi possível gravar o ficheiro do calendário. "
                                           "Liberta espaço e tenta de novo."));
    // A comparison of all bytes also catches a file that was cut short or written halfway.
    EXPECT_EQ(read(standupFile), before);
}

TEST_F(CalendarWrite, NotesAndPlaceAreReadAndAChangedOccurrenceHasItsOwn)
{
    // Three weekly lessons: 6, 13 and 20 January. The override moves the 13th from 10:00 to 12:00
    // and has its own place, but neither a title nor notes of its own.
    folders.write(QStringLiteral("trabalho"), QStringLiteral("aula.ics"),
                  ics(vevent(QStringLiteral("aula@teste"),
                             {QStringLiteral("SUMMARY:Aula"), QStringLiteral("DESCRIPTION:Trazer o portátil\\, e o carregador"),
                              QStringLiteral("LOCATION:Sala 4"), QStringLiteral("DTSTART:20260106T100000Z"),
                              QStringLiteral("DTEND:20260106T110000Z"), QStringLiteral("RRULE:FREQ=WEEKLY;COUNT=3")})
                      + vevent(QStringLiteral("aula@teste"), {QStringLiteral("RECURRENCE-ID:20260113T100000Z"),
                                                              QStringLiteral("DTSTART:20260113T120000Z"),
                                                              QStringLiteral("DTEND:20260113T130000Z"),
                                                              QStringLiteral("LOCATION:Auditório")})));
    FolderCalendarStore store(folders.root, folders.preferences);
    QStringList seen;
    // The marker "<sem>" shows a field that is absent, which an empty text would hide.
    for (const CalendarEvent &e : store.events({QStringLiteral("trabalho")}, Days::local(2026, 1, 1), Days::local(2026, 2, 1)))
        if (e.itemID == QStringLiteral("aula@teste"))
            seen << e.title.value_or(QString()) + QLatin1Char('|') + e.notes.value_or(QStringLiteral("<sem>")) + QLatin1Char('|')
                        + e.location.value_or(QStringLiteral("<sem>"));
    // On the 13th the missing title is taken from the series, while the missing notes stay missing
    // and are not borrowed. The escaped comma of the file comes out as a plain one in the other
    // two.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Aula|Trazer o portátil, e o carregador|Sala 4"),
                                 QStringLiteral("Aula|<sem>|Auditório"),
                                 QStringLiteral("Aula|Trazer o portátil, e o carregador|Sala 4")}));
}

TEST_F(CalendarWrite, AFileThatCarriesItsZoneKeepsItAndTheChangeIsStampedByTheProgramsClock)
{
    // The lessons fall on 23 March, 30 March and 6 April. Summer time starts on 29 March 2026, so
    // the first is at 10:00 UTC and the other two at 09:00 UTC, all of them 10:00 on the wall.
    const QString path = folders.write(
        QStringLiteral("trabalho"), QStringLiteral("aula-fuso.ics"),
        ics(fixture::vtimezone(QStringLiteral("Europe/Lisbon"), QStringLiteral("+0000"), QStringLiteral("+0100"))
            + vevent(QStringLiteral("aula-fuso@teste"),
                     {QStringLiteral("SUMMARY:Aula"), QStringLiteral("DTSTART;TZID=Europe/Lisbon:20260323T100000"),
                      QStringLiteral("DTEND;TZID=Europe/Lisbon:20260323T110000"), QStringLiteral("RRULE:FREQ=WEEKLY;COUNT=3"),
                      QStringLiteral("SEQUENCE:4")})));
    // The odd seven seconds make the stamps recognisable: T100007Z in the file can hardly come
    // from the real clock.
    FixedClock clock(Instant::fromDateTime(QDateTime(QDate(2026, 2, 1), QTime(10, 0, 7), Qt::UTC)));
    FolderCalendarStore store(folders.root, folders.preferences, {}, clock);
    // The second one falls after the change to summer time: still 10:00.
    const std::optional<CalendarEvent> second =
        at(store, QStringLiteral("trabalho"), QStringLiteral("aula-fuso@teste"), Days::local(2026, 3, 30, 10));
    ASSERT_TRUE(second);
    ASSERT_EQ(store.saveOccurrence(*second, values(QStringLiteral("Aula prática"), Days::local(2026, 3, 30, 14),
                                                   Days::local(2026, 3, 30, 15)))
                  .outcome,
              EventSave::Outcome::saved);
    const QByteArray text = read(path);
    // The zone definition must be neither dropped nor added a second time when the override is
    // written in.
    EXPECT_EQ(text.count("BEGIN:VTIMEZONE"), 1) << text.constData();
    // Written as wall time in the zone of the series. An offset taken from the winter start would
    // give 09:00 or 11:00 here.
    EXPECT_TRUE(text.contains("RECURRENCE-ID;TZID=Europe/Lisbon:20260330T100000")) << text.constData();
    EXPECT_TRUE(text.contains("DTSTART;TZID=Europe/Lisbon:20260330T140000")) << text.constData();
    EXPECT_TRUE(text.contains("DTSTAMP:20260201T100007Z")) << text.constData();
    EXPECT_TRUE(text.contains("LAST-MODIFIED:20260201T100007Z")) << text.constData();
    // The file had 4, and a change raises it by one so that other calendar programs can tell the
    // newer version.
    EXPECT_TRUE(text.contains("SEQUENCE:5")) << text.constData();
    QStringList seen;
    for (const CalendarEvent &e : store.events({QStringLiteral("trabalho")}, Days::local(2026, 3, 20), Days::local(2026, 4, 10)))
        if (e.itemID == QStringLiteral("aula-fuso@teste"))
            seen << local(e.start) + QLatin1Char(' ') + e.title.value_or(QString());
    // The lesson after the changed one is still at 10:00, so both the rule and the zone came
    // through the rewrite.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("2026-03-23 10:00 Aula"), QStringLiteral("2026-03-30 14:00 Aula prática"),
                                 QStringLiteral("2026-04-06 10:00 Aula")}));
}

// Fetches run on the bridge's worker while the user saves on the main
// thread: both go through the same files and zones, and both finish right.
TEST_F(CalendarWrite, SavingWhileAFetchRunsElsewhereEndsRightOnBothSides)
{
    const QStringList lisbon = fixture::vtimezone(QStringLiteral("Europe/Lisbon"), QStringLiteral("+0000"), QStringLiteral("+0100"));
    // This name is not one that a zone database knows, so its times can be placed only through the
    // definition inside each file. It has a single offset and no summer time.
    const QStringList india = fixture::vtimezone(QStringLiteral("Hora da Índia"), QStringLiteral("+0530"));
    folders.calendar(QStringLiteral("muitos"));
    // Odd numbers use Lisbon and even ones the other zone, so the fetch keeps switching between
    // two definitions. Each file repeats daily for 20 days, from 5 to 24 January, which lies
    // within the fetched month.
    for (int i = 0; i < 200; ++i)
        folders.write(QStringLiteral("muitos"), QStringLiteral("e%1.ics").arg(i),
                      ics((i % 2 ? lisbon : india)
                          + vevent(QStringLiteral("e%1").arg(i),
                                   {QStringLiteral("DTSTART;TZID=%1:20260105T090000").arg(i % 2 ? QStringLiteral("Europe/Lisbon")
                                                                                                 : QStringLiteral("Hora da Índia")),
                                    QStringLiteral("RRULE:FREQ=DAILY;COUNT=20")})));
    FolderCalendarStore store(folders.root, folders.preferences);
    const std::optional<CalendarEvent> seventh = at(store, QStringLiteral("trabalho"), QStringLiteral("standup@teste"),
                                                    Days::local(2026, 1, 7, 9));
    ASSERT_TRUE(seventh);

    // Made on the main thread and run on the worker, while the main thread goes on using the
    // store.
    const CalendarStore::Fetch fetch = store.fetch({QStringLiteral("muitos")}, Days::local(2026, 1, 1), Days::local(2026, 2, 1));
    // Written by the worker and read after the join, which orders the two, so it needs no atomic.
    qsizetype fetched = 0;
    std::thread worker([&] {
        // Stays false for all ten rounds, so each fetch runs to its end.
        const std::atomic_bool never = false;
        for (int round = 0; round < 10; ++round)
            fetched = fetch(never).events.size();
    });
    // Each save returns the occurrence as it now stands and the next one starts from that. With
    // the first copy the second save would name a start that is no longer there.
    CalendarEvent current = *seventh;
    int saved = 0;
    for (int i = 0; i < 10; ++i) {
        // The start goes round 10, 11 and 12 o'clock. The last round has i = 9, and 9 % 3 = 0 puts
        // it back at 10:00.
        const EventSave s = store.saveOccurrence(
            current, values(QStringLiteral("Volta %1").arg(i), Days::local(2026, 1, 7, 10 + i % 3), Days::local(2026, 1, 7, 11 + i % 3)));
        // Counted instead of asserted: an ASSERT would leave the test with the thread still
        // joinable, and destroying such a thread ends the program.
        saved += s.outcome == EventSave::Outcome::saved;
        current = s.event;
    }
    worker.join();
    EXPECT_EQ(saved, 10);
    // 200 files with 20 days each make 4000 events. The number is that of the last round.
    EXPECT_EQ(fetched, 200 * 20);
    EXPECT_EQ(standups(store, QDate(2026, 1, 7), QDate(2026, 1, 8)), QStringList{QStringLiteral("2026-01-07 10:00 Volta 9")});
}

namespace {
// An event as some programs write it, without a UID.
QStringList withoutUid(const QStringList &lines)
{
    // iCalendar asks for both UID and DTSTAMP. The stamp is given, so the UID is the one required
    // property that is missing.
    return QStringList{QStringLiteral("BEGIN:VEVENT"), QStringLiteral("DTSTAMP:20251201T000000Z")} + lines
         + QStringList{QStringLiteral("END:VEVENT")};
}
} // namespace

// Each event without a UID is listed, linked and written back as itself,
// under an identity that lasts: the same at every reading of the file,
// after a change to another of its events, and, for a file's only such
// event, the file's name as before.
TEST_F(CalendarWrite, EventsWithoutAUidAreEachListedAndWrittenBackAsThemselves)
{
    // A mail client's import test file: four events, none with a UID.
    const QString imported = folders.write(
        QStringLiteral("trabalho"), QStringLiteral("importar.ics"),
        ics(withoutUid({QStringLiteral("SUMMARY:Consulta"), QStringLiteral("DTSTART:20260105T100000Z"),
                        QStringLiteral("DTEND:20260105T110000Z")})
            + withoutUid({QStringLiteral("SUMMARY:Formação"), QStringLiteral("DTSTART;VALUE=DATE:20260106"),
                          QStringLiteral("DTEND;VALUE=DATE:20260107")})
            + withoutUid({QStringLiteral("SUMMARY:Ginásio"), QStringLiteral("DTSTART;TZID=Europe/Lisbon:20260105T180000"),
                          QStringLiteral("DURATION:PT1H"), QStringLiteral("RRULE:FREQ=DAILY;COUNT=4")})
            + withoutUid({QStringLiteral("SUMMARY:Entrega"), QStringLiteral("DTSTART:20260108T150000Z")})));
    // Two exports joined into one file, and a file of one event.
    folders.write(QStringLiteral("trabalho"), QStringLiteral("juntos.ics"),
                  ics(withoutUid({QStringLiteral("SUMMARY:Exportado A"), QStringLiteral("DTSTART:20260106T090000Z")}))
                      + ics(withoutUid({QStringLiteral("SUMMARY:Exportado B"), QStringLiteral("DTSTART:20260107T090000Z")})));
    const QString alone = folders.write(QStringLiteral("trabalho"), QStringLiteral("sozinho.ics"),
                                        ics(withoutUid({QStringLiteral("SUMMARY:Único"), QStringLiteral("DTSTART:20260109T090000Z")})));

    const Instant from = Days::local(2026, 1, 5), to = Days::local(2026, 1, 10);
    // The first event without a UID takes the name of its file and later ones add their position,
    // counted from 2. The count runs on across two calendars joined in one file, as in "juntos"
    // and "juntos#2".
    const QStringList ours{QStringLiteral("importar"), QStringLiteral("importar#2"), QStringLiteral("importar#3"),
                           QStringLiteral("importar#4"), QStringLiteral("juntos"), QStringLiteral("juntos#2"),
                           QStringLiteral("sozinho")};
    // The calendar also holds the events of the common fixture, so the list is narrowed to the
    // identities of this test.
    auto listed = [&](FolderCalendarStore &store) {
        QStringList out;
        for (const CalendarEvent &e : store.events({QStringLiteral("trabalho")}, from, to))
            if (ours.contains(e.itemID))
                out << e.itemID + QLatin1Char(' ') + local(e.start) + QLatin1Char(' ') + e.title.value_or(QString());
        return out;
    };
    // Ordered by start. The whole-day event counts as midnight and so comes first on the 6th, and
    // the daily series has its four lines on the 5th to the 8th.
    const QStringList expected{
        QStringLiteral("importar 2026-01-05 10:00 Consulta"),  QStringLiteral("importar#3 2026-01-05 18:00 Ginásio"),
        QStringLiteral("importar#2 2026-01-06 00:00 Formação"), QStringLiteral("juntos 2026-01-06 09:00 Exportado A"),
        QStringLiteral("importar#3 2026-01-06 18:00 Ginásio"), QStringLiteral("juntos#2 2026-01-07 09:00 Exportado B"),
        QStringLiteral("importar#3 2026-01-07 18:00 Ginásio"), QStringLiteral("importar#4 2026-01-08 15:00 Entrega"),
        QStringLiteral("importar#3 2026-01-08 18:00 Ginásio"), QStringLiteral("sozinho 2026-01-09 09:00 Único")};
    FolderCalendarStore store(folders.root, folders.preferences);
    EXPECT_EQ(listed(store), expected);
    // A second store has nothing in memory from the first, so equal lists show that the identities
    // follow from the files alone.
    FolderCalendarStore again(folders.root, folders.preferences);
    EXPECT_EQ(listed(again), expected);

    // One occurrence of the third event changed alone: its changed
    // occurrence is written with the series' identity, and every event of
    // the file keeps its own.
    const std::optional<CalendarEvent> gym = at(store, QStringLiteral("trabalho"), QStringLiteral("importar#3"),
                                                Days::local(2026, 1, 7, 18));
    ASSERT_TRUE(gym);
    ASSERT_EQ(store.saveOccurrence(*gym, values(QStringLiteral("Ginásio tarde"), Days::local(2026, 1, 7, 19),
                                                Days::local(2026, 1, 7, 20)))
                  .outcome,
              EventSave::Outcome::saved);
    // An override is tied to its series by their shared UID, so this change is one that has to
    // write the identity into the file.
    EXPECT_TRUE(read(imported).contains("UID:importar#3")) << read(imported).constData();
    QStringList changed = expected;
    // Entry 6 is the series on the 7th. At 19:00 it still comes before the delivery on the 8th, so
    // the order of the list holds.
    changed[6] = QStringLiteral("importar#3 2026-01-07 19:00 Ginásio tarde");
    EXPECT_EQ(listed(store), changed);

    // Another event of the same file changed: the others stay as they are.
    const std::optional<CalendarEvent> delivery = at(store, QStringLiteral("trabalho"), QStringLiteral("importar#4"),
                                                     Days::local(2026, 1, 8, 15));
    ASSERT_TRUE(delivery);
    // Start and end are passed back as they were read, so the title is what changes.
    ASSERT_EQ(store.saveOccurrence(*delivery, values(QStringLiteral("Entrega final"), delivery->start, delivery->end)).outcome,
              EventSave::Outcome::saved);
    changed[7] = QStringLiteral("importar#4 2026-01-08 15:00 Entrega final");
    EXPECT_EQ(listed(store), changed);
    // This store had listed the files before either change and must now show both, so it cannot go
    // on answering from its first reading.
    EXPECT_EQ(listed(again), changed);

    // A file's only such event keeps the file's name, and no UID is added.
    const std::optional<CalendarEvent> only = at(store, QStringLiteral("trabalho"), QStringLiteral("sozinho"),
                                                 Days::local(2026, 1, 9, 9));
    ASSERT_TRUE(only);
    const EventSave saved = store.saveOccurrence(*only, values(QStringLiteral("Único mudado"), only->start, only->end));
    ASSERT_EQ(saved.outcome, EventSave::Outcome::saved);
    EXPECT_EQ(saved.event.itemID, QStringLiteral("sozinho"));
    // With one event in the file its name is identity enough, and an event that does not repeat
    // has no override to be tied to.
    EXPECT_FALSE(read(alone).contains("UID")) << read(alone).constData();
}

// The change of a series of whole days that names its day as midnight in
// UTC is the one changed again, in summer too: the file keeps one changed
// occurrence for that day.
TEST_F(CalendarWrite, AChangeNamedByATimeInASeriesOfWholeDaysIsRewrittenInPlace)
{
    // The series falls on Mondays: 1, 8 and 15 June. The override names the 15th as 00:00 UTC,
    // which in summer is 01:00 in Lisbon. Taken as an instant it would miss the local midnight at
    // which the whole day starts, so it has to be matched by its date.
    const QString file = folders.write(
        QStringLiteral("trabalho"), QStringLiteral("semanal.ics"),
        ics(vevent(QStringLiteral("semanal@teste"), {QStringLiteral("SUMMARY:Base"), QStringLiteral("DTSTART;VALUE=DATE:20260601"),
                                                     QStringLiteral("DTEND;VALUE=DATE:20260602"), QStringLiteral("RRULE:FREQ=WEEKLY")})
            + vevent(QStringLiteral("semanal@teste"),
                     {QStringLiteral("SUMMARY:Mudada"), QStringLiteral("RECURRENCE-ID:20260615T000000Z"),
                      QStringLiteral("DTSTART;VALUE=DATE:20260615"), QStringLiteral("DTEND;VALUE=DATE:20260616")})));
    FolderCalendarStore store(folders.root, folders.preferences);
    // Gives a list so that a day shown twice, once from the rule and once from the change, would
    // be noticed.
    const auto onThe15th = [&] {
        QStringList out;
        for (const CalendarEvent &e : store.events({QStringLiteral("trabalho")}, Days::local(2026, 6, 15), Days::local(2026, 6, 16)))
            if (e.itemID == QStringLiteral("semanal@teste"))
                out << e.title.value_or(QString());
        return out;
    };
    // Checked before the save: if reading did not match the change to its day, the save below
    // would start from the wrong occurrence.
    ASSERT_EQ(onThe15th(), QStringList{QStringLiteral("Mudada")});
    const std::optional<CalendarEvent> changed =
        at(store, QStringLiteral("trabalho"), QStringLiteral("semanal@teste"), Days::local(2026, 6, 15));
    ASSERT_TRUE(changed);
    EventValues v = values(QStringLiteral("Mudada outra vez"), changed->start, changed->end);
    // values() makes a timed event, and without this the day would be written with hours.
    v.allDay = true;
    ASSERT_EQ(store.saveOccurrence(*changed, v).outcome, EventSave::Outcome::saved);
    // A change added under a date, next to the one named by a time, would make this 2.
    EXPECT_EQ(read(file).count("RECURRENCE-ID"), 1) << read(file).constData();
    EXPECT_EQ(onThe15th(), QStringList{QStringLiteral("Mudada outra vez")});
}
