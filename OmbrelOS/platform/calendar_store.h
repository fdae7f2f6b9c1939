#pragma once
// Where the user's calendars come from. The program reads them through this
// interface only: the folder store in use (one folder of .ics files per
// calendar) and the in-memory fake of the tests both answer to it.
#include "core/instant.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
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

// What the user answered when asked for access to the calendars.
enum class CalendarAnswer { granted, refused, failed };

class CalendarStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether the user has granted the program access to the calendars.
    virtual bool authorized() const = 0;
    // Asks the user for access. `done` runs later on the main thread, never
    // from inside this call; a grant or a refusal is remembered.
    virtual void requestAccess(std::function<void(CalendarAnswer)> done) = 0;
    // Every calendar there is, in a stable order.
    virtual QList<CalendarInfo> calendars() = 0;
    // The occurrences of the calendars named by `ids` (matched against
    // `calendars()`; an id naming none is ignored) that start before `to`
    // and end after `from`, sorted by start.
    virtual QList<CalendarEvent> events(const QList<QString> &ids, Instant from, Instant to) = 0;
    // Changes one occurrence alone: `occurrence` (as a query gave it) is
    // looked up afresh by calendar, series and start, and only that
    // occurrence takes `values`; the other occurrences of its series stay
    // as they are. Nothing is changed unless the outcome is `saved`.
    virtual EventSave saveOccurrence(const CalendarEvent &occurrence, const EventValues &values) = 0;

Q_SIGNALS:
    // Calendars or events changed outside the program.
    void changed();
};
