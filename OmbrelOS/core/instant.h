#pragma once
#include <QDate>
#include <QDateTime>
#include <compare>

// A moment in time, kept as seconds since 2001-01-01 00:00:00 UTC: the form
// every date takes in the stored world, fraction included.
struct Instant {
    double seconds = 0;

    static constexpr qint64 referenceMSecs = 978307200000LL; // 2001-01-01T00:00:00Z

    static Instant fromDateTime(const QDateTime &dt);
    static Instant fromMSecsSinceEpoch(qint64 ms);
    QDateTime toDateTime() const;   // in the local time zone
    QDateTime toUtc() const;

    Instant addSeconds(double s) const { return Instant{seconds + s}; }
    auto operator<=>(const Instant &) const = default;
    bool operator==(const Instant &) const = default;
};

// Where "now" comes from; tests pin it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Instant now() const = 0;
    static const Clock &system();
};

class FixedClock : public Clock {
public:
    explicit FixedClock(Instant at) : m_at(at) {}
    Instant now() const override { return m_at; }
    void set(Instant at) { m_at = at; }
    void advance(double seconds) { m_at.seconds += seconds; }
private:
    Instant m_at;
};

// Calendar days in the local time zone. Never add 86400 seconds: a day
// across a DST change lasts 23 or 25 hours.
namespace Days {
QDate localDate(Instant at);
Instant startOfDay(QDate day);
Instant startOfDay(Instant at);
bool sameDay(Instant a, Instant b);
// Same wall-clock time, `days` calendar days later (or earlier).
Instant addDays(Instant at, int days);
// Whole calendar days from the day of `from` to the day of `to`.
qint64 between(Instant from, Instant to);
Instant local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
} // namespace Days
