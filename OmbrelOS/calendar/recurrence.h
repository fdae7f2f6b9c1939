#pragma once
// The days a calendar view shows and the expansion of local appointments
// into occurrences. Pure functions of their arguments, in the local time
// zone; weeks always start on Monday.
#include "calendar/calendar_item.h"

namespace CalendarLogic {
// The starts of the days a view shows around `around`: one day for "Dia",
// the Monday-to-Sunday week for "Semana", and for any other mode the month
// grid: six full weeks from the Monday on or before the month's 1st.
QList<Instant> visibleDays(Instant around, const QString &mode);

// The occurrences of a local appointment that overlap the window (start
// before `to`, end after `from`), in chronological order. "Diária",
// "Semanal" and "Mensal" (exact texts) repeat the appointment; each start
// is counted from the appointment's own date so local wall-clock time
// survives DST changes and a monthly 31st comes back after short months.
// Only periods near the window are visited, and no period index reaches
// `maxPeriods`.
inline constexpr qint64 maxPeriods = 20000;
QList<CalendarItem> occurrences(const WorkEvent &event, Instant from, Instant to);

// The repetitions an appointment can take, as stored: "Não repetir", then
// the three that repeat.
QList<QString> repetitions();
} // namespace CalendarLogic
