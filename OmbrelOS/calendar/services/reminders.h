#pragma once
// Deadline reminders: one notification at 09:00 on the due day of every
// open task with a due date, and one for every pending finance document of
// a space with an active financial agent, that agent's notice before the
// due day. Every run puts in the place of all pending reminders of the
// program (the identifiers starting "task:" or "finance:") the set the
// given world calls for, at most 50, tasks first, in one write. A run
// works out its reminders on a worker thread from its own copy of the
// world; one run at a time, and a run asked for while another works
// supersedes it (and any other still waiting): only the newest world is
// written, and every caller hears the count of the run that wrote.
#include "core/instant.h"
#include "platform/notification_centre.h"
#include "world/store.h"

#include <QObject>
#include <QTimeZone>
#include <QUuid>
#include <functional>
#include <optional>

class Preferences;

// A record that calls for a reminder, and when.
struct ReminderCandidate {
    enum class Kind { task, finance };
    Kind kind = Kind::task;
    QUuid space;
    QUuid record;
    Instant fireAt;
};

class TaskReminders final : public QObject, public ReminderScheduler {
    Q_OBJECT
public:
    static constexpr int limit = 50;

    // `zone` is the user's: due days and 09:00 are read there. The switch
    // is kept in `preferences`.
    TaskReminders(NotificationCentre &centre, Preferences &preferences, const Clock &clock,
                  QTimeZone zone = QTimeZone::systemTimeZone(), QObject *parent = nullptr);

    // The switch, one setting of the whole program (Setting::reminders).
    bool switchedOn() const override;
    void setSwitchedOn(bool on);
    // The prefixes of the identifiers this program owns.
    static QStringList prefixes();

    // Asks for a run over `world`; `done` gets the number of reminders
    // scheduled by the run that wrote (this one, or one that superseded
    // it). Never answered from inside this call. The switch and the
    // permission are read when the run writes: with either off, the run
    // only withdraws.
    void submit(const World &world, std::function<void(int)> done = {});
    void schedule(const World &world) override { submit(world); }
    // A run is working or waiting.
    bool busy() const { return m_working || m_next; }

    // The requests a world calls for at `now`: task reminders in fire
    // order, at most `limit`, then finance reminders filling the room left.
    static QList<NotificationRequest> requests(const World &world, Instant now, const QTimeZone &zone);
    // 09:00 on `day` in `zone`; none when the zone gives no such moment.
    static std::optional<Instant> nineOClock(QDate day, const QTimeZone &zone);
    // Task candidates in fire order (stable), not yet capped.
    static QList<ReminderCandidate> taskCandidates(const World &world, Instant now, const QTimeZone &zone);
    // Finance candidates in fire order (stable).
    static QList<ReminderCandidate> financialCandidates(const World &world, Instant now, const QTimeZone &zone);
    static NotificationRequest request(const ReminderCandidate &candidate);

Q_SIGNALS:
    // A run ended with this count.
    void finished(int count);

private:
    struct Job {
        World world;
        QList<std::function<void(int)>> done;
    };
    void start(Job job);
    void computed(const QList<NotificationRequest> &requests);
    void finish(int count);

    NotificationCentre &m_centre;
    Preferences &m_preferences;
    const Clock &m_clock;
    QTimeZone m_zone;
    bool m_working = false;                      // computing or writing
    QList<std::function<void(int)>> m_callers;   // of the run working
    std::optional<Job> m_next;                   // the newest world asked for since
};
