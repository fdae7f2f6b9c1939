#pragma once
// One calendar file as plain values: its events with their times as the file
// writes them, their repetition rules and their exceptions. The calendar
// folders read files into these values (and write a change of one event
// back); the rules of what occurs when work on them alone, so they never
// touch a file or the library that reads it.
#include "core/instant.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

// A named time zone, resolved once per name for every file that uses it.
// Safe to use from any thread.
class CalendarZone {
public:
    virtual ~CalendarZone() = default;
    // The moment a wall-clock reading names in the zone. In the system's
    // zones a reading the zone skips (the hour lost to summer time) is read
    // with the offset in force before the gap, and one it repeats as its
    // first occurrence; zones that files define follow libical's reading.
    virtual std::optional<Instant> instant(QDate date, QTime time) const = 0;
    // The zone's wall clock at a moment: the reading is the result's date
    // and time, whatever zone it is marked with.
    virtual QDateTime wallClock(Instant at) const = 0;
};

// A date, or a date and a time, as a calendar file writes it.
struct CalendarTime {
    QDate date; // invalid when the file's value could not be read
    QTime time; // midnight for a date
    bool isDate = false;
    // "Z": a moment in UTC.
    bool utc = false;
    // The zone's name as the file spells it; empty for none.
    QByteArray tzid;
    // The zone that name resolves to; null when none does (the time is then
    // read as the user's local time, like a floating one).
    std::shared_ptr<const CalendarZone> zone;

    bool valid() const { return date.isValid() && time.isValid(); }
    // The same frame (date or time, UTC, zone) with another reading.
    CalendarTime withReading(QDate d, QTime t) const
    {
        CalendarTime out = *this;
        out.date = d;
        out.time = isDate ? QTime(0, 0) : t;
        return out;
    }
};

// A DURATION: whole days (weeks counted in) and the seconds of its time part.
struct CalendarDuration {
    bool negative = false;
    qint64 days = 0;
    qint64 seconds = 0;
};

// The steps of one repetition rule (RRULE), as wall-clock readings in the
// frame of the series' first start.
class RecurrenceWalk {
public:
    virtual ~RecurrenceWalk() = default;
    // The next start, or none when the rule has ended.
    virtual std::optional<CalendarTime> next() = 0;
};

class RecurrenceRule {
public:
    virtual ~RecurrenceRule() = default;
    // The starts the rule gives a series that begins at `first`, from near
    // `near` on when given and the rule allows it (one that counts its
    // starts may have to be walked from the first). None when the rule
    // cannot be walked at all.
    virtual std::unique_ptr<RecurrenceWalk> walk(const CalendarTime &first,
                                                 const std::optional<CalendarTime> &near) const = 0;
};

// An extra start of a series (RDATE). A period (VALUE=PERIOD) brings its
// own end or length; a plain date or time takes the series' own length.
struct CalendarExtraDate {
    CalendarTime start;
    std::optional<CalendarTime> end;
    std::optional<CalendarDuration> duration;
};

// One event of a file (a VEVENT): the main event of a series, or one changed
// occurrence of it when it carries a RECURRENCE-ID.
struct CalendarComponent {
    QString uid; // empty when the event names none
    std::optional<CalendarTime> recurrenceId;
    std::optional<CalendarTime> start;
    std::optional<CalendarTime> end;
    std::optional<CalendarDuration> duration;
    std::optional<QString> title; // absent without SUMMARY; an empty one stays empty
    std::optional<QString> notes;
    std::optional<QString> location;
    bool cancelled = false;
    int sequence = 0;
    // Its RRULEs in file order: the series takes the starts of them all
    // (RFC 5545 3.8.5.3), each once.
    QList<std::shared_ptr<const RecurrenceRule>> rules;
    QList<CalendarExtraDate> extraDates;        // RDATE
    QList<CalendarTime> exclusions;             // EXDATE
};

// What a calendar file holds: its events in file order.
struct CalendarDocument {
    QList<CalendarComponent> events;
};

// The change of one event of a file, decided by the calendar's rules and
// carried out by the file's writer: the texts and times to write and in
// which frame, into an event of the file or into a new changed occurrence.
struct CalendarEdit {
    // The event changed in place (its index in CalendarDocument::events),
    // or, with `copyOf`, the main event a new changed occurrence is made
    // from (without its repetition) and given `recurrenceId`.
    int component = -1;
    bool copyOf = false;
    CalendarTime recurrenceId;
    // The UID a new changed occurrence takes when its main event has none:
    // the series' identity, so that it is read back as part of that series.
    QString uid;
    QString title;
    QString notes;
    QString location;
    CalendarTime start;
    CalendarTime end; // written as DTEND; a DURATION goes
    int sequence = 0;
    Instant stamp; // DTSTAMP and LAST-MODIFIED
};
