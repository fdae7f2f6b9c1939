/*
 * Keeps calendars, events and problems in memory and answers the calendar store's calls from them,
 * with a settable access answer, fetch delay and save refusal. A fetch works on a snapshot, so a
 * later save shows up only in fetches created after it. Counters and the last window record what
 * was asked.
 */
#include "platform/memory_calendar_store.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>

void MemoryCalendarStore::requestAccess(std::function<void(CalendarAnswer)> done)
{
    // Answers from the event loop, never inside this call. m_answer is read when the timer fires,
    // and a store destroyed before then never calls done.
    QTimer::singleShot(0, this, [this, done = std::move(done)] {
        if (m_answer == CalendarAnswer::granted)
            m_authorized = true;
        else if (m_answer == CalendarAnswer::refused)
            m_authorized = false;
        if (done)
            done(m_answer);
    });
}

CalendarStore::Fetch MemoryCalendarStore::fetch(const QList<QString> &ids, Instant from, Instant to)
{
    ++m_queries;
    m_lastFrom = from;
    m_lastTo = to;
    // What the fetch reads is copied now: it may run on another thread.
    return [calendars = m_calendars, events = m_events, problems = m_problems, ids, from, to,
            wait = m_fetchTime](const std::atomic_bool &stop) {
        const QDeadlineTimer done(wait);
        // Sleeps at most 5 ms at a time so that a stop is noticed soon; a stopped fetch returns
        // empty.
        while (!done.hasExpired() && !stop)
            QThread::msleep(std::min<qint64>(5, done.remainingTime()));
        CalendarFetched fetched;
        if (stop)
            return fetched;
        QList<CalendarEvent> &out = fetched.events;
        for (const CalendarEvent &e : events) {
            const bool listed = std::any_of(calendars.begin(), calendars.end(),
                                            [&](const CalendarInfo &c) { return c.id == e.calendarID; });
            // The window includes from and excludes to. For a window starting at 10:00, an event
            // from 9:00 to 10:00 is left out, but a zero-length one at 10:00 is kept.
            if (listed && ids.contains(e.calendarID) && e.start < to
                && (e.end > from || (e.end == e.start && e.start >= from)))
                out.append(e);
        }
        std::stable_sort(out.begin(), out.end(), [](const CalendarEvent &a, const CalendarEvent &b) { return a.start < b.start; });
        // Problems are chosen by calendar alone, whatever the window.
        for (const CalendarFileProblem &p : problems)
            if (ids.contains(p.calendarID))
                fetched.problems.append(p);
        return fetched;
    };
}

EventSave MemoryCalendarStore::saveOccurrence(const CalendarEvent &occurrence, const EventValues &values)
{
    EventSave result;
    const auto calendar = std::find_if(m_calendars.begin(), m_calendars.end(),
                                       [&](const CalendarInfo &c) { return c.id == occurrence.calendarID; });
    // The start is part of the match, so after a save moves an event, the next save must pass the
    // returned event, not the old one.
    const auto event = std::find_if(m_events.begin(), m_events.end(), [&](const CalendarEvent &e) {
        return e.calendarID == occurrence.calendarID && e.itemID == occurrence.itemID && e.start == occurrence.start;
    });
    if (!m_authorized || calendar == m_calendars.end() || !calendar->writable || event == m_events.end())
        return result;
    // Checked after the lookups, so a refusal is reported only for an existing event in a writable
    // calendar.
    if (m_refusal) {
        result.outcome = EventSave::Outcome::refused;
        result.reason = *m_refusal;
        return result;
    }
    event->title = values.title;
    event->notes = values.notes;
    event->location = values.location;
    event->start = values.start;
    event->end = values.end;
    event->allDay = values.allDay;
    ++m_saves;
    result.outcome = EventSave::Outcome::saved;
    result.event = *event;
    return result;
}
