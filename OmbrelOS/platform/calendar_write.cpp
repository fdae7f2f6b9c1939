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
} // namespace

CalendarFiles::Rewrite CalendarFiles::rewrite(const QString &path, CalendarZones &zones,
                                              const std::function<std::optional<CalendarEdit>(const CalendarDocument &)> &plan,
                                              const std::function<bool(const QByteArray &text)> &trusted)
{
    Rewrite result;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return result;
    const QByteArray file = CalendarFiles::readFrom(in);
    in.close();
    if (!CalendarFiles::readable(file))
        return result;
    if (trusted && !trusted(file)) {
        // Not the text the program last read whole: it is not parsed here.
        result.outcome = Rewrite::Outcome::declined;
        return result;
    }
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

    const QByteArray out = textOf(root.c);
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
            result.outcome = Rewrite::Outcome::full;
        return result;
    }
    result.outcome = Rewrite::Outcome::written;
    result.after = after;
    result.text = out;
    return result;
}
