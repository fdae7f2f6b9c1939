#include "calendar/services/reminders.h"

#include "agents/bot.h"
#include "finance/book.h"
#include "core/product.h"

#include <QSettings>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {
QString taskBody() { return QStringLiteral("Tens uma tarefa com prazo hoje. Abre o Centro de comandos para consultar os detalhes."); }
QString financeBody() { return QStringLiteral("Tens um documento financeiro a vencer. Consulta o Centro de comandos."); }

QDate localDay(Instant at, const QTimeZone &zone) { return at.toUtc().toTimeZone(zone).date(); }

void sortByFireDate(QList<ReminderCandidate> &list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const ReminderCandidate &a, const ReminderCandidate &b) { return a.fireAt < b.fireAt; });
}
} // namespace

TaskReminders::TaskReminders(NotificationCentre &centre, const Clock &clock, QTimeZone zone, QObject *parent)
    : QObject(parent), m_centre(centre), m_clock(clock), m_zone(std::move(zone))
{
}

QString TaskReminders::preference() { return Store::reminderPreferenceKey(); }
bool TaskReminders::switchedOn() { return QSettings().value(preference(), false).toBool(); }
QStringList TaskReminders::prefixes() { return {QStringLiteral("task:"), QStringLiteral("finance:")}; }

std::optional<Instant> TaskReminders::nineOClock(QDate day, const QTimeZone &zone)
{
    const QDateTime at(day, QTime(9, 0), zone);
    if (!day.isValid() || !at.isValid())
        return std::nullopt;
    return Instant::fromDateTime(at);
}

QList<ReminderCandidate> TaskReminders::taskCandidates(const World &world, const Clock &clock, const QTimeZone &zone)
{
    QList<ReminderCandidate> out;
    for (const CampusSpace &space : world.spaces.value_or(QList<CampusSpace>())) {
        for (const WorkTask &task : world.data(space.id).tasks) {
            if (task.archived || task.status == WorkStatus::done || !task.due)
                continue;
            const std::optional<Instant> fire = nineOClock(localDay(*task.due, zone), zone);
            if (!fire || !(*fire > clock.now()))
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
            const qint64 notice = std::clamp<qint64>(bot.noticeDays.value_or(3), 1, 30);
            lead = std::max(lead.value_or(notice), notice);
        }
        if (!lead)
            continue;
        for (const FinanceEntry &entry : FinanceBook::financial(world.data(space.id)).entries) {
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
    r.identifier = kind + QLatin1Char(':') + uuidText(c.space) + QLatin1Char(':') + uuidText(c.record);
    r.title = Product::name();
    r.body = task ? taskBody() : financeBody();
    // The trigger is the minute: no seconds.
    r.fireAt = Instant{std::floor(c.fireAt.seconds / 60.0) * 60.0};
    r.userInfo = {{QStringLiteral("space"), uuidText(c.space)}, {kind, uuidText(c.record)}};
    return r;
}

int TaskReminders::execute(const World &world)
{
    QStringList ours;
    for (const NotificationRequest &r : m_centre.pending())
        if (NotificationCentre::hasPrefix(r.identifier, prefixes()))
            ours << r.identifier;
    m_centre.remove(ours);
    if (!switchedOn() || m_centre.permission() != NotificationPermission::authorized)
        return 0;

    int count = 0;
    const QList<ReminderCandidate> tasks = taskCandidates(world, m_clock, m_zone);
    for (qsizetype i = 0; i < tasks.size() && i < limit; ++i)
        count += m_centre.add(request(tasks[i])) ? 1 : 0;
    // Finance reminders only fill the room the tasks left.
    const QList<ReminderCandidate> finance = financialCandidates(world, m_clock.now(), m_zone);
    const int room = std::max(0, limit - count);
    for (qsizetype i = 0; i < finance.size() && i < room; ++i)
        count += m_centre.add(request(finance[i])) ? 1 : 0;
    return count;
}

void TaskReminders::submit(const World &world, std::function<void(int)> done)
{
    m_queue.append(Job{world, std::move(done)});
    if (!m_draining) {
        m_draining = true;
        QTimer::singleShot(0, this, &TaskReminders::drain);
    }
}

void TaskReminders::drain()
{
    if (m_queue.isEmpty()) {
        m_draining = false;
        return;
    }
    // One run per turn of the event loop, so the interface stays live
    // between runs; a run itself only touches the centre.
    Job job = m_queue.takeFirst();
    const int count = execute(job.world);
    if (job.done)
        job.done(count);
    Q_EMIT finished(count);
    QTimer::singleShot(0, this, &TaskReminders::drain);
}
