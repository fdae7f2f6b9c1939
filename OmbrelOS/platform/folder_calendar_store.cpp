/*
 * Reads calendars kept as one folder each of .ics files, expands their event series into the
 * occurrences that meet a time window, and writes an edited occurrence back into its file.
 * events() lists the folders, takes each file through a cache checked by stamp and digest, expands
 * each series and sorts the result by start, noting on the way which file each series came from.
 * saveOccurrence() relies on that note, so it calls events() first, then parses the file anew,
 * changes one component and replaces the file as a whole. All of this needs the stored answer to
 * the access question, which requestAccess() puts to the user.
 */
#include "platform/folder_calendar_store.h"
#include "core/product.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <QSet>
#include <QSettings>
#include <QTimer>
#include <algorithm>
#include <libical/ical.h>
#include <sys/stat.h>

// What is known of one file: the state it was read in, and what it held.
struct FolderCalendarStore::CacheEntry {
    // What tells one state of a file from another: replaced files get a new
    // inode, rewritten ones a new change time.
    struct Stamp {
        quint64 dev = 0, ino = 0;
        // Size in bytes; both times in nanoseconds since 1970, as stampOf() fills them in.
        qint64 size = 0, mtime = 0, ctime = 0;
        bool operator==(const Stamp &) const = default;
    };
    Stamp stamp;
    // SHA-256 of the bytes that were read. It is compared only when the stamp matches but is too
    // fresh to settle the matter.
    QByteArray digest;
    bool racy = false; // changed too recently for the stamp to tell
    // Shared, so a caller that is still expanding it keeps the components alive after the entry is
    // replaced or dropped. A malformed file also gets an object here, without series, so it is not
    // parsed again until it changes.
    std::shared_ptr<const Parsed> parsed;
};

namespace {
// Taken off a Unix time to get the seconds of an Instant and added to go back: Unix 978307200,
// midnight UTC on 1 January 2001, is Instant 0.
constexpr double kUnixToReference = 978307200.0; // seconds from 1970 to 2001

using FileStamp = FolderCalendarStore::CacheEntry::Stamp;

// stat() follows links, so a link to a regular file gets the stamp of its target. A missing file,
// a folder or a device gives no stamp, and parsed() then does not open it.
std::optional<FileStamp> stampOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileStamp{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
                     qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                     qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

// A date or date-time as written, with the zone it is to be read in: a
// named zone, UTC (in the value itself), or none (floating: the user's
// local time).
struct When {
    icaltimetype t = icaltime_null_time();
    icaltimezone *zone = nullptr;
    bool valid() const { return !icaltime_is_null_time(t) && icaltime_is_valid_time(t); }
};

// Looks for the TZID among the zones the file itself defines, then among libical's built-in zones
// by place name such as Europe/Lisbon, and last by libical's own form of identifier. A name found
// nowhere gives null, and the time is then read as the user's local time. The zone is borrowed:
// one from the calendar lives no longer than that component.
icaltimezone *zoneOf(icalproperty *prop, icalcomponent *calendar)
{
    icalparameter *param = icalproperty_get_first_parameter(prop, ICAL_TZID_PARAMETER);
    const char *tzid = param ? icalparameter_get_tzid(param) : nullptr;
    if (!tzid || !*tzid)
        return nullptr;
    icaltimezone *zone = calendar ? icalcomponent_get_timezone(calendar, tzid) : nullptr;
    if (!zone)
        zone = icaltimezone_get_builtin_timezone(tzid);
    if (!zone)
        zone = icaltimezone_get_builtin_timezone_from_tzid(tzid);
    return zone;
}

When whenOf(icalproperty *prop, icaltimetype t, icalcomponent *calendar)
{
    When w{t, nullptr};
    // A date has no zone and a UTC value carries its own, so a TZID is looked up for neither.
    if (!t.is_date && !icaltime_is_utc(t))
        w.zone = zoneOf(prop, calendar);
    return w;
}

std::optional<Instant> toInstant(const When &w)
{
    if (!w.valid())
        return std::nullopt;
    const QDate date(w.t.year, w.t.month, w.t.day);
    if (!date.isValid())
        return std::nullopt;
    if (w.t.is_date) // an all-day date begins at the user's local midnight
        return Days::startOfDay(date);
    // For example 20240115T100000Z is Unix 1705312800, which becomes Instant 727005600.
    if (icaltime_is_utc(w.t))
        return Instant{double(icaltime_as_timet_with_zone(w.t, icaltimezone_get_utc_timezone())) - kUnixToReference};
    if (w.zone)
        return Instant{double(icaltime_as_timet_with_zone(w.t, w.zone)) - kUnixToReference};
    const QDateTime local(date, QTime(w.t.hour, w.t.minute, w.t.second));
    if (!local.isValid())
        return std::nullopt;
    return Instant::fromDateTime(local);
}

// `at` written in the frame of `like`: the same zone, the same kind.
icaltimetype inFrameOf(Instant at, const When &like)
{
    // A date frame keeps only the user's local day of `at`; the time of day is dropped.
    if (like.t.is_date) {
        const QDate d = Days::localDate(at);
        icaltimetype t = icaltime_null_date();
        t.year = d.year();
        t.month = d.month();
        t.day = d.day();
        return t;
    }
    // Calendar times hold whole seconds, so the fraction is cut off here.
    const time_t unix = time_t(at.seconds + kUnixToReference);
    if (icaltime_is_utc(like.t))
        return icaltime_from_timet_with_zone(unix, 0, icaltimezone_get_utc_timezone());
    if (like.zone) {
        icaltimetype t = icaltime_from_timet_with_zone(unix, 0, like.zone);
        // The clock fields are worked out in the named zone, while the zone pointer is the one the
        // model value had, so the result is of the same kind as that value. The zone's name
        // travels apart, in Frame::tzid.
        t.zone = like.t.zone;
        return t;
    }
    // Without a zone the fields are the user's local clock and the value stays floating, the
    // reverse of the last step of toInstant().
    const QDateTime local = at.toDateTime();
    icaltimetype t = icaltime_null_time();
    t.year = local.date().year();
    t.month = local.date().month();
    t.day = local.date().day();
    t.hour = local.time().hour();
    t.minute = local.time().minute();
    t.second = local.time().second();
    return t;
}

// The length of one occurrence: whole days for an all-day event (a day
// across a DST change is not 86400 seconds), seconds otherwise.
struct Length {
    // Only one of the two counts: days other than zero win over the seconds. With both zero the
    // event has no length and ends where it starts.
    int days = 0;
    double seconds = 0;
    Instant endFrom(Instant start) const { return days ? Days::addDays(start, days) : start.addSeconds(seconds); }
};

// Tries DTEND first, then DURATION, then the default of one day for a date and no length for a
// time. A DTEND that cannot be read falls through to the next step instead of spoiling the event.
Length lengthOf(icalcomponent *event, const When &start, icalcomponent *calendar)
{
    const std::optional<Instant> from = toInstant(start);
    if (icalproperty *p = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
        const When end = whenOf(p, icalproperty_get_dtend(p), calendar);
        if (start.t.is_date && end.t.is_date && end.valid()) {
            // DTEND is the day after the last one: 10 January to 12 January gives 2 days, the 10th
            // and the 11th. An end before the start counts as 0, and the span is capped at 36600
            // days.
            const qint64 days = QDate(start.t.year, start.t.month, start.t.day).daysTo(QDate(end.t.year, end.t.month, end.t.day));
            return Length{int(std::clamp<qint64>(days, 0, 36600)), 0};
        }
        // Both ends become instants before they are compared, so they may be in different zones:
        // 10:00 in Lisbon to 12:00 in Madrid is 3600 seconds.
        const std::optional<Instant> to = toInstant(end);
        if (from && to)
            return Length{0, std::max(0.0, to->seconds - from->seconds)};
    }
    if (icalproperty *p = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
        const icaldurationtype d = icalproperty_get_duration(p);
        if (!d.is_neg) {
            // For a date only weeks and days count, so P1W2D is 9 days; hours in the duration are
            // ignored.
            if (start.t.is_date)
                return Length{int(std::min<qint64>(qint64(d.weeks) * 7 + d.days, 36600)), 0};
            return Length{0, double(icaldurationtype_as_int(d))};
        }
        // A negative duration gives no length, so an event does not end before it starts.
        return Length{};
    }
    return start.t.is_date ? Length{1, 0} : Length{};
}

// Absent and empty are told apart: only an event with no SUMMARY at all gives nullopt, and only
// then does a changed occurrence borrow the title of its series in emitEvent().
std::optional<QString> titleOf(icalcomponent *event)
{
    icalproperty *p = icalcomponent_get_first_property(event, ICAL_SUMMARY_PROPERTY);
    if (!p)
        return std::nullopt;
    const char *text = icalproperty_get_summary(p);
    return text ? QString::fromUtf8(text) : QString();
}

// A text property as the event holds it: absent, or its text unescaped.
std::optional<QString> textOf(icalcomponent *event, icalproperty_kind kind)
{
    icalproperty *p = icalcomponent_get_first_property(event, kind);
    if (!p)
        return std::nullopt;
    icalvalue *value = icalproperty_get_value(p);
    const char *text = value ? icalvalue_get_text(value) : nullptr;
    return text ? QString::fromUtf8(text) : QString();
}

// The window includes `from` and leaves out `to`: an event with a length that ends exactly at
// `from` is outside, and so is one that starts exactly at `to`.
bool overlaps(Instant start, Instant end, Instant from, Instant to)
{
    // An event without length counts when it lies inside the window.
    return start < to && (end > from || (end == start && start >= from));
}
} // namespace

// Owns the component tree of one file. The series hold bare pointers into that tree, so they are
// good only while this object lives, and copying is off because two copies would free the same
// root.
struct FolderCalendarStore::Parsed {
    // One event series of a file: the main event (absent when the file
    // holds only changed occurrences) and its changed or cancelled ones.
    struct Series {
        QString uid;
        icalcomponent *main = nullptr;
        QList<icalcomponent *> changes;
    };

    icalcomponent *root = nullptr; // owns every component below
    // The same component as root for a VCALENDAR. Null for a lone VEVENT, which has no zone
    // definitions around it, so zoneOf() goes straight to the built-in zones.
    icalcomponent *calendar = nullptr;
    QList<Series> series;

    Parsed() = default;
    Parsed(const Parsed &) = delete;
    Parsed &operator=(const Parsed &) = delete;
    ~Parsed()
    {
        if (root)
            icalcomponent_free(root);
    }
};

namespace {
using Series = FolderCalendarStore::Parsed::Series;

// Expands one series into the occurrences that meet the window.
class Expansion {
public:
    // Good for a single run(): the sets and the result are filled as it goes and not cleared. The
    // series is held by reference and must outlive the object.
    Expansion(const Series &series, icalcomponent *calendar, Instant from, Instant to)
        : m_series(series), m_calendar(calendar), m_from(from), m_to(to)
    {
    }

    // The changes are read first, so that the expansion of a repeating event leaves out the starts
    // they take over, and they are emitted last with their own times. A cancelled change is not
    // emitted but still hides its occurrence.
    QList<CalendarEvent> run()
    {
        readChanges();
        if (m_series.main)
            expandMain();
        for (const Change &c : m_changes)
            if (!c.cancelled)
                emitEvent(c.event, c.originalStart);
        return m_out;
    }

private:
    struct Change {
        icalcomponent *event;
        // The start the series gives this occurrence, from its RECURRENCE-ID, not the time it was
        // moved to. saveOccurrence() finds the change again by this value.
        Instant originalStart;
        bool cancelled;
    };

    void readChanges()
    {
        for (icalcomponent *change : m_series.changes) {
            // seriesOf() lists an event as a change only when it has a RECURRENCE-ID, so `rid` is
            // not null here.
            icalproperty *rid = icalcomponent_get_first_property(change, ICAL_RECURRENCEID_PROPERTY);
            const std::optional<Instant> original = toInstant(whenOf(rid, icalproperty_get_recurrenceid(rid), m_calendar));
            // A RECURRENCE-ID that cannot be read ties the change to no occurrence, so the change
            // is dropped and hides nothing.
            if (!original)
                continue;
            const bool cancelled = icalcomponent_get_status(change) == ICAL_STATUS_CANCELLED;
            m_changes.append(Change{change, *original, cancelled});
            m_replaced.insert(original->seconds);
        }
    }

    void expandMain()
    {
        icalcomponent *main = m_series.main;
        icalproperty *dtstart = icalcomponent_get_first_property(main, ICAL_DTSTART_PROPERTY);
        if (!dtstart)
            return;
        const When start = whenOf(dtstart, icalproperty_get_dtstart(dtstart), m_calendar);
        const std::optional<Instant> first = toInstant(start);
        if (!first)
            return;
        // One length serves the whole series; a changed occurrence measures its own in
        // emitEvent().
        const Length length = lengthOf(main, start, m_calendar);

        icalproperty *rrule = icalcomponent_get_first_property(main, ICAL_RRULE_PROPERTY);
        icalproperty *rdate = icalcomponent_get_first_property(main, ICAL_RDATE_PROPERTY);
        if (!rrule && !rdate) {
            // A single event gets no original start, which later tells saveOccurrence() to edit
            // the main event itself instead of making a changed occurrence.
            emitOccurrence(main, *first, length, std::nullopt, start.t.is_date);
            return;
        }
        // Must come before the first call of excluded(), which looks in the sets filled here.
        readExclusions(main);

        if (rrule) {
            const icalrecurrencetype rule = icalproperty_get_rrule(rrule);
            icalrecur_iterator *it = icalrecur_iterator_new(rule, start.t);
            if (it) {
                // Jump close to the window: an old series is not walked from
                // its first occurrence. Rules with a count cannot jump; the
                // step limit bounds them.
                // Any occurrence that starts before `near` ends before the
                // window; the hour (a day for dates) is a margin, small
                // enough for a rule that repeats every second.
                const Instant near = start.t.is_date ? Days::addDays(m_from, -length.days - 1)
                                                     : m_from.addSeconds(-length.seconds - 3600);
                // For a one-hour daily event and a window from 10 June 00:00, `near` is 9 June
                // 22:00: one hour of length and one of margin. A series that begins after `near`
                // is walked from its own start.
                if (rule.count == 0 && near > *first)
                    icalrecur_iterator_set_start(it, inFrameOf(near, start));
                // Counts steps and not results: an excluded or unreadable time uses one up too, so
                // a rule that yields nothing useful still comes to an end.
                for (int step = 0; step < FolderCalendarStore::maxSteps; ++step) {
                    const icaltimetype next = icalrecur_iterator_next(it);
                    if (icaltime_is_null_time(next))
                        break;
                    // The iterator's clock fields are read with the kind and zone of the series'
                    // start, so a weekly 09:00 meeting stays at 09:00 local time when the clocks
                    // change.
                    When w = start;
                    w.t = next;
                    w.t.zone = start.t.zone;
                    w.t.is_date = start.t.is_date;
                    const std::optional<Instant> at = toInstant(w);
                    if (!at)
                        continue;
                    // The rule gives its times in rising order, so the first one at or past the
                    // end of the window closes the walk.
                    if (*at >= m_to)
                        break;
                    if (!excluded(*at, w.t))
                        emitOccurrence(main, *at, length, *at, start.t.is_date);
                }
                icalrecur_iterator_free(it);
            }
        } else {
            // Extra dates without a rule: the first start is an occurrence too.
            if (!excluded(*first, start.t))
                emitOccurrence(main, *first, length, *first, start.t.is_date);
        }

        for (icalproperty *p = rdate; p; p = icalcomponent_get_next_property(main, ICAL_RDATE_PROPERTY)) {
            const icaldatetimeperiodtype value = icalproperty_get_rdate(p);
            // An RDATE holds either a time or a period; of a period only the start is used.
            const icaltimetype t = icaltime_is_null_time(value.time) ? value.period.start : value.time;
            const std::optional<Instant> at = toInstant(whenOf(p, t, m_calendar));
            // excluded() also drops an extra date that the rule has already given.
            if (at && *at < m_to && !excluded(*at, t))
                emitOccurrence(main, *at, length, *at, t.is_date);
        }
    }

    void readExclusions(icalcomponent *main)
    {
        for (icalproperty *p = icalcomponent_get_first_property(main, ICAL_EXDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(main, ICAL_EXDATE_PROPERTY)) {
            const icaltimetype t = icalproperty_get_exdate(p);
            if (t.is_date)
                m_excludedDays.insert(QDate(t.year, t.month, t.day)); // the whole day, whatever the time
            else if (const std::optional<Instant> at = toInstant(whenOf(p, t, m_calendar)))
                m_excluded.insert(at->seconds);
        }
    }

    // A start is left out when it is excluded by time, taken over by a changed occurrence, already
    // emitted, or on an excluded day. The day is the one written in the value, in its own zone,
    // which is why `t` is needed beside the instant.
    bool excluded(Instant at, const icaltimetype &t) const
    {
        return m_excluded.contains(at.seconds) || m_replaced.contains(at.seconds) || m_emitted.contains(at.seconds)
            || m_excludedDays.contains(QDate(t.year, t.month, t.day));
    }

    void emitOccurrence(icalcomponent *event, Instant start, const Length &length, std::optional<Instant> original,
                        bool allDay)
    {
        // Noted even when the occurrence misses the window, so the same start is not handled
        // twice.
        if (original)
            m_emitted.insert(original->seconds);
        const Instant end = length.endFrom(start);
        if (!overlaps(start, end, m_from, m_to))
            return;
        CalendarEvent e;
        // Every occurrence of a series carries the same itemID; originalStart is what tells them
        // apart. The calendar's id and title are filled in by events().
        e.itemID = m_series.uid;
        e.title = titleOf(event);
        e.notes = textOf(event, ICAL_DESCRIPTION_PROPERTY);
        e.location = textOf(event, ICAL_LOCATION_PROPERTY);
        e.start = start;
        e.end = end;
        e.allDay = allDay;
        e.originalStart = original;
        m_out.append(e);
    }

    // A changed occurrence, with its own times and title.
    void emitEvent(icalcomponent *event, Instant original)
    {
        icalproperty *dtstart = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
        if (!dtstart)
            return;
        // The changed occurrence is read in its own frame, which may be another zone or kind than
        // that of the series.
        const When start = whenOf(dtstart, icalproperty_get_dtstart(dtstart), m_calendar);
        const std::optional<Instant> at = toInstant(start);
        if (!at)
            return;
        std::optional<QString> title = titleOf(event);
        if (!title && m_series.main)
            title = titleOf(m_series.main);
        // Notes and place are the changed occurrence's own: one emptied on
        // it reads as absent (the parser drops empty values), and must not
        // bring back the series' text.
        const std::optional<QString> notes = textOf(event, ICAL_DESCRIPTION_PROPERTY);
        const std::optional<QString> location = textOf(event, ICAL_LOCATION_PROPERTY);
        const Instant end = lengthOf(event, start, m_calendar).endFrom(*at);
        // The window is tested against the changed times, whatever the original start: an
        // occurrence moved out of the window is left out, and one moved into it appears.
        if (!overlaps(*at, end, m_from, m_to))
            return;
        CalendarEvent e;
        e.itemID = m_series.uid;
        e.title = title;
        e.notes = notes;
        e.location = location;
        e.start = *at;
        e.end = end;
        e.allDay = start.t.is_date;
        e.originalStart = original;
        m_out.append(e);
    }

    const Series &m_series;
    icalcomponent *m_calendar;
    Instant m_from, m_to;
    QList<Change> m_changes;
    // Starts as Instant seconds: those taken over by changes, those excluded by time, and those
    // already emitted.
    QSet<double> m_replaced, m_excluded, m_emitted;
    QSet<QDate> m_excludedDays;
    QList<CalendarEvent> m_out;
};

// Groups events by UID in whatever order the file has them, so a change may come before its main
// event. Events without a UID share the fallback name. Of several main events with one UID the
// first is kept and the others are left out. The result points into `root` and is good only as
// long as that lives.
QList<Series> seriesOf(icalcomponent *root, const QString &fallbackUid)
{
    QList<icalcomponent *> events;
    if (icalcomponent_isa(root) == ICAL_VEVENT_COMPONENT)
        events.append(root);
    else
        for (icalcomponent *c = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); c;
             c = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT))
            events.append(c);

    QList<Series> out;
    for (icalcomponent *event : events) {
        const char *uid = icalcomponent_get_uid(event);
        const QString id = uid && *uid ? QString::fromUtf8(uid) : fallbackUid;
        auto it = std::find_if(out.begin(), out.end(), [&](const Series &s) { return s.uid == id; });
        if (it == out.end()) {
            out.append(Series{id, nullptr, {}});
            it = out.end() - 1;
        }
        if (icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY))
            it->changes.append(event);
        else if (!it->main)
            it->main = event;
    }
    return out;
}

// The null character keeps the two parts apart: without it "a" with "bc" and "ab" with "c" would
// give the same key.
QString sourceKey(const QString &calendarID, const QString &itemID) { return calendarID + QChar(0) + itemID; }
} // namespace

FolderCalendarStore::FolderCalendarStore(QString root, Prompt prompt, QObject *parent)
    : CalendarStore(parent), m_root(std::move(root)), m_prompt(std::move(prompt))
{
    // A malformed file is skipped, never a reason to stop.
    icalerror_set_errors_are_fatal(0);
    // The watcher has no paths yet. scan() adds them, so changes are reported only after
    // calendars() or events() has run with access granted.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &CalendarStore::changed);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &CalendarStore::changed);
}

FolderCalendarStore::~FolderCalendarStore() = default;

QString FolderCalendarStore::rootPreference() { return QStringLiteral("ombrel.calendars.root") + Product::keySuffix(); }
QString FolderCalendarStore::accessPreference() { return QStringLiteral("ombrel.calendars.access") + Product::keySuffix(); }

QString FolderCalendarStore::configuredRoot()
{
    const QString root = QSettings().value(rootPreference()).toString();
    // A missing or empty setting means .calendars in the home folder. A store that already exists
    // keeps the root it was made with.
    return root.isEmpty() ? QDir::homePath() + QStringLiteral("/.calendars") : root;
}

bool FolderCalendarStore::authorized() const
{
    // Looked up on each call, so a changed answer counts from the next read on. Any value but
    // "granted", a missing one included, means no.
    return QSettings().value(accessPreference()).toString() == QStringLiteral("granted");
}

void FolderCalendarStore::requestAccess(std::function<void(CalendarAnswer)> done)
{
    // The prompt may answer after the store is gone. The guarded pointer then drops the answer:
    // neither the setting nor `done` is touched.
    QPointer<FolderCalendarStore> self(this);
    auto finish = [self, done](CalendarAnswer answer) {
        if (!self)
            return;
        // A failure is not the user's answer, so what is stored stays as it was.
        if (answer != CalendarAnswer::failed)
            QSettings().setValue(accessPreference(),
                                 answer == CalendarAnswer::granted ? QStringLiteral("granted") : QStringLiteral("refused"));
        if (done)
            done(answer);
    };
    // Never answered from inside this call, so the caller's state is set first.
    QTimer::singleShot(0, this, [this, finish] {
        const QFileInfo root(m_root);
        // Checked before the stored answer, so a folder that is missing or unreadable fails even
        // when access was granted earlier.
        if (!root.isDir() || !root.isReadable()) {
            finish(CalendarAnswer::failed);
            return;
        }
        // Granted once is granted: the user is not asked again. A refusal
        // is asked again, as there is no other place to change it.
        if (authorized()) {
            finish(CalendarAnswer::granted);
            return;
        }
        if (!m_prompt) {
            finish(CalendarAnswer::failed);
            return;
        }
        m_prompt(m_root, [finish](bool granted) { finish(granted ? CalendarAnswer::granted : CalendarAnswer::refused); });
    });
}

// Besides listing the folders below the root, this brings the watcher into line with them, so each
// read also picks up folders that have come or gone.
QList<FolderCalendarStore::Folder> FolderCalendarStore::scan()
{
    QList<Folder> out;
    const QFileInfoList dirs = QDir(m_root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &dir : dirs) {
        Folder f;
        f.path = dir.absoluteFilePath();
        // The folder's name is the identifier, so a renamed folder counts as another calendar.
        f.info.id = dir.fileName();
        f.info.title = f.info.id;
        // The calendar's name, as vdirsyncer keeps it beside the events.
        QFile name(f.path + QStringLiteral("/displayname"));
        if (name.open(QIODevice::ReadOnly)) {
            // Only the first line within the first 1024 bytes counts; when it is blank the
            // folder's name stays as the title.
            const QString text = QString::fromUtf8(name.read(1024)).section(QLatin1Char('\n'), 0, 0).trimmed();
            if (!text.isEmpty())
                f.info.title = text;
        }
        // A folder without any write permission is read-only, even for an
        // account (root) that the system would let write anyway.
        f.info.writable = dir.isWritable()
            && (dir.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
        out.append(f);
    }

    // The root is watched as well, so a calendar folder that is added or removed is noticed.
    QStringList wanted{m_root};
    for (const Folder &f : out)
        wanted.append(f.path);
    const QStringList watched = m_watcher.directories();
    for (const QString &w : watched)
        if (!wanted.contains(w))
            m_watcher.removePath(w);
    // A path that is not a folder now is passed over and tried again at the next scan.
    for (const QString &w : wanted)
        if (!watched.contains(w) && QFileInfo(w).isDir())
            m_watcher.addPath(w);
    return out;
}

QList<CalendarInfo> FolderCalendarStore::calendars()
{
    if (!authorized())
        return {};
    QList<CalendarInfo> out;
    for (const Folder &f : scan())
        out.append(f.info);
    return out;
}

// Three ways through: a stamp that settles the matter gives the cached result without a read, a
// matching but racy stamp leads to a read where the digest decides, and anything else is parsed.
// Null means missing, too large or unreadable; a malformed file gives an object without series.
std::shared_ptr<const FolderCalendarStore::Parsed> FolderCalendarStore::parsed(const QString &path)
{
    // Taken before the read. Should the file change in between, the entry holds the older stamp,
    // and the next call sees the difference and reads again.
    const std::optional<FileStamp> stamp = stampOf(path);
    if (!stamp || stamp->size > maxFileBytes) {
        m_cache.remove(path);
        return nullptr;
    }
    const auto cached = m_cache.find(path);
    const bool sameStamp = cached != m_cache.end() && cached->stamp == *stamp;
    if (sameStamp && !cached->racy)
        return cached->parsed;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    // Milliseconds, compared below with the modification time: a file modified at 10.5 s and read
    // at 12 s is racy (10500 >= 10000), while read at 13 s it is not (10500 < 11000).
    const qint64 readAt = QDateTime::currentMSecsSinceEpoch();
    // The one byte past the limit shows that the file has outgrown it since its size was taken.
    const QByteArray text = file.read(maxFileBytes + 1);
    const QByteArray digest = QCryptographicHash::hash(text, QCryptographicHash::Sha256);
    // A file changed within the file system's time resolution of the last
    // read can look unchanged by its stamp: its content decides.
    const bool racy = stamp->mtime / 1000000 >= readAt - 2000;
    if (sameStamp && cached->digest == digest) {
        // Once the file has been left alone for over two seconds the flag clears, and later calls
        // no longer read it.
        cached->racy = racy;
        return cached->parsed;
    }

    auto parsed = std::make_shared<Parsed>();
    ++m_parses;
    // The parser takes a C string, which a null byte would end early; such a file is cached
    // without series instead of being read in part.
    if (text.size() <= maxFileBytes && !text.contains('\0'))
        parsed->root = icalparser_parse_string(text.constData());
    if (parsed->root) {
        const icalcomponent_kind kind = icalcomponent_isa(parsed->root);
        // Any other root, such as a lone to-do or the wrapper libical puts around several
        // components, leaves the file without series.
        if (kind == ICAL_VCALENDAR_COMPONENT || kind == ICAL_VEVENT_COMPONENT) {
            parsed->calendar = kind == ICAL_VCALENDAR_COMPONENT ? parsed->root : nullptr;
            parsed->series = seriesOf(parsed->root, QFileInfo(path).completeBaseName());
        }
    }
    m_cache.insert(path, CacheEntry{*stamp, digest, racy, parsed});
    return parsed;
}

QList<CalendarEvent> FolderCalendarStore::events(const QList<QString> &ids, Instant from, Instant to)
{
    if (!authorized() || ids.isEmpty())
        return {};
    QList<CalendarEvent> out;
    // Identifiers are only looked up among the listed folders: one that
    // names none (or names a path) reaches no file.
    for (const Folder &folder : scan()) {
        if (!ids.contains(folder.info.id))
            continue;
        // The slash matters: without it the clean-up for a folder "work" would also drop the
        // cached files of "work2".
        const QString prefix = folder.path + QLatin1Char('/');
        QSet<QString> present;
        const QFileInfoList files = QDir(folder.path).entryInfoList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name);
        for (const QFileInfo &file : files) {
            const QString path = file.absoluteFilePath();
            present.insert(path);
            const std::shared_ptr<const Parsed> p = parsed(path);
            if (!p)
                continue;
            for (const Series &s : p->series) {
                // Noted for each series of the file, also when none of its occurrences meets the
                // window.
                m_sources.insert(sourceKey(folder.info.id, s.uid), path);
                for (CalendarEvent &e : Expansion(s, p->calendar, from, to).run()) {
                    e.calendarID = folder.info.id;
                    e.calendarTitle = folder.info.title;
                    out.append(std::move(e));
                }
            }
        }
        // Forget files that are gone.
        for (auto it = m_cache.begin(); it != m_cache.end();)
            it = it.key().startsWith(prefix) && !present.contains(it.key()) ? m_cache.erase(it) : std::next(it);
    }
    // A stable sort keeps events with the same start in folder and file order, so they do not
    // trade places between two reads.
    std::stable_sort(out.begin(), out.end(), [](const CalendarEvent &a, const CalendarEvent &b) { return a.start < b.start; });
    return out;
}

// Knows only the series that events() has met. The disk is not looked at, so the file may have
// gone since.
std::optional<QString> FolderCalendarStore::sourceFile(const QString &calendarID, const QString &itemID) const
{
    const auto it = m_sources.constFind(sourceKey(calendarID, itemID));
    if (it == m_sources.constEnd())
        return std::nullopt;
    return *it;
}

// ---- Writing ---------------------------------------------------------------

namespace {

// A time as some property writes it: its value's frame and the zone name
// it carries, kept as the file spells it.
struct Frame {
    When when;
    QByteArray tzid;
};

Frame frameOf(icalproperty *p, icaltimetype t, icalcomponent *calendar)
{
    Frame f{whenOf(p, t, calendar), {}};
    // The name is kept even when zoneOf() knows no such zone, so a time read as local is written
    // back under the name it had.
    if (icalparameter *param = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER))
        if (const char *tzid = icalparameter_get_tzid(param))
            f.tzid = tzid;
    return f;
}

Frame utcFrame()
{
    // The moment itself is of no use: inFrameOf() takes only the kind and zone from its model, and
    // this one stands for UTC.
    return Frame{When{icaltime_from_timet_with_zone(0, 0, icaltimezone_get_utc_timezone()), nullptr}, {}};
}

icaltimetype dateValue(QDate d)
{
    icaltimetype t = icaltime_null_date();
    t.year = d.year();
    t.month = d.month();
    t.day = d.day();
    return t;
}

void dropAll(icalcomponent *c, icalproperty_kind kind)
{
    // Starts from the first property again after each removal, so no cursor is carried across one.
    // A removed property belongs to the caller and has to be freed.
    while (icalproperty *p = icalcomponent_get_first_property(c, kind)) {
        icalcomponent_remove_property(c, p);
        icalproperty_free(p);
    }
}

void setTime(icalcomponent *c, icalproperty_kind kind, const icaltimetype &t, const QByteArray &tzid)
{
    // The old property goes first, so the event ends up with one of this kind. This frees it:
    // pointers to it held by the caller are dead afterwards.
    dropAll(c, kind);
    icalproperty *p = icalproperty_new(kind);
    icalproperty_set_value(p, t.is_date ? icalvalue_new_date(t) : icalvalue_new_datetime(t));
    // iCalendar allows no TZID on a date or a UTC time.
    if (!t.is_date && !icaltime_is_utc(t) && !tzid.isEmpty())
        icalproperty_add_parameter(p, icalparameter_new_tzid(tzid.constData()));
    icalcomponent_add_property(c, p);
}

void setText(icalcomponent *c, icalproperty_kind kind, const QString &text)
{
    dropAll(c, kind);
    icalproperty *p = icalproperty_new(kind);
    // The text goes in unescaped; libical escapes commas, semicolons and line breaks when the file
    // is written, the reverse of textOf().
    icalproperty_set_value(p, icalvalue_new_text(text.toUtf8().constData()));
    icalcomponent_add_property(c, p);
}

// Writes `v` into one event, each time in the frame the event already
// uses: a zone stays that zone, UTC stays UTC. An all-day event takes
// dates (its end the day after its last day); a timed one that was all-day
// takes UTC, which every reader places alike.
void apply(icalcomponent *event, const EventValues &v, icalcomponent *calendar)
{
    setText(event, ICAL_SUMMARY_PROPERTY, v.title);
    setText(event, ICAL_DESCRIPTION_PROPERTY, v.notes);
    setText(event, ICAL_LOCATION_PROPERTY, v.location);

    icalproperty *dtstart = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    icalproperty *dtend = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY);
    if (v.allDay) {
        const QDate first = Days::localDate(v.start);
        // An end at midnight is already the day after the last one: 12 June 00:00 stays 12 June.
        // Any other time moves on a day, so 11 June 15:00 also becomes 12 June.
        QDate after = Days::localDate(v.end);
        if (Days::startOfDay(after) != v.end)
            after = after.addDays(1);
        // An all-day event covers at least one day, even when the end is not after the start.
        if (after <= first)
            after = first.addDays(1);
        setTime(event, ICAL_DTSTART_PROPERTY, dateValue(first), {});
        setTime(event, ICAL_DTEND_PROPERTY, dateValue(after), {});
    } else {
        Frame start = dtstart ? frameOf(dtstart, icalproperty_get_dtstart(dtstart), calendar) : utcFrame();
        if (start.when.t.is_date)
            start = utcFrame();
        // The end takes the frame of the start unless it is written as a time of its own, as for a
        // flight that lands in another zone.
        Frame end = start;
        if (dtend) {
            const Frame written = frameOf(dtend, icalproperty_get_dtend(dtend), calendar);
            if (!written.when.t.is_date)
                end = written;
        }
        // Both frames have to be complete by now, because setTime() frees the properties that
        // dtstart and dtend point to.
        setTime(event, ICAL_DTSTART_PROPERTY, inFrameOf(v.start, start.when), start.tzid);
        setTime(event, ICAL_DTEND_PROPERTY, inFrameOf(v.end, end.when), end.tzid);
    }
    // DTEND has just been written, and iCalendar does not allow a DURATION beside it.
    dropAll(event, ICAL_DURATION_PROPERTY);

    const icaltimetype now = icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
    // A higher number marks the event as the newer version for other calendar programs. A missing
    // or negative one counts as 0 and becomes 1.
    icalcomponent_set_sequence(event, std::max(0, icalcomponent_get_sequence(event)) + 1);
    setTime(event, ICAL_DTSTAMP_PROPERTY, now, {});
    setTime(event, ICAL_LASTMODIFIED_PROPERTY, now, {});
}

// A changed occurrence of `main` for the occurrence the series starts at
// `original`, added to `calendar`.
icalcomponent *newChange(icalcomponent *main, Instant original, icalcomponent *calendar)
{
    // The clone keeps the UID, which ties it to the series, and the other details of the main
    // event. What makes an event repeat has to go, or the change would be a second series.
    icalcomponent *change = icalcomponent_new_clone(main);
    for (icalproperty_kind kind : {ICAL_RRULE_PROPERTY, ICAL_RDATE_PROPERTY, ICAL_EXDATE_PROPERTY,
                                   ICAL_EXRULE_PROPERTY, ICAL_RECURRENCEID_PROPERTY})
        dropAll(change, kind);
    // The RECURRENCE-ID is written in the frame of the series' own start, so it reads back as
    // exactly `original`. `main` must have a DTSTART.
    icalproperty *dtstart = icalcomponent_get_first_property(main, ICAL_DTSTART_PROPERTY);
    const Frame frame = frameOf(dtstart, icalproperty_get_dtstart(dtstart), calendar);
    setTime(change, ICAL_RECURRENCEID_PROPERTY, inFrameOf(original, frame.when), frame.tzid);
    // From here on the calendar owns the clone; the caller only borrows it.
    icalcomponent_add_component(calendar, change);
    return change;
}

// Frees the component tree on every way out of saveOccurrence(). It must not be copied, as both
// copies would free the same tree.
struct Owned {
    icalcomponent *c = nullptr;
    ~Owned()
    {
        if (c)
            icalcomponent_free(c);
    }
};

QString refusedWrite() { return QStringLiteral("Não foi possível gravar o ficheiro do calendário."); }
} // namespace

// The result keeps its initial outcome when access, write permission or the occurrence itself is
// missing. It is refused, with a reason for the user, when the file lies outside the folder or
// cannot be read, parsed or written.
EventSave FolderCalendarStore::saveOccurrence(const CalendarEvent &occurrence, const EventValues &values)
{
    EventSave result;
    auto refuse = [&](const QString &reason) {
        result.outcome = EventSave::Outcome::refused;
        result.reason = reason;
        return result;
    };
    if (!authorized())
        return result;

    // The occurrence afresh, as the file holds it now.
    const QList<CalendarEvent> fresh =
        events({occurrence.calendarID}, occurrence.start.addSeconds(-1), occurrence.end.addSeconds(1));
    // An occurrence whose start has moved since the caller read it is not found, so the edit does
    // not land on something the user did not see. The events() call above has also refreshed the
    // note of the source file.
    const auto found = std::find_if(fresh.begin(), fresh.end(), [&](const CalendarEvent &e) {
        return e.itemID == occurrence.itemID && e.start == occurrence.start;
    });
    if (found == fresh.end())
        return result;
    const CalendarEvent current = *found;
    std::optional<Folder> folder;
    for (const Folder &f : scan())
        if (f.info.id == current.calendarID)
            folder = f;
    const std::optional<QString> source = sourceFile(current.calendarID, current.itemID);
    if (!folder || !folder->info.writable || !source)
        return result;

    // Only the file the series was read from, and only inside the folder:
    // a link that leads elsewhere is not followed.
    const QString dir = QFileInfo(folder->path).canonicalFilePath();
    const QFileInfo file(*source);
    const QString path = file.canonicalFilePath();
    // Both paths have their links resolved before they are compared, and the file must lie
    // directly in the folder, not in one below it. A file that has gone gives an empty path and
    // ends here too.
    if (dir.isEmpty() || path.isEmpty() || QFileInfo(path).absolutePath() != dir || !QFileInfo(path).isFile())
        return refuse(QStringLiteral("O ficheiro deste evento está fora da pasta do calendário."));
    // The permission bits themselves are tested, as scan() does for the folder, so a file marked
    // read-only stays as it is even for an account the system would let write.
    if (!(QFileInfo(path).permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther)))
        return result;

    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return refuse(refusedWrite());
    const QByteArray text = in.read(maxFileBytes + 1);
    in.close();
    // The limits of parsed() again. Here they also keep a text that was cut short from being
    // written back over the whole file.
    if (text.size() > maxFileBytes || text.contains('\0'))
        return refuse(refusedWrite());
    // Parsed anew, not taken from the cache: the cached tree is shared with readers and must not
    // change, least of all when the save fails later.
    Owned root{icalparser_parse_string(text.constData())};
    if (!root.c)
        return refuse(refusedWrite());
    if (icalcomponent_isa(root.c) == ICAL_VEVENT_COMPONENT) {
        // A lone event gains the calendar around it that a changed
        // occurrence needs beside it.
        icalcomponent *calendar = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
        icalcomponent_add_property(calendar, icalproperty_new_version("2.0"));
        icalcomponent_add_property(calendar, icalproperty_new_prodid("-//OmbrelOS//PT"));
        icalcomponent_add_component(calendar, root.c);
        // The event now belongs to the calendar, so the owner has to hold the calendar: freeing it
        // frees both.
        root.c = calendar;
    }
    if (icalcomponent_isa(root.c) != ICAL_VCALENDAR_COMPONENT)
        return refuse(refusedWrite());

    const QList<Series> series = seriesOf(root.c, QFileInfo(path).completeBaseName());
    const auto own = std::find_if(series.begin(), series.end(), [&](const Series &s) { return s.uid == current.itemID; });
    if (own == series.end())
        return result;
    icalcomponent *target = nullptr;
    // An occurrence that already has a change gets that one edited; one without gets a new change
    // made from the main event. Without an original start the event is a single one, and the main
    // event itself is edited. The repeating rule and the other occurrences are left alone.
    if (current.originalStart) {
        for (icalcomponent *change : own->changes) {
            icalproperty *rid = icalcomponent_get_first_property(change, ICAL_RECURRENCEID_PROPERTY);
            // Compared as instants, so another spelling of the same moment still matches. An
            // unreadable RECURRENCE-ID gives nullopt and does not match, as the original start is
            // set here.
            if (toInstant(whenOf(rid, icalproperty_get_recurrenceid(rid), root.c)) == current.originalStart)
                target = change;
        }
        if (!target && own->main)
            target = newChange(own->main, *current.originalStart, root.c);
    } else {
        target = own->main;
    }
    if (!target)
        return result;
    apply(target, values, root.c);
    // The parser's notes on what it could not read are not the user's data.
    icalcomponent_strip_errors(root.c);

    // This variant hands over a buffer that the caller must free, so the bytes are copied out
    // first.
    char *written = icalcomponent_as_ical_string_r(root.c);
    const QByteArray out = written ? QByteArray(written) : QByteArray();
    icalmemory_free_buffer(written);
    if (out.isEmpty())
        return refuse(refusedWrite());
    // QSaveFile writes beside the file and puts the new one in its place on commit, so a failure
    // at any step leaves the old file whole.
    QSaveFile save(path);
    if (!save.open(QIODevice::WriteOnly) || save.write(out) != out.size() || !save.commit())
        return refuse(refusedWrite());

    // The occurrence as it now reads.
    result.outcome = EventSave::Outcome::saved;
    // Filled from the given values first, so the caller gets a full event even when the read below
    // does not find it.
    result.event = current;
    result.event.title = values.title;
    result.event.notes = values.notes;
    result.event.location = values.location;
    result.event.start = values.start;
    result.event.end = values.end;
    result.event.allDay = values.allDay;
    // The window is a day wider on each side because an all-day event is written in whole days and
    // may begin before or end after the given times. The match is by original start, which stays
    // the same when the occurrence is moved.
    for (const CalendarEvent &e : events({current.calendarID}, Days::addDays(values.start, -1), Days::addDays(values.end, 1)))
        if (e.itemID == current.itemID && e.originalStart == current.originalStart)
            result.event = e;
    return result;
}
