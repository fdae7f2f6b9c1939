#pragma once
// The bridge to the user's calendars: one instance, made at start-up after
// the store and the agent runner and handed to the views. It starts
// unconnected, with nothing fetched. It keeps the list of calendars and the
// events of the last fetch; every agenda of the program reads that fetch.
// Events are fetched on a worker thread of the bridge's own, one fetch at a
// time, and arrive on the main thread; the window keeps answering while a
// large folder is read.
#include "calendar/calendar_item.h"
#include "core/instant.h"
#include "platform/calendar_store.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <memory>
#include <optional>

struct WorkspaceData;

class CalendarBridge final : public QObject {
    Q_OBJECT
public:
    // A bridge without a calendar store: never authorized, and a connection
    // attempt fails.
    explicit CalendarBridge(QObject *parent = nullptr);
    // A bridge over `store` (not owned; it must outlive the bridge).
    explicit CalendarBridge(CalendarStore &store, const Clock &clock = Clock::system(), QObject *parent = nullptr);
    // Tells a fetch still running to stop; it then delivers nothing. Waits
    // for it only briefly: quitting is never held up by a load.
    ~CalendarBridge() override;

    // The one-line state shown by the calendar screens.
    const QString &status() const { return m_status; }
    // When the last refresh with access ran; absent before the first.
    const std::optional<Instant> &updated() const { return m_updated; }
    // True while a connection waits for the user's answer.
    bool busy() const { return m_busy; }
    // Whether the user has granted access; asked of the store at each read.
    bool authorized() const;
    // Every calendar as last loaded, chosen for a space or not.
    const QList<CalendarInfo> &calendars() const { return m_calendars; }
    // The occurrences of the last fetch that arrived, sorted by start.
    const QList<CalendarEvent> &items() const { return m_items; }
    // Changes whenever items() may have; never the same for two bridges.
    quint64 itemsRevision() const { return m_itemsRevision; }
    // The files of the calendars of that fetch whose events could not be
    // read, and why.
    const QList<CalendarFileProblem> &problems() const { return m_problems; }
    // True while a fetch runs; its events have not arrived yet.
    bool loading() const { return bool(m_pending); }

    struct Run;

    // Asks the user for access and, when granted, loads the calendars. Busy
    // until the answer comes; `done` runs afterwards (as does `connected`).
    // Fetches no events.
    void connect(std::function<void()> done = {});
    // Reloads the calendars and fetches the events of those of `ids` that
    // exist, 45 calendar days either side of `around`. Without access it
    // empties everything. The one fetch of calendar events. The calendars
    // and the status change at once; the events follow when the fetch ends
    // (`fetched`), replacing those of the last one. A newer refresh
    // supersedes a fetch still running: its events are never shown. When
    // it asks for the same calendars (a change in them, another window, a
    // save's own refresh) the superseded fetch is left to finish what it
    // was reading, which the newer one then finds read; otherwise it is
    // told to stop.
    void refresh(const QList<QString> &ids, Instant around);

    // Changes one occurrence alone in its own calendar (see
    // CalendarStore::saveOccurrence). Without a calendar store nothing is
    // available. Fetches nothing: the caller refreshes afterwards.
    EventSave saveOccurrence(const CalendarEvent &occurrence, const EventValues &values);

    // The merged agenda of one space over the last fetch (see agenda.h).
    QList<CalendarItem> agenda(const WorkspaceData &data, Instant from, Instant to) const;


    static QString unconnectedStatus(); // "Calendários do computador por ligar"
    static QString grantedStatus();
    static QString refusedStatus();
    static QString failedStatus();
    static QString unauthorizedStatus();
    static QString connectedStatus();
    static QString chooseStatus();

    static constexpr int windowDays = 45;

Q_SIGNALS:
    // Any of the published state changed.
    void changed();
    // A connection attempt ended (whatever its answer).
    void connected();
    // The calendars changed outside the program: a refresh would see it.
    void storeChanged();
    // The events of a refresh arrived (after `changed`).
    void fetched();

private:
    void setBusy(bool on);
    // No more events, under a new revision only when there were some.
    void clearItems();
    // Tells every fetch still running or waiting to stop.
    void stopFetch();
    // Makes way for a fetch of `ids`: the running ones of the same
    // calendars are left to finish unseen, the others told to stop.
    void supersede(const QList<QString> &ids);

    QPointer<CalendarStore> m_store;
    const Clock &m_clock;
    QList<CalendarInfo> m_calendars;
    QList<CalendarEvent> m_items;
    quint64 m_itemsRevision;
    QList<CalendarFileProblem> m_problems;
    QString m_status;
    std::optional<Instant> m_updated;
    bool m_busy = false;
    // The fetch whose events will be shown; null when none runs.
    std::shared_ptr<Run> m_pending;
    // Superseded fetches that may still be running, told to stop with the
    // bridge.
    QList<std::shared_ptr<Run>> m_superseded;
    // Owned, save when a fetch does not stop in time: it is then left to
    // finish on its own (it holds nothing of the bridge).
    QThreadPool *m_worker;
};
