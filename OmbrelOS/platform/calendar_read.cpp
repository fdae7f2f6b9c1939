#include "platform/calendar_read.h"
#include "platform/calendar_ical.h"
#include "platform/calendar_rule.h"

#include <algorithm>
#include <cstring>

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

    // Every rule as the file wrote it (under the program's own name, see
    // asWritten), else as libical holds it; one out of form is left out.
    static QList<std::shared_ptr<const RecurrenceRule>> rulesOf(icalcomponent *event)
    {
        QList<std::shared_ptr<const RecurrenceRule>> out;
        auto add = [&](const char *text) {
            if (std::shared_ptr<const CalendarRule::Rule> rule = CalendarRule::Rule::fromText(QByteArray(text ? text : "")))
                out.append(std::move(rule));
        };
        for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_X_PROPERTY))
            if (const char *name = icalproperty_get_x_name(p); name && qstricmp(name, CalendarParse::ruleProperty) == 0)
                add(icalproperty_get_x(p));
        for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
            char *text = icalproperty_get_value_as_string_r(p);
            add(text);
            icalmemory_free_buffer(text);
        }
        return out;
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
        c.rules = rulesOf(event);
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

// Whether `name` is `word`, in any case.
bool named(QByteArrayView name, QByteArrayView word)
{
    return name.size() == word.size() && qstrnicmp(name.data(), name.size(), word.data(), word.size()) == 0;
}

bool keepsBlanks(QByteArrayView name)
{
    return named(name, "SUMMARY") || named(name, "DESCRIPTION") || named(name, "LOCATION");
}

bool isRule(QByteArrayView name) { return named(name, "RRULE"); }

// The end of the content line that begins at `at`: past its line end and
// every continuation line.
qsizetype contentLineEnd(const QByteArray &text, qsizetype at)
{
    qsizetype end = at;
    do {
        const qsizetype nl = text.indexOf('\n', end);
        end = nl < 0 ? text.size() : nl + 1;
    } while (end < text.size() && (text[end] == ' ' || text[end] == '\t'));
    return end;
}

// Whether the content line in [at, end) goes on past its first line end.
bool folded(const QByteArray &text, qsizetype at, qsizetype end)
{
    const qsizetype nl = text.indexOf('\n', at);
    return nl >= 0 && nl + 1 < end;
}

// The properties of an event that the reading takes, each with how many of
// it are kept: every one of those that repeat (RRULE, RDATE, EXDATE), the
// first few of the others, of which the reading takes the first that
// libical can read.
struct ReadProperty {
    const char *name;
    bool repeats;
};
constexpr ReadProperty kReadProperties[] = {
    {"UID", false},      {"DTSTART", false},     {"DTEND", false},         {"DURATION", false},
    {"SUMMARY", false},  {"DESCRIPTION", false}, {"LOCATION", false},      {"STATUS", false},
    {"SEQUENCE", false}, {"RECURRENCE-ID", false}, {"RRULE", true},        {"RDATE", true},
    {"EXDATE", true},    {CalendarParse::ruleProperty, true},
};
constexpr int kReadKinds = int(std::size(kReadProperties));
constexpr int kSingleKept = 16;

int readKind(QByteArrayView name)
{
    for (int i = 0; i < kReadKinds; ++i)
        if (named(name, kReadProperties[i].name))
            return i;
    return -1;
}

// The name of the content line in [at, end): what comes before its first
// ':' or ';', also where a fold cuts it ("DTST", then "\tART;TZID=...").
QByteArray propertyName(const QByteArray &text, qsizetype at, qsizetype end)
{
    QByteArray out;
    for (qsizetype i = at; i < end; ++i) {
        const char c = text[i];
        if (c == ':' || c == ';')
            break;
        if (c == '\r' || c == '\n') {
            // A fold: the line end and the blank that begins the next line.
            if (c == '\r' && i + 1 < end && text[i + 1] == '\n')
                ++i;
            if (i + 1 >= end)
                break;
            ++i;
            continue;
        }
        out += c;
    }
    return out;
}

// The same as a view into the text when no fold cuts the name (nearly
// always), else unfolded into `spare`: thousands of events' lines are
// looked at, each named without a copy.
QByteArrayView propertyNameView(const QByteArray &text, qsizetype at, qsizetype end, QByteArray &spare)
{
    const char *p = text.constData();
    for (qsizetype i = at; i < end; ++i) {
        const char c = p[i];
        if (c == ':' || c == ';')
            return QByteArrayView(p + at, i - at);
        if (c == '\r' || c == '\n') {
            spare = propertyName(text, at, end);
            return spare;
        }
    }
    return QByteArrayView(p + at, end - at);
}

bool names(QByteArrayView value, const char *component)
{
    return value.trimmed().compare(QByteArrayView(component), Qt::CaseInsensitive) == 0;
}
} // namespace

namespace CalendarParse {

// libical's parser removes each property whose value it cannot read by
// walking the whole list of its event's properties, where the note it
// leaves in its place (X-LIC-ERROR) is added: an event of thousands of
// unreadable lines costs it the square of their number, seconds for a file
// of a few hundred kilobytes. Neither the properties the reading does not
// take nor the components it does not read (alarms, tasks, journals) are
// handed to it at all, which also spares it most of an export's lines
// (attendees, stamps, alarms); nor more than a few of a property an event
// holds once.
QByteArray onlyWhatIsRead(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    // The components kept around the line: calendars and events.
    QList<bool> kept; // true for an event
    int foreign = 0;  // the depth inside a component that is not read
    int seen[kReadKinds] = {};
    QByteArray spare, unfolded; // a folded name's or line's unfolding
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype end = contentLineEnd(text, at);
        const qsizetype lineStart = at;
        at = end;
        const QByteArrayView name = propertyNameView(text, lineStart, end, spare);
        const bool begins = named(name, "BEGIN");
        if (begins || named(name, "END")) {
            // The component it names, its line unfolded.
            QByteArrayView line(text.constData() + lineStart, end - lineStart);
            if (folded(text, lineStart, end)) {
                unfolded = line.toByteArray();
                unfolded.replace("\r\n ", "").replace("\r\n\t", "").replace("\n ", "").replace("\n\t", "");
                line = unfolded;
            }
            const QByteArrayView value = QByteArrayView(line).sliced(std::min(line.size(), name.size() + 1));
            const bool event = names(value, "VEVENT"), calendar = names(value, "VCALENDAR");
            // A calendar's or an event's own line ends whatever was left
            // open inside it.
            if (foreign > 0 && !event && !calendar) {
                foreign += begins ? 1 : -1;
                continue;
            }
            foreign = 0;
            if (begins && !event && !calendar) {
                foreign = 1;
                continue;
            }
            if (begins) {
                kept.append(event);
                if (event)
                    std::fill(std::begin(seen), std::end(seen), 0);
            } else if (!kept.isEmpty()) {
                kept.removeLast();
            }
            out += QByteArrayView(text.constData() + lineStart, end - lineStart);
            continue;
        }
        if (foreign > 0 || kept.isEmpty() || !kept.last())
            continue;
        const int kind = readKind(name);
        if (kind < 0 || (!kReadProperties[kind].repeats && ++seen[kind] > kSingleKept))
            continue;
        out += QByteArrayView(text.constData() + lineStart, end - lineStart);
    }
    return out;
}

// Of a line with no fold, whose name ends at `nameEnd`: whether its value
// (after the first colon outside quotes) is empty or begins or ends with a
// blank, or it has no value at all; what asWritten changes.
bool blankAtEitherEnd(const QByteArray &text, qsizetype nameEnd, qsizetype end)
{
    qsizetype last = end;
    while (last > nameEnd && (text[last - 1] == '\n' || text[last - 1] == '\r'))
        --last;
    bool quoted = false;
    for (qsizetype i = nameEnd; i < last; ++i) {
        if (text[i] == '"') {
            quoted = !quoted;
        } else if (text[i] == ':' && !quoted) {
            return i + 1 == last || text[i + 1] == ' ' || text[last - 1] == ' ';
        }
    }
    return true; // no value: left to the full reading, which passes it by
}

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
        const QByteArrayView name(text.constData() + lineStart, nameEnd - lineStart);
        if (isRule(name)) {
            out += text.mid(copied, lineStart - copied);
            out += ruleProperty;
            copied = nameEnd;
            continue;
        }
        if (!keepsBlanks(name))
            continue;
        if (!folded(text, lineStart, end) && !blankAtEitherEnd(text, nameEnd, end))
            continue; // the common case, seen without a copy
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

std::optional<QList<CalendarFiles::Component>> CalendarFiles::components(const QByteArray &text)
{
    QList<Component> out;
    QList<QByteArray> open; // the components around the line, outermost first
    Component part;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype nl = text.indexOf('\n', at);
        const qsizetype end = nl < 0 ? text.size() : nl + 1;
        // A continuation line (after a blank) is never a component's line.
        const bool continues = text[at] == ' ' || text[at] == '\t';
        // Nor one whose first letter begins neither word: most lines of a
        // large file, passed by on that letter alone.
        qsizetype first = at;
        while (first < end && (text[first] == ' ' || (text[first] >= '\t' && text[first] <= '\r')))
            ++first; // the blanks trimmed() takes away
        const char letter = first < end ? text[first] : '\0';
        const bool candidate = letter == 'B' || letter == 'b' || letter == 'E' || letter == 'e';
        if (!continues && !candidate && !open.isEmpty()) {
            at = end;
            continue;
        }
        const QByteArrayView line = continues ? QByteArrayView() : QByteArrayView(text.constData() + at, end - at).trimmed();
        const auto startsWith = [&](const char *word) {
            const QByteArrayView w(word);
            return line.size() >= w.size() && line.first(w.size()).compare(w, Qt::CaseInsensitive) == 0;
        };
        const bool begins = startsWith("BEGIN:");
        if (begins || startsWith("END:")) {
            const QByteArray name = line.sliced(begins ? 6 : 4).trimmed().toByteArray().toUpper();
            const bool inCalendar = open.size() == 1 && open.first() == "VCALENDAR";
            if (begins) {
                if (name == "VCALENDAR" && !open.isEmpty())
                    return std::nullopt; // a calendar inside a component
                if ((open.isEmpty() && name != "VCALENDAR") || inCalendar)
                    part = Component{at, 0, name, inCalendar};
                open.append(name);
            } else {
                if (open.isEmpty() || open.last() != name)
                    return std::nullopt; // not made of whole components
                open.removeLast();
                if (name != "VCALENDAR" && (open.isEmpty() || (open.size() == 1 && open.first() == "VCALENDAR"))) {
                    part.to = end;
                    out.append(part);
                }
            }
        } else if (open.isEmpty() && !line.isEmpty()) {
            return std::nullopt; // text outside every component
        }
        at = end;
    }
    if (!open.isEmpty())
        return std::nullopt;
    return out;
}

QList<QByteArray> CalendarFiles::pieces(const QByteArray &text, qsizetype size)
{
    if (text.size() <= size)
        return {text};
    const std::optional<QList<Component>> parts = components(text);
    if (!parts)
        return {text};
    QByteArray zones;
    for (const Component &p : *parts)
        if (p.name == "VTIMEZONE")
            zones += QByteArrayView(text.constData() + p.from, p.to - p.from);
    if (zones.size() > size)
        return {text};
    // Each piece is made at its size and written once: grown a component
    // at a time and then framed, a large file's text was copied three
    // times over.
    static constexpr QByteArrayView head("BEGIN:VCALENDAR\r\n"), tail("END:VCALENDAR\r\n");
    QList<QByteArray> out;
    QList<const Component *> piece;
    qsizetype bytes = 0; // of the components in `piece`
    auto close = [&] {
        if (piece.isEmpty())
            return;
        QByteArray whole(head.size() + zones.size() + bytes + tail.size(), Qt::Uninitialized);
        char *at = whole.data();
        const auto put = [&at](const char *from, qsizetype length) {
            std::memcpy(at, from, size_t(length));
            at += length;
        };
        put(head.data(), head.size());
        put(zones.constData(), zones.size());
        for (const Component *c : std::as_const(piece))
            put(text.constData() + c->from, c->to - c->from);
        put(tail.data(), tail.size());
        out.append(std::move(whole));
        piece.clear();
        bytes = 0;
    };
    for (const Component &p : *parts) {
        if (p.name == "VTIMEZONE")
            continue;
        if (!piece.isEmpty() && zones.size() + bytes + (p.to - p.from) > size)
            close();
        piece.append(&p);
        bytes += p.to - p.from;
    }
    close();
    if (out.isEmpty())
        return {text};
    return out;
}

bool CalendarFiles::readable(const QByteArray &text) { return text.size() <= maxBytes && !text.contains('\0'); }

CalendarFiles::Read CalendarFiles::readWithDefinitions(const QByteArray &file, CalendarZones &zones)
{
    Read out{std::make_shared<CalendarDocument>(), {}};
    if (!readable(file))
        return out;
    ZoneDefinitions split = ZoneDefinitions::takenFrom(CalendarParse::withoutEmptyLines(file));
    Ical::Owned root{Ical::parse(CalendarParse::asWritten(CalendarParse::onlyWhatIsRead(split.rest)))};
    if (!root.c)
        return out;
    out.calendar = true;
    Lock lock(Ical::mutex());
    out.document = CalendarParse::documentOf(CalendarParse::eventsOf(root.c), zones, split.blocks);
    out.definitions = std::move(split.blocks);
    return out;
}

std::shared_ptr<const CalendarDocument> CalendarFiles::read(const QByteArray &text, CalendarZones &zones)
{
    return readWithDefinitions(text, zones).document;
}
