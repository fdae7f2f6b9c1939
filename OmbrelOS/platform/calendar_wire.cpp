/*
 * Turns a calendar document into a flat run of bytes and back. `transfer` reads the text, has
 * `exercise` do the costly zone and rule work, then `encode` writes the fields; `decode` hands the
 * bytes to a `Decoder`, which reads them in the same order. The bytes carry no field names, so a
 * field added, dropped or moved in `encode` must change in `Decoder` as well. Zones travel as
 * names beside the file's definitions, and rules as their text; both become objects again on the
 * reading side.
 */
#include "platform/calendar_wire.h"
#include "platform/calendar_ical.h"
#include "platform/calendar_rule.h"

#include <QDataStream>
#include <QIODevice>
#include <QDateTime>
#include <QSet>
#include <limits>

namespace {
// `run` refuses bytes that begin with another value, so a change of layout is noticed only if this
// changes with it.
constexpr quint32 kTransferTag = 0x4f434631; // "OCF1"
constexpr qint32 kDayMs = 86400000;

void put(QDataStream &out, const CalendarTime &t)
{
    // A missing date goes as the smallest qint64 and a missing time as -1, which no time of day
    // gives, so `time` can tell them from real values. The zone object is not written, only its
    // name.
    out << qint64(t.date.isValid() ? t.date.toJulianDay() : std::numeric_limits<qint64>::min())
        << qint32(t.time.isValid() ? t.time.msecsSinceStartOfDay() : -1) << t.isDate << t.utc << t.tzid;
}

// A flag, then the value only when the flag is true; `Decoder::optional` reads the same shape.
template <class T, class Put>
void putOptional(QDataStream &out, const std::optional<T> &value, Put put)
{
    out << value.has_value();
    if (value)
        put(out, *value);
}

void putDuration(QDataStream &out, const CalendarDuration &d) { out << d.negative << d.days << d.seconds; }
void putText(QDataStream &out, const QString &text) { out << text; }

QByteArray encode(const CalendarDocument &document, const QHash<QByteArray, QByteArray> &definitions, bool calendar)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Fixes how Qt's own types are laid out, whatever Qt runs it; the `Decoder` constructor must
    // name the same version.
    out.setVersion(QDataStream::Qt_6_0);
    out << kTransferTag << calendar << definitions << qint32(document.events.size());
    for (const CalendarComponent &c : document.events) {
        out << c.uid;
        putOptional(out, c.recurrenceId, put);
        putOptional(out, c.start, put);
        putOptional(out, c.end, put);
        putOptional(out, c.duration, putDuration);
        putOptional(out, c.title, putText);
        putOptional(out, c.notes, putText);
        putOptional(out, c.location, putText);
        out << c.cancelled << qint32(c.sequence);
        // Gathered before anything is written, because a rule of another class is left out and the
        // count sent must match the texts that follow.
        QList<QByteArray> rules;
        for (const std::shared_ptr<const RecurrenceRule> &r : c.rules)
            if (const auto *rule = dynamic_cast<const CalendarRule::Rule *>(r.get()))
                rules.append(rule->text());
        // Qt writes a list as a 32-bit count and then its elements, which is why `component` can
        // read this with `countOf` and a loop.
        out << rules;
        out << qint32(c.extraDates.size());
        for (const CalendarExtraDate &e : c.extraDates) {
            put(out, e.start);
            putOptional(out, e.end, put);
            putOptional(out, e.duration, putDuration);
        }
        out << qint32(c.exclusions.size());
        for (const CalendarTime &t : c.exclusions)
            put(out, t);
    }
    return bytes;
}

// Reads back what `encode` wrote, trusting none of it: the helper has read
// a hostile file.
class Decoder {
public:
    Decoder(const QByteArray &bytes, CalendarZones &zones) : m_in(bytes), m_zones(zones), m_size(bytes.size())
    {
        m_in.setVersion(QDataStream::Qt_6_0);
    }

    // Gives null on a wrong tag, a short stream, an impossible count or bytes left over;
    // `calendar` is set only on success. The stream is used up by it, so a `Decoder` serves one
    // run.
    std::shared_ptr<CalendarDocument> run(bool *calendar)
    {
        quint32 tag = 0;
        bool isCalendar = false;
        // The definitions must be in hand before the first component, since `time` resolves zone
        // names against them as it goes.
        m_in >> tag >> isCalendar >> m_definitions;
        if (tag != kTransferTag || !ok())
            return nullptr;
        auto document = std::make_shared<CalendarDocument>();
        const qint32 count = countOf();
        for (qint32 i = 0; i < count && ok(); ++i)
            document->events.append(component());
        if (!ok() || !m_in.atEnd())
            return nullptr;
        if (calendar)
            *calendar = isCalendar;
        return document;
    }

private:
    // Both signs of failure last once set, so a run of reads can be checked once at its end.
    bool ok() const { return m_in.status() == QDataStream::Ok && !m_bad; }

    // A count no larger than the bytes left could hold.
    qint32 countOf()
    {
        qint32 n = -1;
        m_in >> n;
        // An element takes at least one byte, so with 10 bytes left a count of 11 is refused
        // before anything is built for it. The 0 returned keeps the caller's loop from starting.
        if (n < 0 || n > m_size - m_in.device()->pos()) {
            m_bad = true;
            return 0;
        }
        return n;
    }

    CalendarTime time()
    {
        qint64 day = 0;
        qint32 ms = -1;
        CalendarTime t;
        m_in >> day >> ms >> t.isDate >> t.utc >> t.tzid;
        if (day != std::numeric_limits<qint64>::min())
            t.date = QDate::fromJulianDay(day);
        // The last value accepted is 86399999, or 23:59:59.999; anything outside the day leaves
        // the time invalid.
        if (ms >= 0 && ms < kDayMs)
            t.time = QTime::fromMSecsSinceStartOfDay(ms);
        if (t.valid() && !t.isDate && !t.utc && !t.tzid.isEmpty()) {
            // The zones a document names, each resolved once for it.
            auto known = m_resolved.constFind(t.tzid);
            // A null answer is kept too, so a name that resolves to nothing is also looked up only
            // once.
            if (known == m_resolved.constEnd())
                known = m_resolved.insert(t.tzid, m_zones.resolve(t.tzid, m_definitions));
            t.zone = *known;
        }
        return t;
    }

    CalendarDuration duration()
    {
        CalendarDuration d;
        m_in >> d.negative >> d.days >> d.seconds;
        return d;
    }

    // `get` runs only after a true flag was read whole. If the stream fails inside it, the value
    // returned is discarded with the document by `run`.
    template <class T, class Get>
    std::optional<T> optional(Get get)
    {
        bool present = false;
        m_in >> present;
        if (!present || !ok())
            return std::nullopt;
        return get();
    }

    std::optional<QString> text()
    {
        return optional<QString>([this] {
            QString s;
            m_in >> s;
            return s;
        });
    }

    // The order of these reads is that of `encode`. Failures are not handled field by field: the
    // loops stop on `ok`, and `run` drops the whole document.
    CalendarComponent component()
    {
        CalendarComponent c;
        m_in >> c.uid;
        c.recurrenceId = optional<CalendarTime>([this] { return time(); });
        c.start = optional<CalendarTime>([this] { return time(); });
        c.end = optional<CalendarTime>([this] { return time(); });
        c.duration = optional<CalendarDuration>([this] { return duration(); });
        c.title = text();
        c.notes = text();
        c.location = text();
        qint32 sequence = 0;
        m_in >> c.cancelled >> sequence;
        c.sequence = sequence;
        const qint32 rules = countOf();
        for (qint32 i = 0; i < rules && ok(); ++i) {
            QByteArray text;
            m_in >> text;
            // A text that makes no rule is skipped and the event kept without it, unlike a broken
            // stream, which costs the whole document.
            if (std::shared_ptr<const CalendarRule::Rule> rule = ok() ? CalendarRule::Rule::fromText(text) : nullptr)
                c.rules.append(std::move(rule));
        }
        const qint32 extras = countOf();
        for (qint32 i = 0; i < extras && ok(); ++i) {
            CalendarExtraDate e;
            e.start = time();
            e.end = optional<CalendarTime>([this] { return time(); });
            e.duration = optional<CalendarDuration>([this] { return duration(); });
            c.extraDates.append(e);
        }
        const qint32 exclusions = countOf();
        for (qint32 i = 0; i < exclusions && ok(); ++i)
            c.exclusions.append(time());
        return c;
    }

    QDataStream m_in;
    CalendarZones &m_zones;
    qsizetype m_size;
    QHash<QByteArray, QByteArray> m_definitions;
    // Keyed by name alone, which holds only because one `Decoder` has one set of definitions.
    QHash<QByteArray, std::shared_ptr<const CalendarZone>> m_resolved;
    bool m_bad = false;
};

// Makes libical do, once, the work the program will ask of it on a
// document: a zone's changes up to 2100, and the steps near the time asked
// about of a rule of another calendar scale, which libical walks. A file
// crafted to make that crawl then overruns the helper that reads it, not
// the program. Every other rule is walked by the program's own code, which
// ends at once on a rule no day can meet: nothing of it is walked here, so
// a file's rules never spend its budget, whatever their number.
void exercise(const CalendarDocument &document, Instant near)
{
    // Plain pointers suffice here, as the document owns the zones throughout.
    QSet<const CalendarZone *> zonesSeen;
    auto zone = [&](const CalendarTime &t) {
        // The system's zones come from its own database, whatever the file.
        if (!t.zone || !dynamic_cast<const Ical::Zone *>(t.zone.get()) || zonesSeen.contains(t.zone.get()))
            return;
        zonesSeen.insert(t.zone.get());
        // Asked in both directions, wall clock to instant and back, as the program may need
        // either.
        t.zone->instant(QDate(2100, 1, 1), QTime(12, 0));
        t.zone->wallClock(Instant::fromDateTime(QDateTime(QDate(2100, 1, 1), QTime(12, 0), Qt::UTC)));
    };
    const QDate nearDay = Days::localDate(near);
    for (const CalendarComponent &c : document.events) {
        for (const std::optional<CalendarTime> &t : {c.recurrenceId, c.start, c.end})
            if (t)
                zone(*t);
        for (const CalendarExtraDate &e : c.extraDates) {
            zone(e.start);
            if (e.end)
                zone(*e.end);
        }
        for (const CalendarTime &t : c.exclusions)
            zone(t);
        if (!c.start || !c.start->valid())
            continue;
        for (const std::shared_ptr<const RecurrenceRule> &r : c.rules) {
            const auto *rule = dynamic_cast<const CalendarRule::Rule *>(r.get());
            if (!rule || !rule->parts().otherScale)
                continue;
            // One walk, as the program's: from near the time asked about,
            // where libical can begin there.
            std::optional<CalendarTime> from;
            // The day asked about with the series' own time of day: a start of 1 March 2010 at
            // 09:00 and a near day of 15 June 2024 give 15 June 2024 at 09:00. When the near day
            // is not later than the start, the walk begins at the start itself.
            if (nearDay.isValid() && nearDay > c.start->date)
                from = c.start->withReading(nearDay, c.start->time);
            // The step found is thrown away; only the work of finding it matters.
            if (std::unique_ptr<RecurrenceWalk> walk = rule->walk(*c.start, from))
                walk->next();
        }
    }
}
} // namespace

QByteArray CalendarFiles::transfer(const QByteArray &text, CalendarZones &zones, Instant near)
{
    const Read read = readWithDefinitions(text, zones);
    // Comes before `encode`, so a document whose work does not end yields no bytes at all.
    exercise(*read.document, near);
    return encode(*read.document, read.definitions, read.calendar);
}

std::shared_ptr<CalendarDocument> CalendarFiles::decode(const QByteArray &bytes, CalendarZones &zones, bool *calendar)
{
    return Decoder(bytes, zones).run(calendar);
}
