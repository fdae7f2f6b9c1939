#pragma once
// libical as the calendar file pieces use it (reading, writing, zones and
// the reading helper's answers; nothing else includes libical): entered by
// one thread at a time, its warnings kept off standard error, and its zones
// and the rules of other calendar scales behind the plain interfaces of
// core/calendar_file.h.
#include "core/calendar_file.h"

#include <QByteArray>
#include <libical/ical.h>
#include <memory>
#include <mutex>

namespace Ical {

// Seconds from 1970 (libical's times) to 2001 (the program's instants).
inline constexpr double unixToReference = 978307200.0;

// libical keeps state of its own (built-in zones, error flags, the zones'
// caches of their changes): every call into it holds this lock.
std::recursive_mutex &mutex();
using Lock = std::lock_guard<std::recursive_mutex>;

// Makes libical's errors non-fatal, once: a malformed file is skipped,
// never a reason to stop.
void quiet();

// A parsed text; null when it is no calendar text at all. Takes the lock.
icalcomponent *parse(const QByteArray &text);

// A parsed component freed with its owner.
struct Owned {
    icalcomponent *c = nullptr;
    ~Owned();
};

// A reading as libical takes it. A date's time fields are zero, as the
// parser leaves them (the null date's -1 would throw rules off by a day).
icaltimetype wallValue(QDate date, QTime time, bool isDate);

// A zone of libical: one a file defines (owned, freed with it), or one of
// its own.
class Zone final : public CalendarZone {
public:
    Zone(icaltimezone *zone, bool owned) : m_zone(zone), m_owned(owned) {}
    ~Zone() override;
    Zone(const Zone &) = delete;
    Zone &operator=(const Zone &) = delete;
    std::optional<Instant> instant(QDate date, QTime time) const override;
    QDateTime wallClock(Instant at) const override;

private:
    icaltimezone *m_zone;
    bool m_owned;
};

// The starts of a rule of another calendar scale (RSCALE, RFC 7529), which
// libical alone knows, for a series that begins at `first`, from near
// `near` when given and the rule allows it; none when libical cannot walk
// it. Every other rule is walked by platform/calendar_rule.h.
std::unique_ptr<RecurrenceWalk> walkRule(const QByteArray &text, const CalendarTime &first,
                                         const std::optional<CalendarTime> &near);

} // namespace Ical
