#pragma once
// The time zones calendar files name, each resolved once for every file
// that uses it: a name of the system's zone database (a link such as
// "US/Eastern" included) follows the system's rules whatever a file's own
// definition says; any other name the definition a file carries (read once
// per definition), else one of libical's own zones, else the system's zone
// of a standard name behind a publisher's prefix or of a Windows name. Also where a file's zone
// definitions are found in its text. Safe on any thread.
#include "core/calendar_file.h"

#include <QByteArray>
#include <QHash>
#include <atomic>
#include <memory>

// The zones the files name, shared by every file read through it.
class CalendarZones {
public:
    CalendarZones();
    ~CalendarZones();
    CalendarZones(const CalendarZones &) = delete;
    CalendarZones &operator=(const CalendarZones &) = delete;

    // The zone `tzid` names in a file whose own definitions (VTIMEZONE
    // blocks, by TZID) are `definitions`; null when none is known.
    std::shared_ptr<const CalendarZone> resolve(const QByteArray &tzid, const QHash<QByteArray, QByteArray> &definitions);
    // How many zone definitions have been parsed.
    int definitionsRead() const { return m_definitionsRead; }

private:
    // The system's zone of that name, if it has one.
    std::shared_ptr<const CalendarZone> systemZone(const QByteArray &name);

    // Null entries are names known to have no zone of that kind.
    QHash<QByteArray, std::shared_ptr<const CalendarZone>> m_system;  // by TZID
    QHash<QByteArray, std::shared_ptr<const CalendarZone>> m_defined; // by TZID, NUL, definition
    QHash<QByteArray, std::shared_ptr<const CalendarZone>> m_other;   // libical's, prefixed, Windows: by TZID
    std::atomic_int m_definitionsRead = 0;
};

// The zone definitions (VTIMEZONE blocks) of a file's text, by the TZID
// each names with its escapes undone, and the text without them: the events
// are parsed without the blocks, and each block is read once for all files.
// The first block of a name counts; a block without a TZID stays in the text.
struct ZoneDefinitions {
    QByteArray rest;
    QHash<QByteArray, QByteArray> blocks;

    static ZoneDefinitions takenFrom(const QByteArray &text);
};
