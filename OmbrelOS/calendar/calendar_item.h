#pragma once
// One occurrence in an agenda: of a local appointment or of an event of the
// desktop calendars. Every agenda of the program works on a flat list of
// these, one entry per occurrence.
#include "records/work.h"

struct CalendarItem {
    // A local occurrence: the appointment's id, ":" and the period index
    // ("…:0" for a single appointment). A desktop event: "mac:…".
    QString id;
    QString title;
    Instant start;
    Instant end;
    // "Bloco de trabalho", "Agenda local" or the desktop calendar's title.
    QString source;
    std::optional<QUuid> projectID;
    std::optional<QUuid> clientID;
    std::optional<QUuid> taskID;
    std::optional<WorkEvent> local; // the appointment that produced it
    bool allDay = false;

    static QString workBlockSource();  // "Bloco de trabalho"
    static QString localSource();      // "Agenda local"
    CalendarItem();
    RECORD_MEMBERS(CalendarItem)

};

namespace CalendarLogic {
// Strict on both sides: items that only touch do not overlap.
bool overlaps(const CalendarItem &a, const CalendarItem &b);
} // namespace CalendarLogic
