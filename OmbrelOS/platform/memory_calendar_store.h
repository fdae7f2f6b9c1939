#pragma once
// A calendar store held in memory, for tests: its calendars, events and the
// answer to the next access request are set by hand.
#include "platform/calendar_store.h"

class MemoryCalendarStore final : public CalendarStore {
    Q_OBJECT
public:
    using CalendarStore::CalendarStore;

    bool authorized() const override { return m_authorized; }
    void requestAccess(std::function<void(CalendarAnswer)> done) override;
    QList<CalendarInfo> calendars() override { return m_calendars; }
    Fetch fetch(const QList<QString> &ids, Instant from, Instant to) override;
    EventSave saveOccurrence(const CalendarEvent &occurrence, const EventValues &values) override;

    void setAuthorized(bool on) { m_authorized = on; }
    // What the next access request answers; a grant also authorizes.
    void setAnswer(CalendarAnswer answer) { m_answer = answer; }
    void setCalendars(QList<CalendarInfo> calendars) { m_calendars = std::move(calendars); }
    // Occurrences as the store would expand them; a fetch filters them.
    void setEvents(QList<CalendarEvent> events) { m_events = std::move(events); }
    // Files a fetch of their calendar reports as not read.
    void setProblems(QList<CalendarFileProblem> problems) { m_problems = std::move(problems); }
    // Each fetch takes this long to run, as a large folder would.
    void setFetchTime(int milliseconds) { m_fetchTime = milliseconds; }
    // How many fetches were made.
    int queries() const { return m_queries; }
    // The window of the last query.
    Instant lastFrom() const { return m_lastFrom; }
    Instant lastTo() const { return m_lastTo; }
    // The next saves are refused with this reason (none: they succeed).
    void setRefusal(std::optional<QString> reason) { m_refusal = std::move(reason); }
    // How many occurrences were saved.
    int saves() const { return m_saves; }
    // The occurrences as they stand, saves included.
    const QList<CalendarEvent> &stored() const { return m_events; }
    // Announces a change, as the folder store does when a file changes.
    void touch() { Q_EMIT changed(); }

private:
    bool m_authorized = false;
    CalendarAnswer m_answer = CalendarAnswer::granted;
    QList<CalendarInfo> m_calendars;
    QList<CalendarEvent> m_events;
    QList<CalendarFileProblem> m_problems;
    int m_queries = 0;
    int m_saves = 0;
    std::optional<QString> m_refusal;
    Instant m_lastFrom, m_lastTo;
    int m_fetchTime = 0;
};
