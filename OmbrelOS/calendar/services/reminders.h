#pragma once
// Deadline reminders: one notification at 09:00 on the due day of every
// open task with a due date, and one for every pending finance document of
// a space with an active financial agent, that agent's notice before the
// due day. Every run withdraws all pending reminders of the program (the
// identifiers starting "task:" or "finance:") and schedules afresh the
// set the given world calls for, at most 50, tasks first. Runs execute one
// at a time, in the order they were asked for.
#include "core/instant.h"
#include "platform/notification_centre.h"
#include "world/store.h"

#include <QObject>
#include <QTimeZone>
#include <QUuid>
#include <functional>
#include <optional>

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

    // `zone` is the user's: due days and 09:00 are read there.
    TaskReminders(NotificationCentre &centre, const Clock &clock, QTimeZone zone = QTimeZone::systemTimeZone(),
                  QObject *parent = nullptr);

    // The settings key of the switch; absent reads as off.
    static QString preference();
    static bool switchedOn();
    // The prefixes of the identifiers this program owns.
    static QStringList prefixes();

    // Queues a run over `world` behind every earlier one; `done` gets the
    // number of reminders it scheduled. Never answered from inside this call.
    void submit(const World &world, std::function<void(int)> done = {});
    void schedule(const World &world) override { submit(world); }
    // Runs queued and not yet finished.
    int queued() const { return int(m_queue.size()); }

    // One run, now: withdraw, then (switch on and notifications allowed)
    // schedule. Returns how many were scheduled.
    int execute(const World &world);

    // 09:00 on `day` in `zone`; none when the zone gives no such moment.
    static std::optional<Instant> nineOClock(QDate day, const QTimeZone &zone);
    // Task candidates in fire order (stable), not yet capped. The clock is
    // read for each task.
    static QList<ReminderCandidate> taskCandidates(const World &world, const Clock &clock, const QTimeZone &zone);
    // Finance candidates in fire order (stable).
    static QList<ReminderCandidate> financialCandidates(const World &world, Instant now, const QTimeZone &zone);
    static NotificationRequest request(const ReminderCandidate &candidate);

Q_SIGNALS:
    // A run ended with this count.
    void finished(int count);

private:
    struct Job {
        World world;
        std::function<void(int)> done;
    };
    void drain();

    NotificationCentre &m_centre;
    const Clock &m_clock;
    QTimeZone m_zone;
    QList<Job> m_queue;
    bool m_draining = false;
};
