#include "calendar/occurrences.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <utility>
#include <vector>

namespace CalendarOccurrences {

QList<Series> series(const CalendarDocument &document, const QString &fallbackUid, const std::optional<QString> &only)
{
    QList<Series> out;
    int uidless = 0;       // main events without a UID met so far
    QString lastUidless;   // the identity of the last of them
    // Of each identity: its series' place in `out` (plus one), and, for a
    // UID as written, how many main events carry it. One hash for both,
    // grown once: an export's tens of thousands of series are each looked
    // up once, and a hash that doubles its way there spends most of the
    // grouping on rehashing.
    struct Slot {
        qsizetype index = 0;
        int mains = 0;
    };
    QHash<QString, Slot> slots;
    if (!only) {
        slots.reserve(document.events.size());
        out.reserve(document.events.size());
    }
    // For one series, only the events that may be part of it: those of its
    // UID, of the UID its "#n" is added to, or without a UID when that is
    // the file's.
    QString base;
    if (only) {
        const qsizetype hash = only->lastIndexOf(QLatin1Char('#'));
        bool number = false;
        if (hash > 0)
            only->mid(hash + 1).toInt(&number);
        base = number ? only->left(hash) : *only;
    }
    for (const CalendarComponent &event : document.events) {
        if (only && !(event.uid.isEmpty() ? base == fallbackUid : event.uid == base || event.uid == *only))
            continue;
        qsizetype *at = nullptr;
        QString id;
        if (event.uid.isEmpty() && !event.recurrenceId) {
            ++uidless;
            id = uidless == 1 ? fallbackUid : fallbackUid + QStringLiteral("#%1").arg(uidless);
            lastUidless = id;
        } else if (event.uid.isEmpty()) {
            // A changed occurrence without a UID belongs to the event
            // before it that has none either.
            id = lastUidless.isEmpty() ? fallbackUid : lastUidless;
        } else {
            Slot &slot = slots[event.uid];
            const int n = event.recurrenceId ? 0 : ++slot.mains;
            if (n > 1) {
                id = event.uid + QStringLiteral("#%1").arg(n);
            } else {
                id = event.uid;
                at = &slot.index;
            }
        }
        if (!at)
            at = &slots[id].index;
        if (*at == 0) {
            out.append(Series{id, nullptr, {}});
            *at = out.size();
        }
        Series &it = out[*at - 1];
        if (event.recurrenceId)
            it.changes.append(&event);
        else if (!it.main)
            it.main = &event;
    }
    // A changed occurrence of a UID that several main events share goes to
    // the one that gives the occurrence it replaces.
    for (auto shared = slots.constBegin(); shared != slots.constEnd(); ++shared) {
        if (shared.value().mains < 2)
            continue;
        const qsizetype firstAt = shared.value().index;
        if (firstAt == 0)
            continue;
        const auto first = out.begin() + (firstAt - 1);
        const QList<const CalendarComponent *> changes = std::exchange(first->changes, {});
        for (const CalendarComponent *change : changes) {
            Series *home = &*first;
            for (int n = 1; n <= shared.value().mains; ++n) {
                const QString id = n == 1 ? shared.key() : shared.key() + QStringLiteral("#%1").arg(n);
                const qsizetype at = slots.value(id).index;
                if (at == 0)
                    continue;
                const auto s = out.begin() + (at - 1);
                if (const std::optional<Instant> original = replacedStart(s->main, *change->recurrenceId)) {
                    const QList<CalendarEvent> given = expand(Series{id, s->main, {}}, *original, original->addSeconds(1));
                    if (std::any_of(given.begin(), given.end(), [&](const CalendarEvent &e) { return e.originalStart == original; })) {
                        home = &*s;
                        break;
                    }
                }
            }
            home->changes.append(change);
        }
    }
    return out;
}

std::optional<Instant> instant(const CalendarTime &t)
{
    if (!t.valid())
        return std::nullopt;
    if (t.isDate) // an all-day date begins at the user's local midnight
        return Days::startOfDay(t.date);
    if (t.utc)
        return Instant::fromDateTime(QDateTime(t.date, t.time, Qt::UTC));
    if (t.zone)
        return t.zone->instant(t.date, t.time);
    const QDateTime local(t.date, t.time);
    if (local.isValid())
        return Instant::fromDateTime(local);
    // A reading the local clock skips (the hour lost to summer time) is read
    // with the offset in force before the gap, as in a named zone.
    const QDateTime asUtc(t.date, t.time, Qt::UTC);
    if (!asUtc.isValid())
        return std::nullopt;
    return Instant::fromDateTime(asUtc.addSecs(-asUtc.addSecs(-86400).toLocalTime().offsetFromUtc()));
}

std::optional<Instant> replacedStart(const CalendarComponent *main, const CalendarTime &recurrenceId)
{
    if (main && main->start && main->start->isDate && !recurrenceId.isDate && recurrenceId.valid())
        return Days::startOfDay(recurrenceId.date);
    return instant(recurrenceId);
}

CalendarTime inFrameOf(Instant at, const CalendarTime &like)
{
    if (like.isDate)
        return like.withReading(Days::localDate(at), QTime(0, 0));
    QDateTime wall;
    if (like.utc)
        wall = at.toUtc();
    else if (like.zone)
        wall = like.zone->wallClock(at);
    else
        wall = at.toDateTime();
    // Whole seconds: the format has no fractions.
    return like.withReading(wall.date(), QTime(wall.time().hour(), wall.time().minute(), wall.time().second()));
}

namespace {

// The length of one occurrence: whole days for an all-day event (a day
// across a DST change is not 86400 seconds), seconds otherwise.
struct Length {
    int days = 0;
    double seconds = 0;
    Instant endFrom(Instant start) const { return days ? Days::addDays(start, days) : start.addSeconds(seconds); }
};

// No occurrence lasts longer than a hundred years, whether its length is
// counted in days or in seconds.
constexpr qint64 kLongestDays = 36600;
constexpr double kLongestSeconds = double(kLongestDays) * 86400;

Length lengthBetween(const CalendarTime &start, const CalendarTime &end)
{
    if (start.isDate && end.isDate && end.valid())
        return Length{int(std::clamp<qint64>(start.date.daysTo(end.date), 0, kLongestDays)), 0};
    const std::optional<Instant> from = instant(start);
    const std::optional<Instant> to = instant(end);
    if (from && to)
        return Length{0, std::clamp(to->seconds - from->seconds, 0.0, kLongestSeconds)};
    return Length{};
}

Length lengthOf(const CalendarDuration &d, bool isDate)
{
    if (d.negative)
        return Length{};
    if (isDate) {
        // Whole days written as hours or seconds (PT24H, PT86400S) are days.
        qint64 days = std::clamp<qint64>(d.days, 0, kLongestDays);
        if (d.seconds % 86400 == 0)
            days += std::clamp<qint64>(d.seconds / 86400, 0, kLongestDays);
        return Length{int(std::min(days, kLongestDays)), 0};
    }
    // Either part alone may be out of all proportion (P999999999999999999W).
    const double seconds = double(std::clamp<qint64>(d.days, 0, kLongestDays)) * 86400
                         + double(std::clamp<qint64>(d.seconds, 0, qint64(kLongestSeconds)));
    return Length{0, std::min(seconds, kLongestSeconds)};
}

Length lengthOf(const CalendarComponent &event, const CalendarTime &start)
{
    if (event.end) {
        const CalendarTime &end = *event.end;
        if ((start.isDate && end.isDate && end.valid()) || (instant(start) && instant(end)))
            return lengthBetween(start, end);
    }
    if (event.duration)
        return lengthOf(*event.duration, start.isDate);
    return start.isDate ? Length{1, 0} : Length{};
}

// An extra start brings its own length when it is a period, else takes the
// series' length.
Length lengthOf(const CalendarExtraDate &extra, const Length &series)
{
    if (extra.end)
        return lengthBetween(extra.start, *extra.end);
    if (extra.duration)
        return lengthOf(*extra.duration, extra.start.isDate);
    return series;
}

bool meets(Instant start, Instant end, Instant from, Instant to)
{
    // An event without length counts when it lies inside the window.
    return start < to && (end > from || (end == start && start >= from));
}

CalendarEvent occurrence(const QString &uid, const CalendarComponent &event, Instant start, Instant end,
                         std::optional<Instant> original, bool allDay)
{
    CalendarEvent e;
    e.itemID = uid;
    e.title = event.title;
    e.notes = event.notes;
    e.location = event.location;
    e.start = start;
    e.end = end;
    e.allDay = allDay;
    e.originalStart = original;
    return e;
}

class Expansion {
public:
    Expansion(const Series &series, Instant from, Instant to, int limit, const std::atomic_bool *stop)
        : m_series(series), m_from(from), m_to(to), m_limit(std::max(0, limit)), m_stop(stop)
    {
    }

    QList<CalendarEvent> run()
    {
        readChanges();
        if (m_series.main)
            expandMain(*m_series.main);
        for (const Change &c : std::as_const(m_changes))
            if (!c.event->cancelled && !full())
                emitChange(*c.event, c.originalStart);
        return m_out;
    }

private:
    struct Change {
        const CalendarComponent *event;
        Instant originalStart;
    };

    // The next start one rule gives inside the window, and its walk.
    struct Next {
        Instant at;
        QDate day;
    };
    struct Walk {
        std::unique_ptr<RecurrenceWalk> walk;
        std::optional<Next> next;
        int steps = 0;
    };

    // Takes a walk on to its next start before the window's end, within
    // its steps; none once it has no more.
    void step(Walk &w, const CalendarTime &start) const
    {
        w.next.reset();
        while (w.steps < maxSteps && !stopped()) {
            ++w.steps;
            const std::optional<CalendarTime> next = w.walk->next();
            if (!next)
                return;
            const CalendarTime t = start.withReading(next->date, next->time);
            const std::optional<Instant> at = instant(t);
            if (!at)
                continue;
            if (*at < m_to)
                w.next = Next{*at, t.date};
            return;
        }
    }

    // A changed or cancelled occurrence takes the place of the one the
    // series gives at its RECURRENCE-ID. One named by a date in a series of
    // times takes the place of that day's, as an EXDATE given as a date
    // takes out the whole day.
    void readChanges()
    {
        const bool timed = m_series.main && m_series.main->start && !m_series.main->start->isDate;
        const bool wholeDays = m_series.main && m_series.main->start && m_series.main->start->isDate;
        for (const CalendarComponent *change : m_series.changes) {
            const std::optional<Instant> original = replacedStart(m_series.main, *change->recurrenceId);
            if (!original)
                continue;
            m_changes.append(Change{change, *original});
            if ((timed && change->recurrenceId->isDate) || (wholeDays && !change->recurrenceId->isDate))
                m_replacedDays.insert(change->recurrenceId->date);
            else
                m_replaced.insert(original->seconds);
        }
    }

    // Whether a lone event lies so far from the window by the dates it
    // writes that it cannot meet it, whatever zones its times are in (no
    // zone is a day and a half from the user's): most of a calendar's
    // events, seen without placing their times.
    bool plainlyOutside(const CalendarComponent &event) const
    {
        if (!event.rules.isEmpty() || !event.extraDates.isEmpty() || !event.start->valid())
            return false;
        if (event.start->date > Days::localDate(m_to).addDays(2))
            return true;
        return event.end && event.end->valid() && !event.duration && event.end->date >= event.start->date
            && event.end->date < Days::localDate(m_from).addDays(-2);
    }

    void expandMain(const CalendarComponent &main)
    {
        if (!main.start || plainlyOutside(main))
            return;
        const CalendarTime &start = *main.start;
        const std::optional<Instant> first = instant(start);
        if (!first)
            return;
        const Length length = lengthOf(main, start);
        if (main.rules.isEmpty() && main.extraDates.isEmpty()) {
            emitOccurrence(main, *first, length, std::nullopt, start.isDate);
            return;
        }
        readExclusions(main);

        if (!main.rules.isEmpty()) {
            // The first start is the series' first occurrence whether or not
            // its rules give it; their own starts follow (a start given by
            // the first start or by two rules is counted once).
            if (!excluded(*first, start.date))
                emitOccurrence(main, *first, length, *first, start.isDate);
            // Jump close to the window: an old series is not walked from its
            // first occurrence. Any occurrence that starts before `near` ends
            // before the window; the hour (a day for dates) is a margin,
            // small enough for a rule that repeats every second. A rule that
            // counts its starts jumps only where it can count those it
            // passes; else the step limit bounds its walk.
            const Instant near = start.isDate ? Days::addDays(m_from, -length.days - 1)
                                              : m_from.addSeconds(-length.seconds - 3600);
            std::optional<CalendarTime> jump;
            if (near > *first)
                jump = inFrameOf(near, start);
            // Several rules give the union of their starts, taken in the
            // order of time, so that a limit keeps the earliest of them all.
            std::vector<Walk> walks;
            for (const std::shared_ptr<const RecurrenceRule> &rule : main.rules)
                if (std::unique_ptr<RecurrenceWalk> walk = rule->walk(start, jump)) {
                    walks.push_back(Walk{std::move(walk), std::nullopt, 0});
                    step(walks.back(), start);
                }
            while (!full() && !stopped()) {
                Walk *soonest = nullptr;
                for (Walk &w : walks)
                    if (w.next && (!soonest || w.next->at < soonest->next->at))
                        soonest = &w;
                if (!soonest)
                    break;
                const Next taken = *soonest->next;
                step(*soonest, start);
                if (!excluded(taken.at, taken.day))
                    emitOccurrence(main, taken.at, length, taken.at, start.isDate);
            }
        } else if (!excluded(*first, start.date)) {
            // Extra dates without a rule: the first start is an occurrence too.
            emitOccurrence(main, *first, length, *first, start.isDate);
        }

        for (const CalendarExtraDate &extra : main.extraDates) {
            if (full())
                break;
            const std::optional<Instant> at = instant(extra.start);
            if (at && *at < m_to && !excluded(*at, extra.start.date))
                emitOccurrence(main, *at, lengthOf(extra, length), *at, extra.start.isDate);
        }
    }

    void readExclusions(const CalendarComponent &main)
    {
        for (const CalendarTime &t : main.exclusions) {
            if (t.isDate)
                m_excludedDays.insert(t.date); // the whole day, whatever the time
            else if (const std::optional<Instant> at = instant(t))
                m_excluded.insert(at->seconds);
        }
    }

    bool excluded(Instant at, QDate day) const
    {
        return m_excluded.contains(at.seconds) || m_replaced.contains(at.seconds) || m_emitted.contains(at.seconds)
            || m_excludedDays.contains(day) || m_replacedDays.contains(day);
    }

    void emitOccurrence(const CalendarComponent &event, Instant start, const Length &length,
                        std::optional<Instant> original, bool allDay)
    {
        if (original)
            m_emitted.insert(original->seconds);
        const Instant end = length.endFrom(start);
        if (meets(start, end, m_from, m_to))
            m_out.append(occurrence(m_series.uid, event, start, end, original, allDay));
    }

    // A changed occurrence, with its own times and texts; only a missing
    // title comes from the series. Notes and place are its own: one emptied
    // on it reads as absent and must not bring back the series' text.
    void emitChange(const CalendarComponent &event, Instant original)
    {
        if (!event.start)
            return;
        const std::optional<Instant> at = instant(*event.start);
        if (!at)
            return;
        const Instant end = lengthOf(event, *event.start).endFrom(*at);
        if (!meets(*at, end, m_from, m_to))
            return;
        CalendarEvent e = occurrence(m_series.uid, event, *at, end, original, event.start->isDate);
        if (!e.title && m_series.main)
            e.title = m_series.main->title;
        m_out.append(e);
    }

    bool full() const { return m_out.size() >= m_limit; }
    bool stopped() const { return m_stop && m_stop->load(std::memory_order_relaxed); }

    const Series &m_series;
    Instant m_from, m_to;
    qsizetype m_limit;
    const std::atomic_bool *m_stop;
    QList<Change> m_changes;
    QSet<double> m_replaced, m_excluded, m_emitted;
    QSet<QDate> m_excludedDays, m_replacedDays;
    QList<CalendarEvent> m_out;
};
} // namespace

QList<CalendarEvent> expand(const Series &series, Instant from, Instant to, int limit, const std::atomic_bool *stop)
{
    return Expansion(series, from, to, limit, stop).run();
}

} // namespace CalendarOccurrences
