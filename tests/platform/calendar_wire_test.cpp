// What the reading helper sends the program: the document read, with the
// zone definitions of its file; bytes out of form give nothing.
#include "platform/calendar_wire.h"

#include "calendar_text.h"
#include "testing.h"

using namespace calendarText;

// Each text goes two ways, read directly and sent through transfer and decode, and the two
// documents must come out with equal descriptions.
TEST(CalendarWire, ATransferredDocumentIsTheDocumentRead)
{
    struct Case {
        const char *what;
        // A whole file's text, which need not hold a calendar: the last case must still decode to
        // a document, unlike broken bytes, which give null.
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
        {"dates, UTC and floating times, a counted rule, two rules",
         calendar({event("d", {"DTEND;VALUE=DATE:20260107", "RRULE:FREQ=DAILY;COUNT=3"}).trimmed(),
                   event("r", {"RRULE:FREQ=WEEKLY;COUNT=2", "RRULE:FREQ=MONTHLY;BYDAY=2MO;COUNT=2"}).trimmed(),
                   "BEGIN:VEVENT\r\nUID:f\r\nDTSTART:20260106T090000\r\nEND:VEVENT"})},
        {"several calendars and a loose event", calendar({event("x").trimmed()}) + calendar({event("y").trimmed()}) + event("z")},
        {"no calendar at all", "nada"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // New for each case, so no zone resolved for one text serves the next. Within a case the
        // read, the transfer and the decode share it.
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
    // Taken by its place in the table: the comma zone must stay the second case.
    const QByteArray bytes = CalendarFiles::transfer(cases[1].text, zones, Days::local(2026, 3, 1));
    // A second, empty set of zones: it has resolved nothing from the text, so the definition can
    // reach it only through the bytes.
    CalendarZones program;
    const std::shared_ptr<const CalendarDocument> document = CalendarFiles::decode(bytes, program);
    // Stops the test here unless there is one event with an end, as the next line indexes the list
    // and dereferences both.
    ASSERT_TRUE(document && document->events.size() == 1 && document->events[0].end);
    const CalendarTime end = *document->events[0].end;
    ASSERT_TRUE(end.zone);
    // 22:30 at +0800 is 14:30 UTC on the same day.
    EXPECT_EQ(end.zone->instant(end.date, end.time), utc(2026, 1, 15, 14, 30));
}

TEST(CalendarWire, BytesOutOfFormGiveNothing)
{
    CalendarZones zones;
    const QByteArray bytes =
        CalendarFiles::transfer(calendar(india + QList<QByteArray>{event("a", {"RRULE:FREQ=DAILY"}).trimmed()}), zones,
                                Days::local(2026, 3, 1));
    // The whole bytes must decode first, or the refusals below would prove nothing.
    ASSERT_TRUE(CalendarFiles::decode(bytes, zones));
    // Nothing at all, a bare beginning, half, and all but the last byte. The casts give the list
    // one type, that of size().
    for (qsizetype cut : {qsizetype(0), qsizetype(3), bytes.size() / 2, bytes.size() - 1})
        EXPECT_FALSE(CalendarFiles::decode(bytes.left(cut), zones)) << cut;
    // Bytes left over after a whole document are refused too.
    EXPECT_FALSE(CalendarFiles::decode(bytes + "x", zones));
    for (qsizetype at = 0; at < bytes.size(); at += 7) {
        // A fresh copy each time, so only one byte differs from the good bytes. The result is not
        // checked, as a changed byte may still leave a readable document.
        QByteArray lying = bytes;
        lying[at] = char(0xff);
        CalendarFiles::decode(lying, zones); // anything but a crash
    }
}
