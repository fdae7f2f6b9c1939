#pragma once
// Where the user's calendars come from. The program reads them through this
// interface only: the calendar folders in use (one folder of .ics files per
// calendar) and the in-memory fake of the tests both answer to it.
#include "core/calendar_event.h"

#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>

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

    // A fetch of the occurrences of the calendars named by `ids` (matched
    // against `calendars()`; an id naming none is ignored) that start
    // before `to` and end after `from`, sorted by start, with the files of
    // those calendars whose events could not be read. It is made here, on
    // the main thread, and run once, on any thread: it reads only what it
    // was given and what the store shares under a lock. It gives up, with
    // nothing, as soon as it sees `stop` set.
    using Fetch = std::function<CalendarFetched(const std::atomic_bool &stop)>;
    virtual Fetch fetch(const QList<QString> &ids, Instant from, Instant to) = 0;
    // The same fetch's occurrences, run here and now.
    QList<CalendarEvent> events(const QList<QString> &ids, Instant from, Instant to)
    {
        const std::atomic_bool never = false;
        return fetch(ids, from, to)(never).events;
    }

    // Changes one occurrence alone: `occurrence` (as a fetch gave it) is
    // looked up afresh by calendar, series and start, and only that
    // occurrence takes `values`; the other occurrences of its series stay
    // as they are. Nothing is changed unless the outcome is `saved`.
    virtual EventSave saveOccurrence(const CalendarEvent &occurrence, const EventValues &values) = 0;

Q_SIGNALS:
    // Calendars or events changed outside the program.
    void changed();
};
