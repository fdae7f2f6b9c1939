// A change of one event written into its calendar file: in place, or as a
// new changed occurrence beside its series; the rest of the file as it was;
// nothing written when the plan or the text says no.
#include "platform/calendar_read.h"
#include "platform/calendar_write.h"

#include "calendar_text.h"
#include "google_export.h"
#include "testing.h"

#include <QFile>
#include <QTemporaryDir>

using namespace calendarText;

namespace {
// A wall-clock time in a named zone. The zone name is passed bare, as in Kuala Lumpur, Singapore;
// the quotes that a comma calls for in a file are left to the writer.
CalendarTime zoned(const QByteArray &tzid, QDate d, QTime t)
{
    CalendarTime out;
    out.tzid = tzid;
    out.date = d;
    out.time = t;
    return out;
}

// A plan for the event at index component, counted over the events of the whole file: a VTIMEZONE
// ahead of it does not count, and index 1 reaches the event of a second calendar. The sequence and
// stamp are fixed so that a case can expect exact lines, here SEQUENCE:1 and
// LAST-MODIFIED:20260102T120000Z.
CalendarEdit edit(int component, const QString &title, const CalendarTime &start, const CalendarTime &end)
{
    CalendarEdit e;
    e.component = component;
    e.title = title;
    e.start = start;
    e.end = end;
    e.sequence = 1;
    e.stamp = utc(2026, 1, 2, 12);
    return e;
}

// Raw bytes, opened without text mode, so that the CRLF line ends take part in the comparisons.
QByteArray fileText(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
} // namespace

// Each case writes its text to a file, rewrites it with a planner that returns the case's plan,
// and checks the bytes then on disk as well as the result handed back.
TEST(CalendarRewrite, OneEventChangesAndTheRestOfTheFileStays)
{
    const CalendarTime lisbon = zoned("Europe/Lisbon", QDate(2026, 1, 5), QTime(11, 0));
    const CalendarTime lisbonEnd = zoned("Europe/Lisbon", QDate(2026, 1, 5), QTime(12, 0));
    // With copyOf set, component names the series to copy from rather than the event to change.
    // The recurrence id is the series' second occurrence at its old hour: it starts on 5 January
    // at 10:00 and repeats daily three times, so 6 January at 10:00 is one of its days. The uid is
    // given because the series in that case has none to take.
    CalendarEdit copy = edit(0, QStringLiteral("Mudada"), lisbon, lisbonEnd);
    copy.copyOf = true;
    copy.recurrenceId = zoned("Europe/Lisbon", QDate(2026, 1, 6), QTime(10, 0));
    copy.uid = QStringLiteral("base#2");
    // The comma makes the two spellings in the file differ: the TZID property escapes it with a
    // backslash, while the TZID parameter of DTSTART puts the name in quotes. The written text
    // must hold both.
    const CalendarTime kl = zoned("Kuala Lumpur, Singapore", QDate(2026, 1, 15), QTime(22, 0));
    const CalendarTime klEnd = zoned("Kuala Lumpur, Singapore", QDate(2026, 1, 15), QTime(23, 0));
    using O = CalendarFiles::Rewrite::Outcome;
    struct Case {
        const char *what;
        QByteArray text;
        std::optional<CalendarEdit> plan;
        O outcome;
        QList<QByteArray> written; // lines the file then holds
        QList<QByteArray> gone;    // and those it no longer does
        // How many BEGIN:VCALENDAR the result holds. It is counted on the new text, since a lone
        // event starts with none and ends with one.
        int calendars = 1;
    } cases[] = {
        {"in place, in its own zone, its length now an end",
         calendar({event("a", {"SUMMARY:Antes", "DTSTART;TZID=Europe/Lisbon:20260105T100000", "DURATION:PT1H",
                               "X-PROPRIA:fica"})
                       .replace("DTSTART:20260105T100000Z\r\n", "")
                       .trimmed(),
                   event("b", {"SUMMARY:Outra"}).trimmed()}),
         edit(0, QStringLiteral("Depois"), lisbon, lisbonEnd), O::written,
         {"SUMMARY:Depois", "DTSTART;TZID=Europe/Lisbon:20260105T110000", "DTEND;TZID=Europe/Lisbon:20260105T120000",
          "SEQUENCE:1", "LAST-MODIFIED:20260102T120000Z", "X-PROPRIA:fica", "SUMMARY:Outra"},
         {"SUMMARY:Antes", "DURATION:PT1H"}},
        {"a changed occurrence of a series without a UID, with the series' identity",
         calendar({"BEGIN:VEVENT", "SUMMARY:Série", "DTSTART;TZID=Europe/Lisbon:20260105T100000", "RRULE:FREQ=DAILY;COUNT=3",
                   "END:VEVENT"}),
         copy, O::written,
         {"UID:base#2", "RECURRENCE-ID;TZID=Europe/Lisbon:20260106T100000", "SUMMARY:Mudada", "SUMMARY:Série",
          "RRULE:FREQ=DAILY;COUNT=3"},
         {}},
        {"a zone named with a comma stays quoted",
         calendar({"BEGIN:VTIMEZONE", "TZID:Kuala Lumpur\\, Singapore", "BEGIN:STANDARD", "DTSTART:16010101T000000",
                   "TZOFFSETFROM:+0800", "TZOFFSETTO:+0800", "END:STANDARD", "END:VTIMEZONE", "BEGIN:VEVENT", "UID:k",
                   "DTSTART;TZID=\"Kuala Lumpur, Singapore\":20260115T213000", "END:VEVENT"}),
         edit(0, QStringLiteral("KL"), kl, klEnd), O::written,
         {"DTSTART;TZID=\"Kuala Lumpur, Singapore\":20260115T220000", "TZID:Kuala Lumpur\\, Singapore"},
         {}},
        {"a lone event gains the calendar a changed occurrence needs", event("s", {"SUMMARY:Só"}),
         edit(0, QStringLiteral("Só mudado"), lisbon, lisbonEnd), O::written,
         {"BEGIN:VCALENDAR", "PRODID:-//OmbrelOS//PT", "SUMMARY:Só mudado"}, {}},
        {"a file of two calendars stays two", calendar({event("x").trimmed()}) + calendar({event("y").trimmed()}),
         edit(1, QStringLiteral("Y"), lisbon, lisbonEnd), O::written, {"SUMMARY:Y"}, {"XROOT"}, 2},
        {"the parser's notes are not written", calendar({event("n", {"ISTO NAO E NADA"}).trimmed()}),
         edit(0, QStringLiteral("N"), lisbon, lisbonEnd), O::written, {"SUMMARY:N"}, {"X-LIC-ERROR"}},
        {"an old export's empty lines", calendar({"BEGIN:VEVENT", "UID", "", " :v", "DTSTART:20260105T100000Z", "END:VEVENT"}),
         edit(0, QStringLiteral("V"), lisbon, lisbonEnd), O::written, {"UID:v", "SUMMARY:V"}, {}},
        {"a rule libical cannot hold stays as written", calendar({event("i", {"RRULE:FREQ=HOURLY;INTERVAL=65540"}).trimmed()}),
         edit(0, QStringLiteral("I"), lisbon, lisbonEnd), O::written, {"RRULE:FREQ=HOURLY;INTERVAL=65540", "SUMMARY:I"},
         {"X-OMBREL"}},
        {"the plan asks for nothing", calendar({event("p").trimmed()}), std::nullopt, O::declined, {}, {}},
        {"an edit of no event of the file", calendar({event("q").trimmed()}), edit(3, QStringLiteral("Q"), lisbon, lisbonEnd),
         O::failed, {}, {}},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A file of its own for each case, so no case sees what another wrote.
        const QString path = dir.filePath(QStringLiteral("f%1.ics").arg(n++));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.text);
        f.close();
        CalendarZones zones;
        // The planner ignores the document it is given. An empty plan comes back as declined,
        // while a plan for index 3 in a file of one event comes back as failed.
        const CalendarFiles::Rewrite done =
            CalendarFiles::rewrite(path, zones, [&](const CalendarDocument &) { return c.plan; });
        EXPECT_EQ(done.outcome, c.outcome);
        const QByteArray now = fileText(path);
        // Declined and failed leave the file byte for byte as it was; the checks below concern a
        // written file, so they are skipped.
        if (c.outcome != O::written) {
            EXPECT_EQ(now, c.text);
            continue;
        }
        EXPECT_EQ(done.text, now);
        for (const QByteArray &line : c.written)
            EXPECT_TRUE(now.contains(QByteArray(line + "\r\n"))) << line.constData() << "\n" << now.constData();
        // Matched without a line end, unlike the lines above, so a bare name such as X-LIC-ERROR
        // rules out the property whatever its value.
        for (const QByteArray &line : c.gone)
            EXPECT_FALSE(now.contains(line)) << line.constData() << "\n" << now.constData();
        EXPECT_EQ(now.count("BEGIN:VCALENDAR"), c.calendars);
        // A changed occurrence made from a series does not repeat.
        EXPECT_EQ(now.count("RRULE:"), c.text.count("RRULE:"));
        // What the file now holds is what the writer says it holds.
        ASSERT_TRUE(done.after);
        EXPECT_EQ(uids(*CalendarFiles::read(now, zones)), uids(*done.after));
    }
}

// Only a text the program read whole before is parsed here.
TEST(CalendarRewrite, AnUntrustedTextIsNotChanged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.ics"));
    const QByteArray text = calendar({event("a").trimmed()});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    CalendarZones zones;
    bool planned = false;
    // The last argument supplies the known document for the file's text. Here it returns null,
    // which must end the rewrite as declined before the planner is called; the planned flag shows
    // that it was not.
    const CalendarFiles::Rewrite done = CalendarFiles::rewrite(
        path, zones,
        [&](const CalendarDocument &) -> std::optional<CalendarEdit> {
            planned = true;
            return edit(0, QStringLiteral("X"), CalendarTime{}, CalendarTime{});
        },
        [](const QByteArray &) { return std::shared_ptr<const CalendarDocument>(); });
    EXPECT_EQ(done.outcome, CalendarFiles::Rewrite::Outcome::declined);
    EXPECT_FALSE(planned);
    EXPECT_EQ(fileText(path), text);
    // The planner here would give declined if it were asked, so failed shows that a missing file
    // ends the rewrite first.
    EXPECT_EQ(CalendarFiles::rewrite(dir.filePath(QStringLiteral("nada.ics")), zones, [](const CalendarDocument &) {
                  return std::optional<CalendarEdit>();
              }).outcome,
              CalendarFiles::Rewrite::Outcome::failed);
}

// A file larger than a piece is changed where the event lies: the rest of
// its text stays byte for byte, the writer says what the file then holds,
// and a changed occurrence made from a series goes beside it.
TEST(CalendarRewrite, ALargeFileChangesWhereTheEventLies)
{
    const QByteArray text = fixture::googleExport(2500);
    // Without this the text could fit in one piece and the test would not reach the case it is
    // meant for.
    ASSERT_GT(text.size(), CalendarFiles::pieceBytes);
    CalendarZones zones;
    const std::shared_ptr<const CalendarDocument> known = CalendarFiles::read(text, zones);
    const std::optional<QList<CalendarFiles::Component>> parts = CalendarFiles::components(text);
    ASSERT_TRUE(parts);
    QList<CalendarFiles::Component> events;
    for (const CalendarFiles::Component &c : *parts)
        if (c.name == "VEVENT")
            events.append(c);
    // The events found in the text and those of the document must pair up by index: below, one
    // index picks the event to change and the byte range where it lies.
    ASSERT_EQ(events.size(), known->events.size());
    const int lone = int(known->events.size() / 2);
    int series = 0;
    // Finds an event with a rule that is not itself a changed occurrence. The loop has no bound of
    // its own, so it relies on the export holding such a series.
    while (known->events[series].rules.isEmpty() || known->events[series].recurrenceId)
        ++series;
    const CalendarTime lisbon = zoned("Europe/Lisbon", QDate(2026, 1, 5), QTime(11, 0));
    const CalendarTime lisbonEnd = zoned("Europe/Lisbon", QDate(2026, 1, 5), QTime(12, 0));
    CalendarEdit copy = edit(series, QStringLiteral("Mudada"), lisbon, lisbonEnd);
    copy.copyOf = true;
    // The copy stands for the first occurrence, whose id is the start of the series itself.
    copy.recurrenceId = *known->events[series].start;
    struct Case {
        const char *what;
        CalendarEdit plan;
        qsizetype more; // events more than before
    } cases[] = {
        {"in place", edit(lone, QStringLiteral("Mudado"), lisbon, lisbonEnd), 0},
        {"a changed occurrence of a series", copy, 1},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases share the path, so the original text is written again before each.
        const QString path = dir.filePath(QStringLiteral("grande.ics"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        // The document is handed over only for exactly the text it was read from; other bytes
        // would get null, and the rewrite would be declined.
        const CalendarFiles::Rewrite done = CalendarFiles::rewrite(
            path, zones, [&](const CalendarDocument &) { return std::optional<CalendarEdit>(c.plan); },
            [&](const QByteArray &t) { return t == text ? known : nullptr; });
        ASSERT_EQ(done.outcome, CalendarFiles::Rewrite::Outcome::written);
        const QByteArray now = fileText(path);
        EXPECT_EQ(done.text, now);
        // The offsets are those of the original text. What precedes the event must open the new
        // text and what follows it must close it, whatever the change in length. For the copy this
        // also pins the new occurrence right beside its series.
        const CalendarFiles::Component target = events[c.plan.component];
        EXPECT_EQ(now.left(target.from), text.left(target.from));
        EXPECT_TRUE(now.endsWith(text.mid(target.to)));
        EXPECT_TRUE(now.contains(QByteArray("SUMMARY:" + c.plan.title.toUtf8() + "\r\n")));
        ASSERT_TRUE(done.after);
        const std::shared_ptr<const CalendarDocument> reread = CalendarFiles::read(now, zones);
        EXPECT_EQ(reread->events.size(), known->events.size() + c.more);
        // Compares the writer's document with a full new reading, so events outside the change
        // must match too, in the same order.
        EXPECT_EQ(described(*done.after), described(*reread));
    }
}
