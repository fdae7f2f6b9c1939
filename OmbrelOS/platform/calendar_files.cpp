#include "platform/calendar_files.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimeZone>
#include <cmath>
#include <libical/ical.h>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr double kUnixToReference = 978307200.0; // seconds from 1970 to 2001

// libical keeps state of its own (built-in zones, error flags, the zones'
// caches of their changes): it is entered by one thread at a time.
std::recursive_mutex &libical()
{
    static std::recursive_mutex m;
    return m;
}
using Lock = std::lock_guard<std::recursive_mutex>;

void quietLibical()
{
    // A malformed file is skipped, never a reason to stop.
    static std::once_flag once;
    std::call_once(once, [] { icalerror_set_errors_are_fatal(0); });
}

// libical's parser prints its warnings on bad text ("Encountered END
// before BEGIN") to standard error whatever its error settings say; the
// program writes no log. Held under libical's lock, around each call that
// reads text, so two of them never interleave.
class QuietStderr {
public:
    QuietStderr()
    {
        // Opened once and kept: the reading helper, once its system-call
        // filter is on, may open nothing for writing.
        static const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        if (m_saved >= 0 && null >= 0)
            ::dup2(null, STDERR_FILENO);
    }
    ~QuietStderr()
    {
        std::fflush(stderr);
        if (m_saved >= 0) {
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
        }
    }
    QuietStderr(const QuietStderr &) = delete;
    QuietStderr &operator=(const QuietStderr &) = delete;

private:
    int m_saved = -1;
};

icalcomponent *parseText(const QByteArray &text)
{
    Lock lock(libical());
    const QuietStderr quiet;
    return icalparser_parse_string(text.constData());
}

// A reading as libical takes it. A date's time fields are zero, as the
// parser leaves them (the null date's -1 would throw rules off by a day).
icaltimetype wallValue(QDate date, QTime time, bool isDate)
{
    icaltimetype t = icaltime_null_time();
    t.is_date = isDate;
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    if (!isDate) {
        t.hour = time.hour();
        t.minute = time.minute();
        t.second = time.second();
    }
    return t;
}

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
        const qint64 ms = qint64(std::floor((at.seconds + kUnixToReference) * 1000.0));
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

    static Instant fromMs(qint64 ms) { return Instant{double(ms) / 1000.0 - kUnixToReference}; }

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

// A zone of libical: one a file defines, or one of its own.
class IcalZone final : public CalendarZone {
public:
    IcalZone(icaltimezone *zone, bool owned) : m_zone(zone), m_owned(owned) {}
    ~IcalZone() override
    {
        if (m_owned) {
            Lock lock(libical());
            icaltimezone_free(m_zone, 1);
        }
    }

    std::optional<Instant> instant(QDate date, QTime time) const override
    {
        Lock lock(libical());
        return Instant{double(icaltime_as_timet_with_zone(wallValue(date, time, false), m_zone)) - kUnixToReference};
    }

    QDateTime wallClock(Instant at) const override
    {
        Lock lock(libical());
        const icaltimetype t = icaltime_from_timet_with_zone(time_t(at.seconds + kUnixToReference), 0, m_zone);
        return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second), Qt::UTC);
    }

private:
    icaltimezone *m_zone;
    bool m_owned;
};

// The steps of one rule, walked by libical.
class IcalWalk final : public RecurrenceWalk {
public:
    IcalWalk(icalrecur_iterator *it, bool isDate) : m_it(it), m_isDate(isDate) {}
    ~IcalWalk() override
    {
        Lock lock(libical());
        icalrecur_iterator_free(m_it);
    }

    std::optional<CalendarTime> next() override
    {
        Lock lock(libical());
        const icaltimetype t = icalrecur_iterator_next(m_it);
        if (icaltime_is_null_time(t))
            return std::nullopt;
        CalendarTime out;
        out.isDate = m_isDate;
        out.date = QDate(t.year, t.month, t.day);
        out.time = m_isDate ? QTime(0, 0) : QTime(t.hour, t.minute, t.second);
        return out;
    }

private:
    icalrecur_iterator *m_it;
    bool m_isDate;
};

class IcalRule final : public RecurrenceRule {
public:
    explicit IcalRule(const icalrecurrencetype &rule) : m_rule(rule)
    {
        // The rule outlives the file it was read from: keep its one text.
        if (m_rule.rscale) {
            m_rscale = QByteArray(m_rule.rscale);
            m_rule.rscale = m_rscale.data();
        }
    }

    bool counted() const override { return m_rule.count != 0; }

    // The rule as the file would write it, for the program to read back.
    QByteArray text() const
    {
        Lock lock(libical());
        icalrecurrencetype rule = m_rule;
        if (rule.rscale)
            rule.rscale = const_cast<char *>(m_rscale.constData());
        char *written = icalrecurrencetype_as_string_r(&rule);
        const QByteArray out(written ? written : "");
        icalmemory_free_buffer(written);
        return out;
    }

    std::unique_ptr<RecurrenceWalk> walk(const CalendarTime &first, const std::optional<CalendarTime> &near) const override
    {
        Lock lock(libical());
        icalrecurrencetype rule = m_rule;
        if (rule.rscale)
            rule.rscale = const_cast<char *>(m_rscale.constData());
        // An end given in UTC is compared with the series' starts on their
        // own wall clock: it is read there first.
        if (first.zone && !first.isDate && !icaltime_is_null_time(rule.until) && icaltime_is_utc(rule.until)) {
            const QDateTime end(QDate(rule.until.year, rule.until.month, rule.until.day),
                                QTime(rule.until.hour, rule.until.minute, rule.until.second), Qt::UTC);
            if (end.isValid()) {
                const QDateTime wall = first.zone->wallClock(Instant::fromDateTime(end));
                rule.until = wallValue(wall.date(), wall.time(), false);
            }
        }
        icalrecur_iterator *it = icalrecur_iterator_new(rule, wallValue(first.date, first.time, first.isDate));
        if (!it)
            return nullptr;
        if (near)
            icalrecur_iterator_set_start(it, wallValue(near->date, near->time, first.isDate));
        return std::make_unique<IcalWalk>(it, first.isDate);
    }

private:
    icalrecurrencetype m_rule;
    QByteArray m_rscale;
};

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
        return colon < 0 ? QByteArray() : line.mid(colon + 1).trimmed();
    }
    return {};
}

struct Split {
    QByteArray rest;                              // the text without the blocks
    QHash<QByteArray, QByteArray> definitions;    // TZID -> its block
};

// Takes the zone definitions out of a file's text, so the events are parsed
// without them and each definition is read once for all files.
Split splitZones(const QByteArray &text)
{
    Split out;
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
        if (!out.definitions.contains(tzid))
            out.definitions.insert(tzid, block);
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

// ---- Reading ---------------------------------------------------------------

struct Reader {
    CalendarZones &zones;
    const QHash<QByteArray, QByteArray> &definitions;

    CalendarTime timeOf(icalproperty *p, icaltimetype t) const
    {
        CalendarTime out;
        if (icalparameter *param = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER))
            if (const char *tzid = icalparameter_get_tzid(param))
                out.tzid = tzid;
        out.isDate = t.is_date;
        if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t))
            return out;
        if (!t.is_date && t.second > 59)
            t = icaltime_normalize(t);
        out.date = QDate(t.year, t.month, t.day);
        out.time = t.is_date ? QTime(0, 0) : QTime(t.hour, t.minute, t.second);
        out.utc = !t.is_date && icaltime_is_utc(t);
        if (!out.isDate && !out.utc && !out.tzid.isEmpty())
            out.zone = zones.resolve(out.tzid, definitions);
        return out;
    }

    static CalendarDuration durationOf(const icaldurationtype &d)
    {
        return CalendarDuration{bool(d.is_neg), qint64(d.weeks) * 7 + d.days,
                                qint64(d.hours) * 3600 + qint64(d.minutes) * 60 + d.seconds};
    }

    static std::optional<QString> textOf(icalcomponent *event, icalproperty_kind kind)
    {
        icalproperty *p = icalcomponent_get_first_property(event, kind);
        if (!p)
            return std::nullopt;
        icalvalue *value = icalproperty_get_value(p);
        const char *text = value ? icalvalue_get_text(value) : nullptr;
        return text ? QString::fromUtf8(text) : QString();
    }

    CalendarComponent componentOf(icalcomponent *event) const
    {
        CalendarComponent c;
        if (const char *uid = icalcomponent_get_uid(event))
            c.uid = QString::fromUtf8(uid);
        if (icalproperty *p = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY))
            c.recurrenceId = timeOf(p, icalproperty_get_recurrenceid(p));
        if (icalproperty *p = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY))
            c.start = timeOf(p, icalproperty_get_dtstart(p));
        if (icalproperty *p = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY))
            c.end = timeOf(p, icalproperty_get_dtend(p));
        if (icalproperty *p = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY))
            c.duration = durationOf(icalproperty_get_duration(p));
        if (icalproperty *p = icalcomponent_get_first_property(event, ICAL_SUMMARY_PROPERTY)) {
            const char *text = icalproperty_get_summary(p);
            c.title = text ? QString::fromUtf8(text) : QString();
        }
        c.notes = textOf(event, ICAL_DESCRIPTION_PROPERTY);
        c.location = textOf(event, ICAL_LOCATION_PROPERTY);
        c.cancelled = icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED;
        c.sequence = icalcomponent_get_sequence(event);
        if (icalproperty *p = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY))
            c.rule = std::make_shared<IcalRule>(icalproperty_get_rrule(p));
        for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
            const icaldatetimeperiodtype value = icalproperty_get_rdate(p);
            CalendarExtraDate extra;
            if (!icaltime_is_null_time(value.time)) {
                extra.start = timeOf(p, value.time);
            } else {
                // A period: its own end, or its own length.
                extra.start = timeOf(p, value.period.start);
                if (!icaltime_is_null_time(value.period.end))
                    extra.end = timeOf(p, value.period.end);
                else if (!icaldurationtype_is_null_duration(value.period.duration))
                    extra.duration = durationOf(value.period.duration);
            }
            c.extraDates.append(extra);
        }
        for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY))
            c.exclusions.append(timeOf(p, icalproperty_get_exdate(p)));
        return c;
    }
};

// The events of a parsed file, in file order: the file itself when it is a
// lone event, else the events of its calendar. A file of several calendars,
// or of a calendar followed by loose events, is parsed into one extra root
// that holds them all: the events of each, in turn.
QList<icalcomponent *> eventsOf(icalcomponent *root)
{
    QList<icalcomponent *> out;
    switch (icalcomponent_isa(root)) {
    case ICAL_VEVENT_COMPONENT: out.append(root); break;
    case ICAL_VCALENDAR_COMPONENT:
        for (icalcomponent *c = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); c;
             c = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT))
            out.append(c);
        break;
    case ICAL_XROOT_COMPONENT: {
        QList<icalcomponent *> parts;
        for (icalcomponent *c = icalcomponent_get_first_component(root, ICAL_ANY_COMPONENT); c;
             c = icalcomponent_get_next_component(root, ICAL_ANY_COMPONENT))
            parts.append(c);
        for (icalcomponent *c : std::as_const(parts))
            if (icalcomponent_isa(c) == ICAL_VEVENT_COMPONENT || icalcomponent_isa(c) == ICAL_VCALENDAR_COMPONENT)
                out += eventsOf(c);
        break;
    }
    default: break;
    }
    return out;
}

// The file's text again, after a change: a file of several calendars is
// written as it came, one after the other, without the root that held them.
QByteArray textOf(icalcomponent *root)
{
    QList<icalcomponent *> parts;
    if (icalcomponent_isa(root) == ICAL_XROOT_COMPONENT) {
        for (icalcomponent *c = icalcomponent_get_first_component(root, ICAL_ANY_COMPONENT); c;
             c = icalcomponent_get_next_component(root, ICAL_ANY_COMPONENT))
            parts.append(c);
    } else {
        parts.append(root);
    }
    QByteArray out;
    for (icalcomponent *c : std::as_const(parts)) {
        char *written = icalcomponent_as_ical_string_r(c);
        if (written)
            out += written;
        icalmemory_free_buffer(written);
    }
    return out;
}

// libical's parser drops the blanks at either end of a value, and the
// texts the program shows and writes back must stay as the file holds
// them: a title that begins with a blank keeps it. An escaped blank ("\ ")
// and a lone backslash at the end hold them through the parser; the text
// it then reads is the file's own. Only the lines of those texts change.
bool keepsBlanks(const QByteArray &name)
{
    return qstricmp(name.constData(), "SUMMARY") == 0 || qstricmp(name.constData(), "DESCRIPTION") == 0
        || qstricmp(name.constData(), "LOCATION") == 0;
}

QByteArray withBlanksKept(const QByteArray &text)
{
    QByteArray out;
    qsizetype copied = 0;
    for (qsizetype at = 0; at < text.size();) {
        // One content line with its continuation lines.
        qsizetype end = at;
        do {
            const qsizetype nl = text.indexOf('\n', end);
            end = nl < 0 ? text.size() : nl + 1;
        } while (end < text.size() && (text[end] == ' ' || text[end] == '\t'));
        const qsizetype lineStart = at;
        at = end;
        const char first = text[lineStart];
        if (first != 'S' && first != 's' && first != 'D' && first != 'd' && first != 'L' && first != 'l')
            continue;
        qsizetype nameEnd = lineStart;
        while (nameEnd < end && text[nameEnd] != ':' && text[nameEnd] != ';' && text[nameEnd] != '\r' && text[nameEnd] != '\n')
            ++nameEnd;
        if (nameEnd >= end || !keepsBlanks(text.mid(lineStart, nameEnd - lineStart)))
            continue;
        // Unfolded, without its line end.
        QByteArray line;
        for (qsizetype p = lineStart; p < end;) {
            qsizetype nl = text.indexOf('\n', p);
            nl = nl < 0 || nl >= end ? end : nl + 1;
            QByteArray piece = text.mid(p, nl - p);
            while (piece.endsWith('\n') || piece.endsWith('\r'))
                piece.chop(1);
            line += p == lineStart ? piece : piece.mid(1);
            p = nl;
        }
        // The value begins after the first colon outside quotes.
        qsizetype colon = -1;
        bool quoted = false;
        for (qsizetype i = nameEnd - lineStart; i < line.size(); ++i) {
            if (line[i] == '"')
                quoted = !quoted;
            else if (line[i] == ':' && !quoted) {
                colon = i;
                break;
            }
        }
        if (colon < 0)
            continue;
        QByteArray value = line.mid(colon + 1);
        const bool leading = value.startsWith(' ');
        const bool trailing = value.endsWith(' ');
        if (!leading && !trailing)
            continue;
        if (leading)
            value.prepend('\\');
        if (trailing)
            value.append('\\');
        out += text.mid(copied, lineStart - copied);
        out += line.left(colon + 1) + value + "\r\n";
        copied = end;
    }
    if (copied == 0)
        return text;
    out += text.mid(copied);
    return out;
}

std::shared_ptr<CalendarDocument> documentOf(const QList<icalcomponent *> &events, const Reader &reader)
{
    auto document = std::make_shared<CalendarDocument>();
    for (icalcomponent *event : events)
        document->events.append(reader.componentOf(event));
    return document;
}

struct Owned {
    icalcomponent *c = nullptr;
    ~Owned()
    {
        if (c) {
            Lock lock(libical());
            icalcomponent_free(c);
        }
    }
};

bool readable(const QByteArray &text) { return text.size() <= CalendarFiles::maxBytes && !text.contains('\0'); }

// ---- Writing ---------------------------------------------------------------

void dropAll(icalcomponent *c, icalproperty_kind kind)
{
    while (icalproperty *p = icalcomponent_get_first_property(c, kind)) {
        icalcomponent_remove_property(c, p);
        icalproperty_free(p);
    }
}

void setTime(icalcomponent *c, icalproperty_kind kind, const CalendarTime &t)
{
    dropAll(c, kind);
    icaltimetype value = wallValue(t.date, t.time, t.isDate);
    if (t.utc && !t.isDate)
        value.zone = icaltimezone_get_utc_timezone();
    icalproperty *p = icalproperty_new(kind);
    icalproperty_set_value(p, t.isDate ? icalvalue_new_date(value) : icalvalue_new_datetime(value));
    if (!t.isDate && !t.utc && !t.tzid.isEmpty())
        icalproperty_add_parameter(p, icalparameter_new_tzid(t.tzid.constData()));
    icalcomponent_add_property(c, p);
}

void setStamp(icalcomponent *c, icalproperty_kind kind, Instant at)
{
    dropAll(c, kind);
    icalproperty *p = icalproperty_new(kind);
    icalproperty_set_value(p, icalvalue_new_datetime(icaltime_from_timet_with_zone(
                                  time_t(at.seconds + kUnixToReference), 0, icaltimezone_get_utc_timezone())));
    icalcomponent_add_property(c, p);
}

void setText(icalcomponent *c, icalproperty_kind kind, const QString &text)
{
    dropAll(c, kind);
    icalproperty *p = icalproperty_new(kind);
    icalproperty_set_value(p, icalvalue_new_text(text.toUtf8().constData()));
    icalcomponent_add_property(c, p);
}

void apply(icalcomponent *calendar, const QList<icalcomponent *> &events, const CalendarEdit &edit)
{
    icalcomponent *event = events[edit.component];
    if (edit.copyOf) {
        // A changed occurrence of the series, beside it.
        event = icalcomponent_new_clone(event);
        for (icalproperty_kind kind : {ICAL_RRULE_PROPERTY, ICAL_RDATE_PROPERTY, ICAL_EXDATE_PROPERTY,
                                       ICAL_EXRULE_PROPERTY, ICAL_RECURRENCEID_PROPERTY})
            dropAll(event, kind);
        setTime(event, ICAL_RECURRENCEID_PROPERTY, edit.recurrenceId);
        icalcomponent *home = icalcomponent_get_parent(events[edit.component]);
        icalcomponent_add_component(home ? home : calendar, event);
    }
    setText(event, ICAL_SUMMARY_PROPERTY, edit.title);
    setText(event, ICAL_DESCRIPTION_PROPERTY, edit.notes);
    setText(event, ICAL_LOCATION_PROPERTY, edit.location);
    setTime(event, ICAL_DTSTART_PROPERTY, edit.start);
    setTime(event, ICAL_DTEND_PROPERTY, edit.end);
    dropAll(event, ICAL_DURATION_PROPERTY);
    icalcomponent_set_sequence(event, edit.sequence);
    setStamp(event, ICAL_DTSTAMP_PROPERTY, edit.stamp);
    setStamp(event, ICAL_LASTMODIFIED_PROPERTY, edit.stamp);
}

std::optional<CalendarFileCache::Stamp> stampOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return CalendarFileCache::Stamp{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
                                    qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                                    qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}
} // namespace

// ---- Zones -----------------------------------------------------------------

CalendarZones::CalendarZones() { quietLibical(); }
CalendarZones::~CalendarZones() = default;

std::shared_ptr<const CalendarZone> CalendarZones::resolve(const QByteArray &tzid,
                                                           const QHash<QByteArray, QByteArray> &definitions)
{
    // Under libical's lock: zones are resolved while a file is read, and
    // both kinds of libical zone need it anyway.
    Lock lock(libical());
    // A standard name: the system's own rules, whatever a file says.
    auto system = m_system.constFind(tzid);
    if (system == m_system.constEnd()) {
        std::shared_ptr<const CalendarZone> made;
        if (QTimeZone::isTimeZoneIdAvailable(tzid))
            if (const QTimeZone zone(tzid); zone.isValid())
                made = std::make_shared<SystemZone>(zone);
        system = m_system.insert(tzid, made);
    }
    if (*system)
        return *system;

    // Any other name: the file's own definition, read once.
    if (const auto block = definitions.constFind(tzid); block != definitions.constEnd()) {
        const QByteArray key = tzid + '\0' + *block;
        auto defined = m_defined.constFind(key);
        if (defined == m_defined.constEnd()) {
            std::shared_ptr<const CalendarZone> made;
            if (icalcomponent *c = parseText(*block)) {
                icaltimezone *zone = icalcomponent_isa(c) == ICAL_VTIMEZONE_COMPONENT ? icaltimezone_new() : nullptr;
                if (zone && icaltimezone_set_component(zone, c)) {
                    made = std::make_shared<IcalZone>(zone, true);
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

    // Else libical's own zones, which also know some older spellings.
    auto builtin = m_builtin.constFind(tzid);
    if (builtin == m_builtin.constEnd()) {
        icaltimezone *zone = icaltimezone_get_builtin_timezone(tzid.constData());
        if (!zone)
            zone = icaltimezone_get_builtin_timezone_from_tzid(tzid.constData());
        builtin = m_builtin.insert(tzid, zone ? std::make_shared<IcalZone>(zone, false) : nullptr);
    }
    return *builtin;
}

// ---- Files -----------------------------------------------------------------

namespace {
struct Read {
    std::shared_ptr<CalendarDocument> document;
    QHash<QByteArray, QByteArray> definitions;
};

Read readText(const QByteArray &text, CalendarZones &zones)
{
    Read out{std::make_shared<CalendarDocument>(), {}};
    if (!readable(text))
        return out;
    Split split = splitZones(text);
    Owned root{parseText(withBlanksKept(split.rest))};
    if (!root.c)
        return out;
    Lock lock(libical());
    out.document = documentOf(eventsOf(root.c), Reader{zones, split.definitions});
    out.definitions = std::move(split.definitions);
    return out;
}

// ---- What the reading helper sends -------------------------------------------

constexpr quint32 kTransferTag = 0x4f434631; // "OCF1"
constexpr qint32 kDayMs = 86400000;

void put(QDataStream &out, const CalendarTime &t)
{
    out << qint64(t.date.isValid() ? t.date.toJulianDay() : std::numeric_limits<qint64>::min())
        << qint32(t.time.isValid() ? t.time.msecsSinceStartOfDay() : -1) << t.isDate << t.utc << t.tzid;
}

template <class T, class Put>
void putOptional(QDataStream &out, const std::optional<T> &value, Put put)
{
    out << value.has_value();
    if (value)
        put(out, *value);
}

void putDuration(QDataStream &out, const CalendarDuration &d) { out << d.negative << d.days << d.seconds; }
void putText(QDataStream &out, const QString &text) { out << text; }

QByteArray encode(const CalendarDocument &document, const QHash<QByteArray, QByteArray> &definitions)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kTransferTag << definitions << qint32(document.events.size());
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
        const auto *rule = dynamic_cast<const IcalRule *>(c.rule.get());
        out << bool(rule) << (rule ? rule->text() : QByteArray());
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

    std::shared_ptr<CalendarDocument> run()
    {
        quint32 tag = 0;
        m_in >> tag >> m_definitions;
        if (tag != kTransferTag || !ok())
            return nullptr;
        auto document = std::make_shared<CalendarDocument>();
        const qint32 count = countOf();
        for (qint32 i = 0; i < count && ok(); ++i)
            document->events.append(component());
        if (!ok() || !m_in.atEnd())
            return nullptr;
        return document;
    }

private:
    bool ok() const { return m_in.status() == QDataStream::Ok && !m_bad; }

    // A count no larger than the bytes left could hold.
    qint32 countOf()
    {
        qint32 n = -1;
        m_in >> n;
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
        if (ms >= 0 && ms < kDayMs)
            t.time = QTime::fromMSecsSinceStartOfDay(ms);
        if (t.valid() && !t.isDate && !t.utc && !t.tzid.isEmpty())
            t.zone = m_zones.resolve(t.tzid, m_definitions);
        return t;
    }

    CalendarDuration duration()
    {
        CalendarDuration d;
        m_in >> d.negative >> d.days >> d.seconds;
        return d;
    }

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
        bool hasRule = false;
        QByteArray rule;
        m_in >> c.cancelled >> sequence >> hasRule >> rule;
        c.sequence = sequence;
        if (hasRule && ok()) {
            Lock lock(libical());
            const QuietStderr quiet;
            c.rule = std::make_shared<IcalRule>(icalrecurrencetype_from_string(rule.constData()));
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
    bool m_bad = false;
};

// Makes libical do, once, the work on each of its zones and each rule of a
// document that the program will ask of it: a zone's changes up to 2100, a
// rule's first steps and its steps near the time asked about. A file crafted to make
// that crawl then overruns the helper that reads it, not the program.
void exercise(const CalendarDocument &document, Instant near)
{
    QSet<const CalendarZone *> zonesSeen;
    auto zone = [&](const CalendarTime &t) {
        // The system's zones come from its own database, whatever the file.
        if (!t.zone || !dynamic_cast<const IcalZone *>(t.zone.get()) || zonesSeen.contains(t.zone.get()))
            return;
        zonesSeen.insert(t.zone.get());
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
        if (!c.rule || !c.start || !c.start->valid())
            continue;
        if (std::unique_ptr<RecurrenceWalk> walk = c.rule->walk(*c.start, std::nullopt)) {
            walk->next();
            walk->next();
        }
        if (c.rule->counted() || !nearDay.isValid())
            continue;
        for (int years : {-1, 0, 1})
            if (std::unique_ptr<RecurrenceWalk> walk =
                    c.rule->walk(*c.start, c.start->withReading(nearDay.addYears(years), c.start->time)))
                walk->next();
    }
}
} // namespace

std::shared_ptr<const CalendarDocument> CalendarFiles::read(const QByteArray &text, CalendarZones &zones)
{
    return readText(text, zones).document;
}

QByteArray CalendarFiles::transfer(const QByteArray &text, CalendarZones &zones, Instant near)
{
    const Read read = readText(text, zones);
    exercise(*read.document, near);
    return encode(*read.document, read.definitions);
}

std::shared_ptr<const CalendarDocument> CalendarFiles::decode(const QByteArray &bytes, CalendarZones &zones)
{
    return Decoder(bytes, zones).run();
}

CalendarFiles::Rewrite CalendarFiles::rewrite(const QString &path, CalendarZones &zones,
                                              const std::function<std::optional<CalendarEdit>(const CalendarDocument &)> &plan,
                                              const std::function<bool(const QByteArray &text)> &trusted)
{
    Rewrite result;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return result;
    const QByteArray text = in.read(maxBytes + 1);
    in.close();
    if (!readable(text))
        return result;
    if (trusted && !trusted(text)) {
        // Not the text the program last read whole: it is not parsed here.
        result.outcome = Rewrite::Outcome::declined;
        return result;
    }
    const Split split = splitZones(text);
    const Reader reader{zones, split.definitions};

    Lock lock(libical());
    Owned root{parseText(withBlanksKept(text))};
    if (!root.c)
        return result;
    if (icalcomponent_isa(root.c) == ICAL_VEVENT_COMPONENT) {
        // A lone event gains the calendar around it that a changed
        // occurrence needs beside it.
        icalcomponent *calendar = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
        icalcomponent_add_property(calendar, icalproperty_new_version("2.0"));
        icalcomponent_add_property(calendar, icalproperty_new_prodid("-//OmbrelOS//PT"));
        icalcomponent_add_component(calendar, root.c);
        root.c = calendar;
    }
    const icalcomponent_kind kind = icalcomponent_isa(root.c);
    if (kind != ICAL_VCALENDAR_COMPONENT && kind != ICAL_XROOT_COMPONENT)
        return result;

    const QList<icalcomponent *> events = eventsOf(root.c);
    const std::optional<CalendarEdit> edit = plan(*documentOf(events, reader));
    if (!edit) {
        result.outcome = Rewrite::Outcome::declined;
        return result;
    }
    if (edit->component < 0 || edit->component >= events.size())
        return result;
    apply(root.c, events, *edit);
    // The parser's notes on what it could not read are not the user's data.
    icalcomponent_strip_errors(root.c);

    const QByteArray out = textOf(root.c);
    if (out.isEmpty())
        return result;
    QSaveFile save(path);
    if (!save.open(QIODevice::WriteOnly) || save.write(out) != out.size() || !save.commit())
        return result;
    result.outcome = Rewrite::Outcome::written;
    result.after = documentOf(eventsOf(root.c), reader);
    result.text = out;
    return result;
}

// ---- The cache -------------------------------------------------------------

CalendarFileCache::Look CalendarFileCache::look(const QString &path)
{
    Look out;
    const std::optional<Stamp> stamp = stampOf(path);
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!stamp || stamp->size > CalendarFiles::maxBytes) {
        m_entries.remove(path);
        return out;
    }
    const auto cached = m_entries.constFind(path);
    const bool sameStamp = cached != m_entries.constEnd() && cached->stamp == *stamp;
    if (sameStamp && !cached->racy) {
        out.present = true;
        out.document = cached->document;
        return out;
    }
    const QByteArray known = sameStamp ? cached->digest : QByteArray();
    lock.unlock();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const qint64 readAt = QDateTime::currentMSecsSinceEpoch();
    out.present = true;
    out.text = file.read(CalendarFiles::maxBytes + 1);
    out.stamp = *stamp;
    out.digest = QCryptographicHash::hash(out.text, QCryptographicHash::Sha256);
    // A file changed within the file system's time resolution of the last
    // read can look unchanged by its stamp: its content decides. (File
    // times are the system clock's, so the system clock is what they are
    // compared with.)
    out.racy = stamp->mtime / 1000000 >= readAt - 2000;
    if (sameStamp && known == out.digest) {
        lock.lock();
        const auto again = m_entries.find(path);
        if (again != m_entries.end() && again->stamp == *stamp) {
            again->racy = out.racy;
            out.document = again->document;
            out.text.clear();
        }
    }
    return out;
}

void CalendarFileCache::keep(const QString &path, const Look &look, std::shared_ptr<const CalendarDocument> document, bool whole)
{
    ++m_parses;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.insert(path, Entry{look.stamp, look.digest, look.racy, whole, std::move(document)});
}

void CalendarFileCache::wrote(const QString &path, const QByteArray &text, std::shared_ptr<const CalendarDocument> document)
{
    const std::optional<Stamp> stamp = stampOf(path);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!stamp) {
        m_entries.remove(path);
        return;
    }
    // Just written: its stamp alone cannot vouch for it yet.
    m_entries.insert(path, Entry{*stamp, QCryptographicHash::hash(text, QCryptographicHash::Sha256), true, true,
                                 std::move(document)});
}

bool CalendarFileCache::trusted(const QString &path, const QByteArray &text) const
{
    const QByteArray digest = QCryptographicHash::hash(text, QCryptographicHash::Sha256);
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_entries.constFind(path);
    return it != m_entries.constEnd() && it->whole && it->digest == digest;
}

void CalendarFileCache::forgetOthers(const QString &folder, const QSet<QString> &present)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end();)
        it = it.key().startsWith(folder) && !present.contains(it.key()) ? m_entries.erase(it) : std::next(it);
}
