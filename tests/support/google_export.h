/*
 * Builds the calendar text line by line in one list that is joined at the very end. Zone
 * definitions go in first, then a loop adds one event per index. The index picks an event's kind,
 * zone, repeat rule and extras, while a generator with a fixed seed supplies dates, identifiers
 * and words. A weekly series that ends also gets a second event block with the same UID, so the
 * blocks can outnumber the count asked for. A count of zero leaves just the header and the zones.
 */
#pragma once
// A calendar as a Google export of years of a busy calendar writes it, of
// any number of events (4 778 make about 1.8 MB): each zone's definition,
// times in UTC and on zones' clocks, whole days, yearly, weekly and monthly
// series, a few with a changed occurrence, long folded descriptions,
// attendees and alarms. The same text for the same number every time.
#include <QByteArray>
#include <QDateTime>
#include <QRandomGenerator>
#include <QStringList>

namespace fixture {

inline QByteArray googleExport(int count)
{
    // Events share this one sequence of draws, so adding, dropping or moving a draw changes the
    // events after it as well.
    QRandomGenerator draw(42);
    QList<QByteArray> lines{"BEGIN:VCALENDAR", "PRODID:-//Google Inc//Google Calendar 70.9054//EN", "VERSION:2.0",
                            "CALSCALE:GREGORIAN", "METHOD:PUBLISH", "X-WR-CALNAME:agenda@exemplo.pt"};
    struct Zone {
        const char *tzid, *standard, *summer;
    };
    const Zone zones[] = {{"Europe/Lisbon", "+0000", "+0100"}, {"Europe/London", "+0000", "+0100"},
                          {"Africa/Ceuta", "+0100", "+0200"}};
    for (const Zone &z : zones)
        lines << "BEGIN:VTIMEZONE" << QByteArray("TZID:") + z.tzid << QByteArray("X-LIC-LOCATION:") + z.tzid
              << "BEGIN:DAYLIGHT" << QByteArray("TZOFFSETFROM:") + z.standard << QByteArray("TZOFFSETTO:") + z.summer
              << "DTSTART:19700329T010000" << "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU" << "END:DAYLIGHT"
              << "BEGIN:STANDARD" << QByteArray("TZOFFSETFROM:") + z.summer << QByteArray("TZOFFSETTO:") + z.standard
              << "DTSTART:19701025T020000" << "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU" << "END:STANDARD"
              << "END:VTIMEZONE";
    // A content line folded at 75 octets, never inside a character.
    const auto folded = [&](const QByteArray &line) {
        // A later piece takes 74 bytes because its leading space counts too: 200 ASCII bytes
        // become pieces of 75, 74 and 51.
        for (qsizetype at = 0; at < line.size();) {
            qsizetype end = std::min(line.size(), at + (at == 0 ? 75 : 74));
            // A byte of the form 10xxxxxx continues a UTF-8 character, so the cut moves back to
            // where that character begins.
            while (end < line.size() && (uchar(line[end]) & 0xC0) == 0x80)
                --end;
            lines << (at == 0 ? QByteArray() : QByteArray(" ")) + line.mid(at, end - at);
            at = end;
        }
    };
    const QList<QByteArray> words = QByteArray("reunião orçamento cliente proposta obra entrega revisão equipa fornecedor "
                                               "faturação prazo contrato visita arquitetura plano campanha")
                                        .split(' ');
    const QDateTime first(QDate(2016, 1, 4), QTime(8, 0), Qt::UTC);
    // Writes no zone: the caller adds Z or a TZID. The time starts at index 9, which the changed
    // occurrence below relies on.
    const auto stamp = [](const QDateTime &t) { return t.toString(QStringLiteral("yyyyMMdd'T'HHmmss")).toLatin1(); };
    const auto day = [](const QDateTime &t) { return t.date().toString(QStringLiteral("yyyyMMdd")).toLatin1(); };
    for (int i = 0; i < count; ++i) {
        const QByteArray uid = QByteArray::number(draw.generate64(), 16) + QByteArray::number(i) + "@google.com";
        // Starts fall on half hours from 08:00 to 19:30, so even the longest timed event, two
        // hours, ends the same day.
        const QDateTime at = first.addDays(draw.bounded(6 * 365)).addSecs(1800 * draw.bounded(24));
        const int kind = i % 29;
        QByteArray zone;
        lines << "BEGIN:VEVENT";
        if (kind == 0) {
            lines << "DTSTART;VALUE=DATE:" + day(at) << "DTEND;VALUE=DATE:" + day(at.addDays(1 + i % 3));
        } else if (kind <= 2) {
            // The digits of the UTC time are written unconverted as the zone's clock time. Index
            // 31 has kind 2 and takes zone 31 % 3 = 1, London.
            zone = zones[i % 3].tzid;
            lines << "DTSTART;TZID=" + zone + ":" + stamp(at) << "DTEND;TZID=" + zone + ":" + stamp(at.addSecs(3600));
        } else {
            lines << "DTSTART:" + stamp(at) + "Z" << "DTEND:" + stamp(at.addSecs(1800 * (1 + i % 4))) + "Z";
        }
        // 28 and 29 share no factor, so over enough events the series meet every kind; index 1711
        // is the first whole-day one with a changed occurrence.
        const bool repeats = i % 28 == 3;
        if (repeats) {
            const QByteArray until = stamp(at.addDays(120)) + "Z";
            const QByteArray rules[] = {"RRULE:FREQ=YEARLY", "RRULE:FREQ=WEEKLY;UNTIL=" + until + ";BYDAY=TH",
                                        "RRULE:FREQ=MONTHLY;UNTIL=" + until + ";BYMONTHDAY=14",
                                        "RRULE:FREQ=WEEKLY;UNTIL=" + until + ";INTERVAL=2;BYDAY=TU"};
            // Successive series take the rules in turn: indexes 3, 31, 59 and 87 give rules 0, 1,
            // 2 and 3.
            lines << rules[i / 28 % 4];
        }
        const QByteArray made = stamp(at.addDays(-10)) + "Z";
        lines << "DTSTAMP:" + made << "UID:" + uid << "CREATED:" + made << "LAST-MODIFIED:" + made;
        QByteArray description = "DESCRIPTION:";
        for (int w = 0, n = 1 + int(draw.bounded(7)); w < n; ++w)
            description += (w ? " " : "") + words[draw.bounded(int(words.size()))];
        folded(description);
        lines << "LOCATION:Rua " + QByteArray::number(i % 300) + "\\, Lisboa" << "SEQUENCE:0" << "STATUS:CONFIRMED"
              << "SUMMARY:" + words[draw.bounded(int(words.size()))] + " " + QByteArray::number(i) << "TRANSP:OPAQUE";
        if (i % 9 == 0)
            folded("ATTENDEE;CUTYPE=INDIVIDUAL;ROLE=REQ-PARTICIPANT;PARTSTAT=ACCEPTED;CN=pessoa" + QByteArray::number(i)
                   + "@exemplo.pt;X-NUM-GUESTS=0:mailto:pessoa" + QByteArray::number(i) + "@exemplo.pt");
        if (i % 11 == 0)
            lines << "BEGIN:VALARM" << "ACTION:DISPLAY" << "DESCRIPTION:Lembrete" << "TRIGGER:-P0DT0H30M0S"
                  << "END:VALARM";
        lines << "END:VEVENT";
        if (repeats && i / 28 % 4 == 1) {
            // A changed occurrence of a weekly series: a Thursday a week on.
            QDateTime moved = at.addDays(7);
            // Lands 7 to 13 days after the start, well before the series ends at 120 days; a
            // Monday start gives 10.
            while (moved.date().dayOfWeek() != 4)
                moved = moved.addDays(1);
            // The occurrence is named by its time before the move, hence the series' own start
            // time; the new one is 17:00.
            const QByteArray original = day(moved) + "T" + stamp(at).mid(9);
            lines << "BEGIN:VEVENT";
            if (kind == 0)
                lines << "RECURRENCE-ID:" + day(moved) + "T000000Z" << "DTSTART;VALUE=DATE:" + day(moved)
                      << "DTEND;VALUE=DATE:" + day(moved.addDays(1));
            else if (!zone.isEmpty())
                lines << "RECURRENCE-ID;TZID=" + zone + ":" + original << "DTSTART;TZID=" + zone + ":" + day(moved) + "T170000"
                      << "DTEND;TZID=" + zone + ":" + day(moved) + "T180000";
            else
                lines << "RECURRENCE-ID:" + original + "Z" << "DTSTART:" + day(moved) + "T170000Z"
                      << "DTEND:" + day(moved) + "T180000Z";
            lines << "DTSTAMP:" + made << "UID:" + uid << "SEQUENCE:1" << "SUMMARY:Mudado " + QByteArray::number(i)
                  << "END:VEVENT";
        }
    }
    lines << "END:VCALENDAR";
    QByteArray out = lines.join("\r\n");
    // The join puts no break after the last line, and iCalendar ends that one with CRLF too.
    return out + "\r\n";
}

} // namespace fixture
