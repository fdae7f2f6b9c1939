#pragma once
// The plain values of the user's calendars: a calendar, one occurrence of an
// event, and the change of one occurrence. The calendar folders produce and
// take them, and the agendas of every subsystem read them, so they sit below
// both.
#include "core/instant.h"

#include <QList>
#include <QString>
#include <optional>

// One of the user's calendars.
struct CalendarInfo {
    QString id;    // stable across runs; never a path
    QString title; // as the user named it
    bool writable = false;
};

// One occurrence of an event, with its recurrence already expanded: a
// repeating series gives one of these per occurrence in the asked window.
struct CalendarEvent {
    QString calendarID;
    QString calendarTitle;
    // The series' own identifier, the same for every occurrence.
    QString itemID;
    // Absent when the event has no title at all; an empty title stays empty.
    std::optional<QString> title;
    Instant start;
    Instant end;
    bool allDay = false;
    // The event's notes and place; absent when the event has none.
    std::optional<QString> notes;
    std::optional<QString> location;
    // For an occurrence of a repeating series, the start the series gives it
    // before any move: the key under which one occurrence is changed alone.
    // Absent for an event that does not repeat.
    std::optional<Instant> originalStart;
};

// A calendar file whose events cannot be shown, and why.
struct CalendarFileProblem {
    enum class Kind {
        tooLarge,    // larger than the program reads
        unreadable,  // it could not be opened or read (its permissions, the disk)
        notCalendar, // its text is no calendar
        tooSlow,     // reading it took longer than a file may
        failed,      // reading it failed (the reader ended on it)
    };
    QString calendarID;
    QString calendarTitle;
    QString file; // its name in the calendar's folder
    Kind kind = Kind::unreadable;
    qint64 size = 0;  // bytes
    qint64 limit = 0; // too large: the most the program reads, in bytes
    bool operator==(const CalendarFileProblem &) const = default;
};

// What a fetch of the calendars gives: the occurrences, sorted by start, and
// the files of the fetched calendars whose events are missing from them.
struct CalendarFetched {
    QList<CalendarEvent> events;
    QList<CalendarFileProblem> problems;
};

// What one occurrence is changed to. Texts are written as they stand: an
// empty text stays, empty, in the event.
struct EventValues {
    QString title;
    QString notes;
    QString location;
    Instant start;
    Instant end;
    bool allDay = false;
};

// How the change of one occurrence ended.
struct EventSave {
    enum class Outcome {
        saved,
        // The occurrence is no longer where it was (moved, deleted, no
        // access) or its calendar takes no changes: nothing was written.
        unavailable,
        // The calendar refused the write; nothing was changed.
        refused,
    };
    Outcome outcome = Outcome::unavailable;
    QString reason;      // refused: why, as the user reads it
    CalendarEvent event; // saved: the occurrence as it now stands
};
