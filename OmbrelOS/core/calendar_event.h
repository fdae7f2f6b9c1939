#pragma once
// The plain values of the user's calendars: a calendar, one occurrence of an
// event, and the change of one occurrence. The calendar folders produce and
// take them, and the agendas of every subsystem read them, so they sit below
// both.
#include "core/instant.h"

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
