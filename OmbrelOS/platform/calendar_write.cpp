#include "platform/calendar_write.h"
#include "platform/calendar_ical.h"
#include "platform/calendar_read.h"

#include <QFile>
#include <QSaveFile>
#include <cerrno>

namespace {
using Ical::Lock;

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

void dropAll(icalcomponent *c, icalproperty_kind kind)
{
    while (icalproperty *p = icalcomponent_get_first_property(c, kind)) {
        icalcomponent_remove_property(c, p);
        icalproperty_free(p);
    }
}

// The rules as the reading keeps them (CalendarParse::asWritten).
void dropRules(icalcomponent *c)
{
    QList<icalproperty *> rules;
    for (icalproperty *p = icalcomponent_get_first_property(c, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_X_PROPERTY))
        if (const char *name = icalproperty_get_x_name(p); name && qstricmp(name, CalendarParse::ruleProperty) == 0)
            rules.append(p);
    for (icalproperty *p : std::as_const(rules)) {
        icalcomponent_remove_property(c, p);
        icalproperty_free(p);
    }
}

void setTime(icalcomponent *c, icalproperty_kind kind, const CalendarTime &t)
{
    dropAll(c, kind);
    icaltimetype value = Ical::wallValue(t.date, t.time, t.isDate);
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
                                  time_t(at.seconds + Ical::unixToReference), 0, icaltimezone_get_utc_timezone())));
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
        dropRules(event);
        setTime(event, ICAL_RECURRENCEID_PROPERTY, edit.recurrenceId);
        if (!edit.uid.isEmpty() && !icalcomponent_get_first_property(event, ICAL_UID_PROPERTY))
            icalcomponent_set_uid(event, edit.uid.toUtf8().constData());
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

// Replaces the file at `path` with `out` whole and atomically; `result`
// then says how that went.
CalendarFiles::Rewrite saved(const QString &path, const QByteArray &out, std::shared_ptr<const CalendarDocument> after)
{
    CalendarFiles::Rewrite result;
    if (out.isEmpty())
        return result;
    // Unbuffered: a write left in Qt's buffer fails only as the file is
    // committed, where Qt misses it and puts an empty file in its place.
    QSaveFile save(path);
    if (!save.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || save.write(out) != out.size() || !save.commit()) {
        // The system's reason, read before anything else can change it; Qt
        // also tells a full disk apart from other failures to write.
        const int why = errno;
        if (why == ENOSPC || why == EDQUOT || save.error() == QFileDevice::ResourceError)
            result.outcome = CalendarFiles::Rewrite::Outcome::full;
        return result;
    }
    result.outcome = CalendarFiles::Rewrite::Outcome::written;
    result.after = std::move(after);
    result.text = out;
    return result;
}

// The change of a large file where the event lies, given the file's events
// as read (`known`) and where its components lie; none when the file does
// not answer to them (its events are not its components' events), and the
// whole file is parsed instead.
std::optional<CalendarFiles::Rewrite> splice(const QString &path, const QByteArray &text, const CalendarDocument &known,
                                             CalendarZones &zones,
                                             const std::function<std::optional<CalendarEdit>(const CalendarDocument &)> &plan)
{
    const std::optional<QList<CalendarFiles::Component>> parts = CalendarFiles::components(text);
    if (!parts)
        return std::nullopt;
    QList<CalendarFiles::Component> events;
    QHash<QByteArray, QByteArray> definitions;
    for (const CalendarFiles::Component &c : *parts) {
        if (c.name == "VEVENT")
            events.append(c);
        else if (c.name == "VTIMEZONE")
            for (auto [tzid, block] : ZoneDefinitions::takenFrom(text.mid(c.from, c.to - c.from)).blocks.asKeyValueRange())
                if (!definitions.contains(tzid)) // the first of a name counts
                    definitions.insert(tzid, block);
    }
    if (events.size() != known.events.size())
        return std::nullopt;
    const std::optional<CalendarEdit> asked = plan(known);
    if (!asked) {
        CalendarFiles::Rewrite declined;
        declined.outcome = CalendarFiles::Rewrite::Outcome::declined;
        return declined;
    }
    if (asked->component < 0 || asked->component >= events.size())
        return CalendarFiles::Rewrite{};
    const CalendarFiles::Component target = events[asked->component];
    if (!target.inCalendar)
        return std::nullopt; // a loose event: the whole file gains its calendar

    // The event alone, in a calendar of its own, changed as a small file's.
    const QByteArray own = text.mid(target.from, target.to - target.from);
    Lock lock(Ical::mutex());
    Ical::Owned root{Ical::parse(CalendarParse::asWritten(
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + CalendarParse::withoutEmptyLines(own) + "END:VCALENDAR\r\n"))};
    if (!root.c || icalcomponent_isa(root.c) != ICAL_VCALENDAR_COMPONENT)
        return CalendarFiles::Rewrite{};
    const QList<icalcomponent *> mine = CalendarParse::eventsOf(root.c);
    if (mine.size() != 1)
        return CalendarFiles::Rewrite{};
    CalendarEdit edit = *asked;
    edit.component = 0;
    apply(root.c, mine, edit);
    icalcomponent_strip_errors(root.c);
    const QList<icalcomponent *> changed = CalendarParse::eventsOf(root.c);
    const std::shared_ptr<CalendarDocument> made = CalendarParse::documentOf(changed, zones, definitions);
    CalendarParse::restoreRules(root.c);

    // In place, the event as written anew; a changed occurrence made from
    // it, the event as it was and the new one after it.
    QByteArray replacement = edit.copyOf ? own : QByteArray();
    for (qsizetype i = edit.copyOf ? 1 : 0; i < changed.size(); ++i) {
        char *written = icalcomponent_as_ical_string_r(changed[i]);
        replacement += written ? QByteArray(written) : QByteArray();
        icalmemory_free_buffer(written);
    }
    auto after = std::make_shared<CalendarDocument>(known);
    if (edit.copyOf)
        after->events.insert(asked->component + 1, made->events.last());
    else
        after->events[asked->component] = made->events.first();
    const QByteArray out = text.left(target.from) + replacement + text.mid(target.to);
    return saved(path, out, after);
}
} // namespace

CalendarFiles::Rewrite CalendarFiles::rewrite(const QString &path, CalendarZones &zones,
                                              const std::function<std::optional<CalendarEdit>(const CalendarDocument &)> &plan,
                                              const std::function<std::shared_ptr<const CalendarDocument>(const QByteArray &text)> &trusted)
{
    Rewrite result;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return result;
    const QByteArray file = CalendarFiles::readFrom(in);
    in.close();
    if (!CalendarFiles::readable(file))
        return result;
    std::shared_ptr<const CalendarDocument> known;
    if (trusted && !(known = trusted(file))) {
        // Not the text the program last read whole: it is not parsed here.
        result.outcome = Rewrite::Outcome::declined;
        return result;
    }
    if (known && file.size() > pieceBytes)
        if (std::optional<Rewrite> done = splice(path, file, *known, zones, plan))
            return *done;
    const QByteArray text = CalendarParse::withoutEmptyLines(file);
    const ZoneDefinitions definitions = ZoneDefinitions::takenFrom(text);

    Lock lock(Ical::mutex());
    Ical::Owned root{Ical::parse(CalendarParse::asWritten(text))};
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

    const QList<icalcomponent *> events = CalendarParse::eventsOf(root.c);
    const std::optional<CalendarEdit> edit = plan(*CalendarParse::documentOf(events, zones, definitions.blocks));
    if (!edit) {
        result.outcome = Rewrite::Outcome::declined;
        return result;
    }
    if (edit->component < 0 || edit->component >= events.size())
        return result;
    apply(root.c, events, *edit);
    // The parser's notes on what it could not read are not the user's data.
    icalcomponent_strip_errors(root.c);
    const std::shared_ptr<CalendarDocument> after =
        CalendarParse::documentOf(CalendarParse::eventsOf(root.c), zones, definitions.blocks);
    CalendarParse::restoreRules(root.c);

    return saved(path, textOf(root.c), after);
}
