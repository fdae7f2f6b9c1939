/*
 * Works out which notifications a world calls for and puts them in the notification centre. submit
 * starts a run, or leaves the world in m_next when one is working. start hands requests to a
 * worker, computed then writes the result or drops it for a newer world, and finish answers the
 * callers and starts whatever waits. The candidate and request functions are static and touch no
 * member, so the worker can run them while this object changes.
 */
#include "calendar/services/reminders.h"

#include "agents/bot.h"
#include "finance/book.h"
#include "core/product.h"

#include "platform/background.h"
#include "platform/preferences.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace {
QString taskBody() { return QStringLiteral("Tens uma tarefa com prazo hoje. Abre o Centro de comandos para consultar os detalhes."); }
QString financeBody() { return QStringLiteral("Tens um documento financeiro a vencer. Consulta o Centro de comandos."); }

// The day depends on the zone: 23:30 UTC on 30 June is already 1 July in a zone one hour ahead.
QDate localDay(Instant at, const QTimeZone &zone) { return at.toUtc().toTimeZone(zone).date(); }

void sortByFireDate(QList<ReminderCandidate> &list)
{
    // Ties are the normal case, since fire times are 09:00 of some day. Stable sorting keeps tied
    // records in the order of the world, so the same world gives the same cut at the limit.
    std::stable_sort(list.begin(), list.end(),
                     [](const ReminderCandidate &a, const ReminderCandidate &b) { return a.fireAt < b.fireAt; });
}
} // namespace

TaskReminders::TaskReminders(NotificationCentre &centre, Preferences &preferences, const Clock &clock, QTimeZone zone,
                             QObject *parent)
    : QObject(parent), m_centre(centre), m_preferences(preferences), m_clock(clock), m_zone(std::move(zone))
{
}

bool TaskReminders::switchedOn() const { return m_preferences.get(Setting::reminders); }
void TaskReminders::setSwitchedOn(bool on) { m_preferences.set(Setting::reminders, on); }
QStringList TaskReminders::prefixes() { return {QStringLiteral("task:"), QStringLiteral("finance:")}; }

std::optional<Instant> TaskReminders::nineOClock(QDate day, const QTimeZone &zone)
{
    const QDateTime at(day, QTime(9, 0), zone);
    if (!day.isValid() || !at.isValid())
        return std::nullopt;
    return Instant::fromDateTime(at);
}

QList<ReminderCandidate> TaskReminders::taskCandidates(const World &world, Instant now, const QTimeZone &zone)
{
    QList<ReminderCandidate> out;
    for (const CampusSpace &space : world.spaces.value_or(QList<CampusSpace>())) {
        for (const WorkTask &task : world.data(space.id).tasks) {
            if (task.archived || task.status == WorkStatus::done || !task.due)
                continue;
            // Only the day of the deadline counts, not its hour. A task due today at 18:00 gets no
            // reminder once 09:00 has passed, because the moment must lie strictly after now.
            const std::optional<Instant> fire = nineOClock(localDay(*task.due, zone), zone);
            if (!fire || !(*fire > now))
                continue;
            out << ReminderCandidate{ReminderCandidate::Kind::task, space.id, task.id, *fire};
        }
    }
    sortByFireDate(out);
    return out;
}

QList<ReminderCandidate> TaskReminders::financialCandidates(const World &world, Instant now, const QTimeZone &zone)
{
    QList<ReminderCandidate> out;
    for (const CampusSpace &space : world.spaces.value_or(QList<CampusSpace>())) {
        std::optional<qint64> lead;
        for (const Bot &bot : world.agents(space.id)) {
            if (bot.function() != LocalFunction::financial || bot.isSuspended())
                continue;
            // A missing notice counts as 3 days, 0 becomes 1 and 45 becomes 30.
            const qint64 notice = std::clamp<qint64>(bot.noticeDays.value_or(3), 1, 30);
            // The longest notice among the space's active financial agents wins: 3 and 7 give 7.
            lead = std::max(lead.value_or(notice), notice);
        }
        if (!lead)
            continue;
        for (const QList<FinanceEntry> walked = FinanceBook::financial(world.data(space.id)).entries; const FinanceEntry &entry : walked) {
            if (entry.archived || entry.state != PaymentState::pending || !entry.due)
                continue;
            const QDate dueDay = localDay(*entry.due, zone);
            const std::optional<Instant> due09 = nineOClock(dueDay, zone);
            if (!due09 || !(*due09 > now))
                continue;
            // Calendar days back, so the warning also falls at 09:00 across
            // a change of summer time.
            const std::optional<Instant> early = nineOClock(dueDay.addDays(-*lead), zone);
            if (!early)
                continue;
            // When the early moment has passed, the reminder falls back to the due day. For a
            // document due on 10 June with 3 days' notice, a run on 5 June picks 7 June at 09:00,
            // and a run on 8 June picks 10 June at 09:00.
            out << ReminderCandidate{ReminderCandidate::Kind::finance, space.id, entry.id, *early > now ? *early : *due09};
        }
    }
    sortByFireDate(out);
    return out;
}

NotificationRequest TaskReminders::request(const ReminderCandidate &c)
{
    const bool task = c.kind == ReminderCandidate::Kind::task;
    const QString kind = task ? QStringLiteral("task") : QStringLiteral("finance");
    NotificationRequest r;
    // The part before the first colon must match an entry of prefixes(), since computed replaces
    // reminders by those prefixes. The rest comes from the record's ids alone, so a record keeps
    // its identifier from run to run.
    r.identifier = kind + QLatin1Char(':') + uuidText(c.space) + QLatin1Char(':') + uuidText(c.record);
    r.title = Product::name();
    r.body = task ? taskBody() : financeBody();
    // The trigger is the minute: no seconds.
    r.fireAt = Instant{std::floor(c.fireAt.seconds / 60.0) * 60.0};
    r.userInfo = {{QStringLiteral("space"), uuidText(c.space)}, {kind, uuidText(c.record)}};
    return r;
}

QList<NotificationRequest> TaskReminders::requests(const World &world, Instant now, const QTimeZone &zone)
{
    QList<NotificationRequest> out;
    const QList<ReminderCandidate> tasks = taskCandidates(world, now, zone);
    for (qsizetype i = 0; i < tasks.size() && i < limit; ++i)
        out << request(tasks[i]);
    // Finance reminders only fill the room the tasks left.
    const QList<ReminderCandidate> finance = financialCandidates(world, now, zone);
    // With 47 tasks the 3 earliest finance candidates go in; with 50 or more tasks, none do.
    for (qsizetype i = 0; i < finance.size() && out.size() < limit; ++i)
        out << request(finance[i]);
    return out;
}

void TaskReminders::submit(const World &world, std::function<void(int)> done)
{
    QList<std::function<void(int)>> callers;
    // An empty callback is left out here because finish calls each one without checking it.
    if (done)
        callers << std::move(done);
    if (!m_working) {
        start(Job{world, callers});
        return;
    }
    // Behind the run working: only the newest world waits, for everyone.
    if (m_next) {
        // Three calls during one run lead to a single further run, over the third world, that
        // answers the callers of all three.
        m_next->world = world;
        m_next->done += callers;
    } else {
        m_next = Job{world, callers};
    }
}

void TaskReminders::start(Job job)
{
    m_working = true;
    m_callers = std::move(job.done);
    // Everything the worker reads is its own copy; the clock is read here.
    const Instant now = m_clock.now();
    runInBackground<QList<NotificationRequest>>(
        this, [world = std::move(job.world), now, zone = m_zone] { return requests(world, now, zone); },
        [this](QList<NotificationRequest> found) { computed(found); });
}

// Takes the worker's result. m_working stays true until finish, so a world submitted while the
// centre is writing waits in m_next and is taken up there.
void TaskReminders::computed(const QList<NotificationRequest> &found)
{
    if (m_next) {
        // A newer world came while this one was worked out: this run is
        // dropped unwritten, and its callers hear the newer run's count.
        Job next = std::move(*m_next);
        // A moved-from optional still holds a value. Without the reset, the next computed would
        // find m_next set and start over with an emptied job.
        m_next.reset();
        // Joined before start, which overwrites m_callers; the older callers come first.
        next.done = m_callers + next.done;
        start(std::move(next));
        return;
    }
    const bool on = switchedOn() && m_centre.permission() == NotificationPermission::authorized;
    const QList<NotificationRequest> wanted = on ? found : QList<NotificationRequest>();
    QPointer<TaskReminders> self(this);
    // The answer may find this object gone, and then nothing is called. An answer of false is
    // reported as 0, whatever number was wanted.
    m_centre.replace(prefixes(), wanted, [self, n = int(wanted.size())](bool kept) {
        if (self)
            self->finish(kept ? n : 0);
    });
}

void TaskReminders::finish(int count)
{
    // Moved to a local list first, so that a callback that submits again, and so refills
    // m_callers, does not change the list being walked.
    const QList<std::function<void(int)>> callers = std::move(m_callers);
    m_callers.clear();
    m_working = false;
    for (const std::function<void(int)> &done : callers)
        done(count);
    Q_EMIT finished(count);
    if (m_next) {
        Job next = std::move(*m_next);
        m_next.reset();
        start(std::move(next));
    }
}
