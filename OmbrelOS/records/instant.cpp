/*
 * Converts between Instant, a count of seconds from referenceMSecs, and Qt's date-times, and does
 * calendar arithmetic on top. The Days functions go through toDateTime, so their days are those of
 * the local time zone.
 */
#include "records/instant.h"
#include <QTimeZone>
#include <cmath>

Instant Instant::fromDateTime(const QDateTime &dt)
{
    return fromMSecsSinceEpoch(dt.toMSecsSinceEpoch());
}

Instant Instant::fromMSecsSinceEpoch(qint64 ms)
{
    return Instant{double(ms - referenceMSecs) / 1000.0};
}

QDateTime Instant::toDateTime() const
{
    // Floor after adding a half rounds to the nearest millisecond on both sides of the reference:
    // -0.0016 s gives floor(-1.1) = -2, where a plain cast would give -1.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(seconds * 1000.0 + 0.5)) + referenceMSecs);
}

QDateTime Instant::toUtc() const { return toDateTime().toUTC(); }

namespace {
class SystemClock : public Clock {
public:
    Instant now() const override { return Instant::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch()); }
};
} // namespace

const Clock &Clock::system()
{
    static const SystemClock clock;
    return clock;
}

namespace Days {
QDate localDate(Instant at) { return at.toDateTime().date(); }

Instant startOfDay(QDate day) { return Instant::fromDateTime(day.startOfDay()); }

Instant startOfDay(Instant at) { return startOfDay(localDate(at)); }

bool sameDay(Instant a, Instant b) { return localDate(a) == localDate(b); }

// Steps through the local calendar, so the clock time is kept and a day across a DST change may
// last 23 or 25 hours.
Instant addDays(Instant at, int days)
{
    const QDateTime dt = at.toDateTime();
    const double fraction = at.seconds - std::floor(at.seconds);
    Instant shifted = Instant::fromDateTime(dt.addDays(days));
    // keep sub-millisecond precision of the original value
    shifted.seconds = std::floor(shifted.seconds) + fraction;
    return shifted;
}

// Counts changes of date, not 24-hour spans: 23:50 to 00:10 the next day is 1. Negative when `to`
// falls on an earlier day.
qint64 between(Instant from, Instant to) { return localDate(from).daysTo(localDate(to)); }

Instant local(int year, int month, int day, int hour, int minute, int second)
{
    return Instant::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second)));
}
} // namespace Days
