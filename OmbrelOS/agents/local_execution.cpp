// The agents' local functions: plain counts and lists over one space's
// records, left behind as a dated text report. No network, no AI.
#include "calendar/recurrence.h"
#include "core/date_text.h"
#include "records/monthly.h"
#include "records/clients.h"
#include "finance/book.h"
#include "records/briefing.h"
#include "finance/money.h"
#include "core/text.h"
#include "agents/local_execution.h"

#include <QSet>
#include <algorithm>

namespace {
// Counted over the whole space, not for each agent.
constexpr qsizetype kMaxReports = 100;
constexpr qsizetype kBriefingTasks = 8;
const QString kBullet = QStringLiteral("• ");
const QString kDot = QStringLiteral(" · ");

// Keeps the records' order, which decides the tasks the briefing names.
QList<WorkTask> openTasks(const QList<WorkTask> &tasks)
{
    QList<WorkTask> open;
    for (const WorkTask &t : tasks)
        if (t.isOpen())
            open.append(t);
    return open;
}

// Days the watches look ahead: the agent's notice, 3 by default, 1…30.
qint64 noticeDays(const Bot &agent) { return std::clamp<qint64>(agent.noticeDays.value_or(3), 1, 30); }

// A due date is inside the notice window when it is earlier than this:
// overdue, today and each of the next `days` days, in calendar days.
Instant noticeLimit(Instant at, qint64 days) { return Days::startOfDay(Days::localDate(at).addDays(days + 1)); }

// An order still being handled. A shop import marks a fulfilled order
// "Processada"; it is finished just as a delivered one.
bool orderInProgress(const LocalOrder &order)
{
    return order.status != QStringLiteral("Entregue") && order.status != QStringLiteral("Cancelada")
        && order.status != QStringLiteral("Processada");
}


// The stable sort leaves items with the same due date in the order they had. `due` must be
// callable on every item, so callers filter out undated ones first.
template <class T, class Due>
QList<T> sortedByDue(QList<T> list, Due due)
{
    std::stable_sort(list.begin(), list.end(), [&](const T &a, const T &b) { return due(a) < due(b); });
    return list;
}

// Takes the open tasks ready filtered, and derives everything else from the records and `at`,
// changing nothing.
QString briefing(const WorkspaceData &space, const QList<WorkTask> &open, Instant at)
{
    const qsizetype requests = std::count_if(space.inbox.cbegin(), space.inbox.cend(), [](const WorkInbox &i) { return !i.processed; });

    const QDate today = Days::localDate(at);
    const Instant dayStart = Days::startOfDay(today);
    // The day ends at the start of the next calendar day rather than 24 hours later, so a day with
    // a clock change is still covered exactly.
    const Instant dayEnd = Days::startOfDay(today.addDays(1));
    qsizetype appointments = 0;
    // Adds occurrences, not events: a recurring event counts as often as it falls within today,
    // and not at all if it skips the day.
    for (const WorkEvent &e : space.events)
        appointments += CalendarLogic::occurrences(e, dayStart, dayEnd).size();

    qsizetype orders = 0;
    if (space.orders)
        orders = std::count_if(space.orders->cbegin(), space.orders->cend(), orderInProgress);

    QStringList lines;
    // first() must not be asked for more items than the list holds, hence the minimum: 3 open
    // tasks give 3 lines, 20 give 8.
    for (const WorkTask &t : open.first(std::min(open.size(), kBriefingTasks)))
        lines << kBullet + t.title;

    return Briefing::taskSummary(space, at) + QLatin1Char('\n') + QString::number(requests)
        + QStringLiteral(" pedidos por tratar · ") + QString::number(appointments)
        + QStringLiteral(" compromissos locais hoje.\n") + QStringLiteral("\n") + QString::number(orders)
        + QStringLiteral(" encomendas locais em curso.\n") + lines.join(QLatin1Char('\n'));
}

// Reports two independent lists, so a task that is both urgent and blocked appears in each. The
// urgent one is limited by the notice window; the blocked one takes open tasks whatever their due
// date.
QString deadlines(const WorkspaceData &space, const QList<WorkTask> &open, const Bot &agent, Instant at)
{
    const qint64 days = noticeDays(agent);
    // With the default 3 days and `at` on the 10th, the limit is the start of the 14th: a task due
    // late on the 13th is listed, one due at midnight opening the 14th is not.
    const Instant limit = noticeLimit(at, days);

    QList<WorkTask> dated;
    for (const WorkTask &t : open)
        if (t.due && *t.due < limit)
            dated.append(t);
    const QList<WorkTask> urgent = sortedByDue(dated, [](const WorkTask &t) { return *t.due; });

    // The completion gate's blocks; ids that name no task are ignored. One
    // pass, however many tasks.
    QSet<QUuid> unfinished;
    // Walks all tasks, not just the open ones, because holdsDependents() alone decides whether a
    // task still holds others back.
    for (const WorkTask &t : space.tasks)
        if (t.holdsDependents())
            unfinished.insert(t.id);
    // A recorded reason is enough to block; otherwise one unfinished dependency is. Relies on
    // `unfinished` being complete before the first call.
    const auto held = [&](const WorkTask &t) {
        if (t.hasBlockReason())
            return true;
        if (t.dependencyIDs)
            for (const QUuid &id : *t.dependencyIDs)
                if (unfinished.contains(id))
                    return true;
        return false;
    };

    QStringList urgentLines;
    for (const WorkTask &t : urgent)
        urgentLines << kBullet + t.title + kDot + Text::abbreviatedDate(*t.due);
    QStringList blockedLines;
    for (const WorkTask &t : open)
        if (held(t))
            blockedLines << kBullet + t.title;

    return QString::number(urgent.size()) + QStringLiteral(" tarefas em atraso ou com prazo nos próximos ")
        + QString::number(days) + QStringLiteral(" dias.\n") + urgentLines.join(QLatin1Char('\n')) + QStringLiteral("\n")
        + QString::number(blockedLines.size()) + QStringLiteral(" tarefas bloqueadas.\n") + blockedLines.join(QLatin1Char('\n'));
}

// Splits unarchived entries by payment state: unknown ones are only counted, whatever their date,
// while pending ones are listed when due before the limit. Pending entries without a due date are
// left out.
QString financeWatch(const WorkspaceData &space, const Bot &agent, Instant at)
{
    const qint64 days = noticeDays(agent);
    const Instant limit = noticeLimit(at, days);

    QList<FinanceEntry> due;
    qsizetype unconfirmed = 0;
    // The named const list lives for the whole loop and is walked without detaching.
    for (const QList<FinanceEntry> walked = FinanceBook::financial(space).entries; const FinanceEntry &e : walked) {
        if (e.archived)
            continue;
        if (e.state == PaymentState::unknown)
            ++unconfirmed;
        else if (e.state == PaymentState::pending && e.due && *e.due < limit)
            due.append(e);
    }
    QStringList lines;
    // Dereferencing `due` is valid here because the loop above admitted only entries that have
    // one.
    for (const FinanceEntry &e : sortedByDue(due, [](const FinanceEntry &e) { return *e.due; }))
        lines << kBullet + (e.kind == FinanceKind::expense ? QStringLiteral("A pagar") : QStringLiteral("A receber")) + kDot
                + e.title + kDot + Money::format(e.cents);

    return QString::number(due.size()) + QStringLiteral(" documentos vencidos ou a vencer nos próximos ")
        + QString::number(days) + QStringLiteral(" dias.\n") + lines.join(QLatin1Char('\n')) + QStringLiteral("\n")
        + QString::number(unconfirmed)
        + QStringLiteral(" documentos por confirmar. Não inclui saldo bancário ou apuramento contabilístico.");
}

// Generates this month's planning of every routine that is the agent's
// (enabled, and of this agent or of none) and has an active client.
QString monthlyPlanning(WorkspaceData &space, const Bot &agent, Instant at)
{
    // An absent optional does not compare equal to false, so only a stored false stops here. The
    // text returned still becomes the day's report, so the agent is not due again until the next
    // day unless forced.
    if (agent.allowLocalCreation == false)
        return QStringLiteral("Criação de planeamentos desativada. Ativa a opção no perfil para gerar projetos e tarefas "
                              "a partir dos modelos configurados.");

    QSet<QUuid> activeClients;
    for (const QList<WorkClient> walked = Clients::customerList(space); const WorkClient &c : walked)
        if (!c.archived)
            activeClients.insert(c.id);

    // New plans are counted as growth of the project list, so a routine whose generation adds
    // nothing does not inflate the figure.
    const qsizetype before = space.projects.size();
    qsizetype assigned = 0;
    // A separate copy, because generateMonthly works on the same `space` while the loop is
    // running.
    const QList<MonthlyRoutine> routines = space.routines.value_or(QList<MonthlyRoutine>());
    for (const MonthlyRoutine &r : routines) {
        if (!r.enabled || (r.agentID && *r.agentID != agent.id))
            continue;
        // Counted before the client check: with three matching routines, one of them for an
        // archived client, the report says 3 assigned though only two reach generateMonthly.
        ++assigned;
        if (activeClients.contains(r.clientID))
            Monthly::generateMonthly(space, r, at);
    }
    return QString::number(space.projects.size() - before) + QStringLiteral(" novos planeamentos criados. ")
        + QString::number(assigned)
        + QStringLiteral(" rotinas atribuídas ou gerais. Os planeamentos existentes são preservados. "
                         "Configura as rotinas na área Clientes.");
}
} // namespace

// Only reads, so it can be asked at any time; executeLocal asks it again before doing unforced
// work.
bool LocalWork::localDue(const WorkspaceData &space, const Bot &agent, Instant at)
{
    const LocalFunction function = agent.function();
    if (agent.isSuspended() || function == LocalFunction::none)
        return false;
    if (!space.localReports)
        return true;
    // The function is part of the match: an agent that reported a briefing this morning and was
    // then switched to deadlines is due again today. An empty list also counts as due.
    return std::none_of(space.localReports->cbegin(), space.localReports->cend(), [&](const LocalReport &r) {
        return r.agentID == agent.id && r.function == function && Days::sameDay(r.date, at);
    });
}

// Runs the agent's function and files its text in `space`. Suspension and a missing function stop
// even a forced run. Only monthlyPlanning changes other records; the remaining functions read
// them, and the report list is stored back at the end.
void LocalWork::executeLocal(WorkspaceData &space, const Bot &agent, Instant at, bool force)
{
    const LocalFunction function = agent.function();
    // Forcing skips only the wait for the next day.
    if (agent.isSuspended() || function == LocalFunction::none || (!force && !LocalWork::localDue(space, agent, at)))
        return;

    QList<LocalReport> reports = space.localReports.value_or(QList<LocalReport>());
    // Unlike localDue, this ignores the function, so after a switch of function the later report
    // takes the place of the earlier one.
    const auto sameAgentToday = [&](const LocalReport &r) { return r.agentID == agent.id && Days::sameDay(r.date, at); };

    QString text;
    switch (function) {
    // Already turned away above; listed so that the switch names each function.
    case LocalFunction::none: return;
    case LocalFunction::briefing: text = briefing(space, openTasks(space.tasks), at); break;
    case LocalFunction::deadlines: text = deadlines(space, openTasks(space.tasks), agent, at); break;
    case LocalFunction::monthlyPlanning: text = monthlyPlanning(space, agent, at); break;
    case LocalFunction::financial: text = financeWatch(space, agent, at); break;
    }

    // One report per agent and day: the new one replaces that day's, whatever
    // its function, and only the newest reports are kept.
    reports.removeIf(sameAgentToday);
    // Prepending puts the latest report first, so the resize below cuts from the old end: 100 kept
    // reports plus a new one make 101, and the last is dropped.
    reports.prepend(LocalReport(agent.id, function, at, text));
    if (reports.size() > kMaxReports)
        reports.resize(kMaxReports);
    space.localReports = std::move(reports);
}
