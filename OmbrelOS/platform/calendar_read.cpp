#include "platform/calendar_read.h"
#include "platform/calendar_ical.h"
#include "platform/calendar_rule.h"

#include <algorithm>

namespace {
using Ical::Lock;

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

    // The first rule as the file wrote it (under the program's own name,
    // see asWritten), else as libical holds it; none when out of form.
    static std::shared_ptr<const CalendarRule::Rule> ruleOf(icalcomponent *event)
    {
        for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_X_PROPERTY))
            if (const char *name = icalproperty_get_x_name(p); name && qstricmp(name, CalendarParse::ruleProperty) == 0) {
                const char *text = icalproperty_get_x(p);
                return CalendarRule::Rule::fromText(QByteArray(text ? text : ""));
            }
        if (icalproperty *p = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY)) {
            char *text = icalproperty_get_value_as_string_r(p);
            const QByteArray rule(text ? text : "");
            icalmemory_free_buffer(text);
            return CalendarRule::Rule::fromText(rule);
        }
        return nullptr;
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
        c.rule = ruleOf(event);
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

bool keepsBlanks(const QByteArray &name)
{
    return qstricmp(name.constData(), "SUMMARY") == 0 || qstricmp(name.constData(), "DESCRIPTION") == 0
        || qstricmp(name.constData(), "LOCATION") == 0;
}

bool isRule(const QByteArray &name) { return qstricmp(name.constData(), "RRULE") == 0; }
} // namespace

namespace CalendarParse {

// libical's parser drops the blanks at either end of a value, and a text
// left empty altogether, and the texts the program shows and writes back
// must stay as the file holds them: a title that begins with a blank keeps
// it, an empty one stays empty (the program writes one when the user
// empties a title). An escaped blank ("\ ") and a lone backslash at the end
// hold them through the parser; the text it then reads is the file's own.
// A rule goes under a name libical keeps as text. Only the lines of those
// texts and rules change.
QByteArray asWritten(const QByteArray &text)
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
        if (first != 'S' && first != 's' && first != 'D' && first != 'd' && first != 'L' && first != 'l' && first != 'R'
            && first != 'r')
            continue;
        qsizetype nameEnd = lineStart;
        while (nameEnd < end && text[nameEnd] != ':' && text[nameEnd] != ';' && text[nameEnd] != '\r' && text[nameEnd] != '\n')
            ++nameEnd;
        if (nameEnd >= end)
            continue;
        const QByteArray name = text.mid(lineStart, nameEnd - lineStart);
        if (isRule(name)) {
            out += text.mid(copied, lineStart - copied);
            out += ruleProperty;
            copied = nameEnd;
            continue;
        }
        if (!keepsBlanks(name))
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
        if (!value.isEmpty() && !leading && !trailing)
            continue;
        if (leading)
            value.prepend('\\');
        if (trailing || value.isEmpty())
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

void restoreRules(icalcomponent *root)
{
    for (icalproperty *p = icalcomponent_get_first_property(root, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(root, ICAL_X_PROPERTY))
        if (const char *name = icalproperty_get_x_name(p); name && qstricmp(name, ruleProperty) == 0)
            icalproperty_set_x_name(p, "RRULE");
    for (icalcomponent *c = icalcomponent_get_first_component(root, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_ANY_COMPONENT))
        restoreRules(c);
}

// Empty lines have no place in the format, but old exports put one
// before each continuation line ("UID", "", " :956630271"): left in, they
// cut every such property off its value. Taken out, the lines fold again.
QByteArray withoutEmptyLines(const QByteArray &text)
{
    if (!text.contains("\n\n") && !text.contains("\n\r\n"))
        return text;
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype nl = text.indexOf('\n', at);
        const qsizetype end = nl < 0 ? text.size() : nl + 1;
        const qsizetype length = end - at;
        const bool empty = length == 1 || (length == 2 && text[at] == '\r');
        if (!empty)
            out += QByteArrayView(text.constData() + at, length);
        at = end;
    }
    return out;
}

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

std::shared_ptr<CalendarDocument> documentOf(const QList<icalcomponent *> &events, CalendarZones &zones,
                                             const QHash<QByteArray, QByteArray> &definitions)
{
    const Reader reader{zones, definitions};
    auto document = std::make_shared<CalendarDocument>();
    for (icalcomponent *event : events)
        document->events.append(reader.componentOf(event));
    return document;
}

} // namespace CalendarParse

QByteArray CalendarFiles::readFrom(QFile &file)
{
    // A byte more than the file says it holds shows whether it has grown
    // since; then the rest is read, up to the limit.
    qint64 want = std::clamp<qint64>(file.size(), 0, maxBytes) + 1;
    QByteArray out(want, Qt::Uninitialized); // exactly, where a growing array would double
    qint64 have = 0;
    for (;;) {
        out.resize(want);
        const qint64 got = file.read(out.data() + have, want - have);
        have += std::max<qint64>(got, 0);
        if (got <= 0 || have < want || want > maxBytes)
            break;
        want = maxBytes + 1;
    }
    out.resize(have);
    return out;
}

bool CalendarFiles::readable(const QByteArray &text) { return text.size() <= maxBytes && !text.contains('\0'); }

CalendarFiles::Read CalendarFiles::readWithDefinitions(const QByteArray &file, CalendarZones &zones)
{
    Read out{std::make_shared<CalendarDocument>(), {}};
    if (!readable(file))
        return out;
    ZoneDefinitions split = ZoneDefinitions::takenFrom(CalendarParse::withoutEmptyLines(file));
    Ical::Owned root{Ical::parse(CalendarParse::asWritten(split.rest))};
    if (!root.c)
        return out;
    Lock lock(Ical::mutex());
    out.document = CalendarParse::documentOf(CalendarParse::eventsOf(root.c), zones, split.blocks);
    out.definitions = std::move(split.blocks);
    return out;
}

std::shared_ptr<const CalendarDocument> CalendarFiles::read(const QByteArray &text, CalendarZones &zones)
{
    return readWithDefinitions(text, zones).document;
}
