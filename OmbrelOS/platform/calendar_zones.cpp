#include "platform/calendar_zones.h"
#include "platform/calendar_ical.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>
#include <cctype>
#include <cmath>
#include <limits>

namespace {
using Ical::Lock;

// A zone of the system's database. Most readings of a load fall between
// the same two changes of offset: the span of the last one answered is kept
// and answers the next ones that fall well inside it.
class SystemZone final : public CalendarZone {
public:
    explicit SystemZone(QTimeZone zone) : m_zone(std::move(zone)) {}

    std::optional<Instant> instant(QDate date, QTime time) const override
    {
        if (!date.isValid() || !time.isValid())
            return std::nullopt;
        const qint64 wall = (date.toJulianDay() - kUnixEpochDay) * kDayMs + time.msecsSinceStartOfDay();
        const Span span = lastSpan();
        if (span.holds(wall - span.offsetMs, kDayMs))
            return fromMs(wall - span.offsetMs);

        const QDateTime asUtc = QDateTime::fromMSecsSinceEpoch(wall, Qt::UTC);
        // The offsets in force a day before and a day after: the reading
        // holds with those of them the zone really has at the moment named.
        const int before = m_zone.offsetFromUtc(asUtc.addSecs(-86400));
        const int after = m_zone.offsetFromUtc(asUtc.addSecs(86400));
        std::optional<QDateTime> best;
        for (int offset : {before, after}) {
            const QDateTime at = asUtc.addSecs(-offset);
            if (m_zone.offsetFromUtc(at) == offset && (!best || at < *best))
                best = at;
        }
        // None holds in a gap: read with the offset before it.
        const QDateTime at = best.value_or(asUtc.addSecs(-before));
        remember(at);
        return fromMs(at.toMSecsSinceEpoch());
    }

    QDateTime wallClock(Instant at) const override
    {
        const qint64 ms = qint64(std::floor((at.seconds + Ical::unixToReference) * 1000.0));
        Span span = lastSpan();
        if (!span.holds(ms, 0)) {
            remember(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
            span = lastSpan();
        }
        return QDateTime::fromMSecsSinceEpoch(ms + span.offsetMs, Qt::UTC);
    }

private:
    static constexpr qint64 kDayMs = 86400000;
    static constexpr qint64 kUnixEpochDay = 2440588; // the Julian day of 1970-01-01

    // Where the zone keeps one offset: from `from` to `to` (UTC ms).
    struct Span {
        qint64 from = 0, to = 0, offsetMs = 0;
        bool holds(qint64 ms, qint64 margin) const { return from + margin <= ms && ms + margin < to; }
    };

    static Instant fromMs(qint64 ms) { return Instant{double(ms) / 1000.0 - Ical::unixToReference}; }

    Span lastSpan() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_span;
    }

    void remember(const QDateTime &at) const
    {
        Span span;
        span.offsetMs = qint64(m_zone.offsetFromUtc(at)) * 1000;
        const QTimeZone::OffsetData previous = m_zone.previousTransition(at.addMSecs(1));
        const QTimeZone::OffsetData next = m_zone.nextTransition(at);
        span.from = previous.atUtc.isValid() ? previous.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min() / 2;
        span.to = next.atUtc.isValid() ? next.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max() / 2;
        if (!span.holds(at.toMSecsSinceEpoch(), 0))
            return; // the database answers oddly here: no shortcut
        std::lock_guard<std::mutex> lock(m_mutex);
        m_span = span;
    }

    QTimeZone m_zone;
    mutable std::mutex m_mutex;
    mutable Span m_span; // empty at first: holds nothing
};

// Whether the system's zone database holds `name`, links included ("US/Eastern",
// "Asia/Calcutta", "GB"), which the list of available zones leaves out. The
// name comes from a file: only one spelled as the database spells its names
// (no empty, "." or ".." part, no leading "/") is looked up, and only its
// own file there counts; Qt would otherwise read a name it finds no file
// for as a rule ("Custom-1" an hour ahead of UTC).
bool inZoneDatabase(const QByteArray &name)
{
    if (name.isEmpty() || name.size() > 128)
        return false;
    for (const QByteArray &part : name.split('/')) {
        if (part.isEmpty() || part.startsWith('.'))
            return false;
        for (const char c : part)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '+' && c != '.')
                return false;
    }
    QFile file(QStringLiteral("/usr/share/zoneinfo/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) && file.read(4) == "TZif";
}

// ---- Zone definitions in the text ------------------------------------------

bool lineStartsWith(const QByteArray &text, qsizetype at, const char *word)
{
    const qsizetype n = qsizetype(qstrlen(word));
    return at + n <= text.size() && qstrnicmp(text.constData() + at, word, n) == 0;
}

qsizetype nextLine(const QByteArray &text, qsizetype at)
{
    const qsizetype end = text.indexOf('\n', at);
    return end < 0 ? text.size() : end + 1;
}

// A TEXT value as it reads once its escapes are undone ("\," a comma, "\;"
// a semicolon, "\\" a backslash, "\n" a line break): a zone block that
// names "Kuala Lumpur\, Singapore" defines the zone its events call
// "Kuala Lumpur, Singapore".
QByteArray unescaped(const QByteArray &value)
{
    if (!value.contains('\\'))
        return value;
    QByteArray out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char next = value[++i];
        out += next == 'n' || next == 'N' ? '\n' : next;
    }
    return out;
}

// The TZID a VTIMEZONE block names (its continuation lines unfolded).
QByteArray tzidOf(const QByteArray &block)
{
    for (qsizetype at = 0; at < block.size(); at = nextLine(block, at)) {
        if (!lineStartsWith(block, at, "TZID") || at + 4 >= block.size() || (block[at + 4] != ':' && block[at + 4] != ';'))
            continue;
        QByteArray line;
        qsizetype end = nextLine(block, at);
        line = block.mid(at, end - at);
        while (end < block.size() && (block[end] == ' ' || block[end] == '\t')) {
            const qsizetype more = nextLine(block, end);
            line = line.trimmed() + block.mid(end + 1, more - end - 1);
            end = more;
        }
        const qsizetype colon = line.indexOf(':');
        return colon < 0 ? QByteArray() : unescaped(line.mid(colon + 1).trimmed());
    }
    return {};
}

} // namespace

ZoneDefinitions ZoneDefinitions::takenFrom(const QByteArray &text)
{
    ZoneDefinitions out;
    qsizetype copied = 0;
    for (qsizetype at = 0; at < text.size(); at = nextLine(text, at)) {
        if (!lineStartsWith(text, at, "BEGIN:VTIMEZONE"))
            continue;
        qsizetype end = -1;
        for (qsizetype line = nextLine(text, at); line < text.size(); line = nextLine(text, line))
            if (lineStartsWith(text, line, "END:VTIMEZONE")) {
                end = nextLine(text, line);
                break;
            }
        if (end < 0)
            break;
        const QByteArray block = text.mid(at, end - at);
        const QByteArray tzid = tzidOf(block);
        if (tzid.isEmpty())
            continue; // left for the parser, which makes nothing of it
        if (!out.blocks.contains(tzid))
            out.blocks.insert(tzid, block);
        out.rest += text.mid(copied, at - copied);
        copied = end;
        at = end - 1; // the loop steps past this point
        if (at < 0)
            break;
    }
    if (copied == 0)
        out.rest = text;
    else
        out.rest += text.mid(copied);
    return out;
}

// ---- Zones -----------------------------------------------------------------

CalendarZones::CalendarZones() { Ical::quiet(); }
CalendarZones::~CalendarZones() = default;

std::shared_ptr<const CalendarZone> CalendarZones::systemZone(const QByteArray &name)
{
    auto system = m_system.constFind(name);
    if (system == m_system.constEnd()) {
        std::shared_ptr<const CalendarZone> made;
        if (QTimeZone::isTimeZoneIdAvailable(name) || inZoneDatabase(name))
            if (const QTimeZone zone(name); zone.isValid())
                made = std::make_shared<SystemZone>(zone);
        system = m_system.insert(name, made);
    }
    return *system;
}

std::shared_ptr<const CalendarZone> CalendarZones::resolve(const QByteArray &tzid,
                                                           const QHash<QByteArray, QByteArray> &definitions)
{
    // Under libical's lock: zones are resolved while a file is read, and
    // both kinds of libical zone need it anyway.
    Lock lock(Ical::mutex());
    // A standard name: the system's own rules, whatever a file says.
    if (std::shared_ptr<const CalendarZone> system = systemZone(tzid))
        return system;

    // Any other name: the file's own definition, read once.
    if (const auto block = definitions.constFind(tzid); block != definitions.constEnd()) {
        const QByteArray key = tzid + '\0' + *block;
        auto defined = m_defined.constFind(key);
        if (defined == m_defined.constEnd()) {
            std::shared_ptr<const CalendarZone> made;
            if (icalcomponent *c = Ical::parse(*block)) {
                icaltimezone *zone = icalcomponent_isa(c) == ICAL_VTIMEZONE_COMPONENT ? icaltimezone_new() : nullptr;
                if (zone && icaltimezone_set_component(zone, c)) {
                    made = std::make_shared<Ical::Zone>(zone, true);
                } else {
                    if (zone)
                        icaltimezone_free(zone, 1);
                    icalcomponent_free(c);
                }
            }
            ++m_definitionsRead;
            defined = m_defined.insert(key, made);
        }
        if (*defined)
            return *defined;
    }

    // Else libical's own zones, which also know some older spellings; else
    // a standard name behind a publisher's prefix, as libical's own are
    // ("/mozilla.org/20070129_1/America/New_York", as older Lightning and
    // Sunbird wrote them), or a Windows name ("Eastern Standard Time").
    auto other = m_other.constFind(tzid);
    if (other == m_other.constEnd()) {
        std::shared_ptr<const CalendarZone> made;
        icaltimezone *zone = icaltimezone_get_builtin_timezone(tzid.constData());
        if (!zone)
            zone = icaltimezone_get_builtin_timezone_from_tzid(tzid.constData());
        if (zone)
            made = std::make_shared<Ical::Zone>(zone, false);
        if (!made && tzid.startsWith('/'))
            for (qsizetype at = tzid.indexOf('/', 1); at > 0 && !made; at = tzid.indexOf('/', at + 1))
                made = systemZone(tzid.mid(at + 1));
        if (!made)
            if (const QByteArray standard = QTimeZone::windowsIdToDefaultIanaId(tzid); !standard.isEmpty())
                made = systemZone(standard);
        other = m_other.insert(tzid, made);
    }
    return *other;
}
