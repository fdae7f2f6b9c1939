// What the reading helper sends the program: the document read, with the
// zone definitions of its file; bytes out of form give nothing.
#include "platform/calendar_wire.h"

#include "calendar_text.h"
#include "testing.h"

using namespace calendarText;

namespace {
QString timeText(const std::optional<CalendarTime> &t)
{
    if (!t)
        return QStringLiteral("-");
    return t->date.toString(Qt::ISODate) + QLatin1Char(' ') + t->time.toString(Qt::ISODate)
         + (t->isDate ? QStringLiteral(" date") : QString()) + (t->utc ? QStringLiteral(" utc") : QString())
         + QStringLiteral(" [") + QString::fromUtf8(t->tzid) + (t->zone ? QStringLiteral("+zone]") : QStringLiteral("]"));
}

QString textOf(const std::optional<QString> &t) { return t ? QLatin1Char('"') + *t + QLatin1Char('"') : QStringLiteral("-"); }

// Everything a document holds, the first steps of its rules included.
QStringList described(const CalendarDocument &document)
{
    QStringList out;
    for (const CalendarComponent &c : document.events) {
        QStringList e{c.uid, timeText(c.recurrenceId), timeText(c.start), timeText(c.end), textOf(c.title), textOf(c.notes),
                      textOf(c.location), QString::number(c.cancelled), QString::number(c.sequence)};
        if (c.duration)
            e << QStringLiteral("%1%2d%3s").arg(c.duration->negative ? "-" : "").arg(c.duration->days).arg(c.duration->seconds);
        for (const CalendarExtraDate &x : c.extraDates)
            e << QStringLiteral("rdate ") + timeText(x.start) + QLatin1Char('/') + timeText(x.end)
                     + (x.duration ? QStringLiteral("/%1s").arg(x.duration->seconds) : QString());
        for (const CalendarTime &x : c.exclusions)
            e << QStringLiteral("exdate ") + timeText(x);
        if (c.rule && c.start && c.start->valid())
            if (std::unique_ptr<RecurrenceWalk> walk = c.rule->walk(*c.start, std::nullopt))
                for (int i = 0; i < 4; ++i)
                    if (const std::optional<CalendarTime> step = walk->next())
                        e << QStringLiteral("step ") + step->date.toString(Qt::ISODate) + QLatin1Char(' ')
                                 + step->time.toString(Qt::ISODate);
        out << e.join(QStringLiteral(" | "));
    }
    return out;
}
} // namespace

TEST(CalendarWire, ATransferredDocumentIsTheDocumentRead)
{
    struct Case {
        const char *what;
        QByteArray text;
    } cases[] = {
        {"zones, rules, exclusions, periods and a cancelled change",
         calendar(india + QList<QByteArray>{"BEGIN:VEVENT", "UID:a", "SUMMARY: Índia", "DTSTART;TZID=Hora da Índia:20260305T143000",
                                            "DURATION:PT30M", "RRULE:FREQ=WEEKLY;BYDAY=TH,FR;UNTIL=20260601T000000Z",
                                            "EXDATE;TZID=Hora da Índia:20260312T143000",
                                            "RDATE;VALUE=PERIOD:20260320T100000Z/PT2H", "END:VEVENT", "BEGIN:VEVENT",
                                            "UID:a", "RECURRENCE-ID;TZID=Hora da Índia:20260319T143000",
                                            "DTSTART;VALUE=DATE:20260319", "STATUS:CANCELLED", "SEQUENCE:3", "END:VEVENT"})},
        {"an Outlook zone named with a comma",
         calendar({"BEGIN:VTIMEZONE", "TZID:Kuala Lumpur\\, Singapore", "BEGIN:STANDARD", "DTSTART:16010101T000000",
                   "TZOFFSETFROM:+0800", "TZOFFSETTO:+0800", "END:STANDARD", "END:VTIMEZONE",
                   event("k", {"DTEND;TZID=\"Kuala Lumpur, Singapore\":20260115T223000"}).trimmed()})},
        {"texts absent, empty and with blanks",
         calendar({event("t", {"SUMMARY:  dois brancos", "LOCATION:", "DTEND:20260105T110000Z"}).trimmed()})},
        {"dates, UTC and floating times, a counted rule",
         calendar({event("d", {"DTEND;VALUE=DATE:20260107", "RRULE:FREQ=DAILY;COUNT=3"}).trimmed(),
                   "BEGIN:VEVENT\r\nUID:f\r\nDTSTART:20260106T090000\r\nEND:VEVENT"})},
        {"several calendars and a loose event", calendar({event("x").trimmed()}) + calendar({event("y").trimmed()}) + event("z")},
        {"no calendar at all", "nada"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CalendarZones zones;
        const std::shared_ptr<const CalendarDocument> here = CalendarFiles::read(c.text, zones);
        const QByteArray bytes = CalendarFiles::transfer(c.text, zones, Days::local(2026, 3, 1));
        const std::shared_ptr<const CalendarDocument> there = CalendarFiles::decode(bytes, zones);
        ASSERT_TRUE(there);
        EXPECT_EQ(described(*there), described(*here));
    }
    // The comma zone is resolved on the program's side from the definition
    // sent along.
    CalendarZones zones;
    const QByteArray bytes = CalendarFiles::transfer(cases[1].text, zones, Days::local(2026, 3, 1));
    CalendarZones program;
    const std::shared_ptr<const CalendarDocument> document = CalendarFiles::decode(bytes, program);
    ASSERT_TRUE(document && document->events.size() == 1 && document->events[0].end);
    const CalendarTime end = *document->events[0].end;
    ASSERT_TRUE(end.zone);
    EXPECT_EQ(end.zone->instant(end.date, end.time), utc(2026, 1, 15, 14, 30));
}

TEST(CalendarWire, BytesOutOfFormGiveNothing)
{
    CalendarZones zones;
    const QByteArray bytes =
        CalendarFiles::transfer(calendar(india + QList<QByteArray>{event("a", {"RRULE:FREQ=DAILY"}).trimmed()}), zones,
                                Days::local(2026, 3, 1));
    ASSERT_TRUE(CalendarFiles::decode(bytes, zones));
    for (qsizetype cut : {qsizetype(0), qsizetype(3), bytes.size() / 2, bytes.size() - 1})
        EXPECT_FALSE(CalendarFiles::decode(bytes.left(cut), zones)) << cut;
    EXPECT_FALSE(CalendarFiles::decode(bytes + "x", zones));
    for (qsizetype at = 0; at < bytes.size(); at += 7) {
        QByteArray lying = bytes;
        lying[at] = char(0xff);
        CalendarFiles::decode(lying, zones); // anything but a crash
    }
}
