/*
 * Works out what the command centre's task board, grid, approvals and inbox show, and makes the
 * small changes they offer, all on a World or one space's records. Status changes go through the
 * completion gate on a copy, which is written back afterwards; the archive and handled switches
 * alter the given space directly. CardContext carries the board: one context builds the lines of
 * many cards, hands its id lookups on to the next context and tells which cards must be made
 * again. Places found by id refer to the very list they were made from.
 */
#include "dashboard/work_area.h"

#include "core/identity.h"
#include "core/date_text.h"
#include "core/text.h"
#include "core/typed_date.h"
#include "dashboard/briefing.h"
#include "records/gate.h"
#include "records/reference.h"
#include "records/saving.h"

#include <QSet>
#include <algorithm>

namespace WorkArea {

// ---- Task area ---------------------------------------------------------

QString allFilter() { return QStringLiteral("All"); }
QString youFilter() { return QStringLiteral("Tu"); }
QString receptionFilter() { return QStringLiteral("Reception"); }

QList<std::pair<QString, QString>> assigneeEntries(const World &world)
{
    QList<std::pair<QString, QString>> out{{QStringLiteral("Todos"), allFilter()},
                                           {QStringLiteral("Eu"), youFilter()},
                                           {QStringLiteral("Receção · triagem"), receptionFilter()}};
    // Agents are told apart by id text, so two of the same name remain separate choices.
    for (const Bot &agent : world.bots)
        out.append({agent.name, uuidText(agent.id)});
    return out;
}

bool passesAssignee(const WorkTask &task, const QString &filter)
{
    if (filter == allFilter())
        return true;
    // A task without the flag counts as not asking for reception.
    const bool reception = task.receptionRequested.value_or(false);
    // The rows are alternatives: a task of an agent that also waits for
    // reception is listed under both.
    if (filter == youFilter() && !task.agentID && !reception && task.owner == QStringLiteral("Tu"))
        return true;
    if (filter == receptionFilter() && reception)
        return true;
    // A filter "Tu" or "Reception" that failed above also ends here and matches no id text. A task
    // of agent A that waits for reception passes for "Reception" and for A's id, but not for "Tu".
    return task.agentID && uuidText(*task.agentID) == filter;
}

QString searchText(const World &world, const WorkTask &task)
{
    return task.title + QLatin1Char(' ') + task.detail + QLatin1Char(' ') + Saving::ownerLabel(world, task);
}

QList<WorkTask> tasks(const World &world, const QString &filter, bool archived, const QString &query)
{
    const WorkspaceData data = world.workspace();
    const bool everyone = filter == allFilter();
    // The cheap tests come first; the search text is put together only for tasks that passed them,
    // and only when there is a query.
    const auto passes = [&](const WorkTask &t) {
        if (t.archived != archived || (!everyone && !passesAssignee(t, filter)))
            return false;
        return query.isEmpty() || Dashboard::matches(searchText(world, t), query);
    };
    // Every task passing (no filter, nothing archived) is the stored list
    // itself, shared rather than copied task by task; each task is tested
    // once either way.
    const auto cut = std::find_if_not(data.tasks.cbegin(), data.tasks.cend(), passes);
    // An empty list ends here too, so `cut + 1` below is reached only with a real element at
    // `cut`.
    if (cut == data.tasks.cend())
        return data.tasks;
    QList<WorkTask> out(data.tasks.cbegin(), cut);
    for (auto it = cut + 1; it != data.tasks.cend(); ++it)
        if (passes(*it))
            out.append(*it);
    return out;
}

// ---- Task card ---------------------------------------------------------

int CardLines::lineCount() const
{
    // Title, owner, priority and status are on every card and are not counted: a card with just a
    // parent and a due date gives 2.
    return int(parent.has_value()) + int(blockReason.has_value()) + int(dependencies.has_value()) +
           int(checklist.has_value()) + int(project.has_value()) + int(assignment.has_value()) + int(due.has_value());
}

namespace {
// Whether two lists hold records of the same ids in the same order.
template <class T>
bool sameIds(const QList<T> &a, const QList<T> &b)
{
    // Lists sharing storage are equal without a walk, the usual case when a commit left them
    // alone.
    if (a.isSharedWith(b))
        return true;
    if (a.size() != b.size())
        return false;
    // Order matters as much as the ids: the lookups hold places, and a moved record would make
    // them point at another one.
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a.at(i).id != b.at(i).id)
            return false;
    return true;
}
} // namespace

// The space's records and the agents are held as values, so later commits do not alter them;
// `world` is held by reference and must outlive the context. `before` is read here and not kept.
CardContext::CardContext(const World &world, Instant now, const CardContext *before)
    : m_world(world), m_data(world.workspace()), m_bots(world.bots), m_today(Days::localDate(now))
{
    // A commit seldom adds, removes or moves a task: the index by id of a
    // long list is then the one made before, if one was (it is made only
    // once a card names another task).
    if (before && sameIds(m_data.tasks, before->m_data.tasks))
        m_tasks = before->m_tasks;
    // The lookup holds places, not titles, so it stays right after a project was renamed: lines()
    // reads the title from this context's own records.
    m_projects = before && sameIds(m_data.projects, before->m_data.projects) ? before->m_projects
                                                                              : firstIndexById(m_data.projects);
}

namespace {
// Whether two values are surely the same. Lists count only when they share
// their storage (a list a change has not touched): comparing them element
// by element would cost more than the cards they save, and a list judged
// changed only makes a card again.
template <class T>
bool same(const T &a, const T &b)
{
    return a == b;
}
// Texts a change did not touch share their storage: no need to read them.
bool same(const QString &a, const QString &b)
{
    // The size is compared first, then the storage, and the characters only when both leave the
    // question open.
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}
template <class T>
bool same(const QList<T> &a, const QList<T> &b)
{
    // Two empty lists count as the same even when they share no storage, or untouched empty fields
    // would make cards again.
    return a.isSharedWith(b) || (a.isEmpty() && b.isEmpty());
}
// Two absent values are the same. The text and list overloads must stay declared above this one:
// otherwise the inner call would not find them and a list inside an optional would be compared
// element by element.
template <class T>
bool same(const std::optional<T> &a, const std::optional<T> &b)
{
    return a.has_value() == b.has_value() && (!a || same(*a, *b));
}

// Walks the members that WorkTask::fields lists; a member left out of that list would change
// without its card being made again. After the first difference the `&&` skips the remaining
// comparisons.
bool sameTask(const WorkTask &a, const WorkTask &b)
{
    bool equal = true;
    WorkTask::fields([&](const char *, auto member) { equal = equal && same(a.*member, b.*member); });
    return equal;
}
} // namespace

std::optional<QSet<QUuid>> CardContext::changedSince(const CardContext &before) const
{
    const QList<WorkTask> &now = m_data.tasks, &then = before.m_data.tasks;
    // Any of these may touch every card: the day decides what is overdue, projects and agents
    // supply names. A different count means tasks were added or removed, so the walk by place
    // below would not line up.
    if (m_today != before.m_today || !same(m_data.projects, before.m_data.projects) || !same(m_bots, before.m_bots) ||
        now.size() != then.size())
        return std::nullopt;
    QSet<QUuid> changed;
    // The empty set says that no card changed, unlike nullopt, which says that any may have.
    if (now.isSharedWith(then))
        return changed;
    for (qsizetype i = 0; i < now.size(); ++i) {
        // Lists of equal length are compared place by place, so a moved or exchanged task shows as
        // a different id.
        if (now.at(i).id != then.at(i).id)
            return std::nullopt;
        if (!sameTask(now.at(i), then.at(i)))
            changed.insert(now.at(i).id);
    }
    if (changed.isEmpty())
        return changed;
    // A card names its parent's title and counts its open dependencies.
    QSet<QUuid> affected = changed;
    // The test is against `changed`, not the growing `affected`, because a card shows only its
    // direct relations. If A changed, B depends on A and C is a subtask of B, then A and B are
    // made again; C shows B's title, which is still the same.
    for (const WorkTask &t : now) {
        bool names = t.parentID && changed.contains(*t.parentID);
        if (!names && t.dependencyIDs)
            names = std::any_of(t.dependencyIDs->cbegin(), t.dependencyIDs->cend(),
                                [&](const QUuid &id) { return changed.contains(id); });
        if (names)
            affected.insert(t.id);
    }
    return affected;
}

const QHash<QUuid, qsizetype> &CardContext::taskIndex() const
{
    // A const method can fill this because the member is mutable. Once made it is kept, so the
    // returned reference holds as long as the context does.
    if (!m_tasks)
        m_tasks = firstIndexById(m_data.tasks);
    return *m_tasks;
}

CardLines CardContext::lines(const WorkTask &task) const
{
    CardLines c;
    c.title = task.title;
    // A parent id that is not among the space's tasks leaves the line out.
    if (task.parentID) {
        const auto at = taskIndex().constFind(*task.parentID);
        if (at != taskIndex().cend())
            c.parent = QStringLiteral("Subtarefa de ") + m_data.tasks.at(*at).title;
    }
    if (task.hasBlockReason())
        c.blockReason = *task.blockedReason;
    // With the ids A, A, B and X, where A still holds its dependents, B no longer does and X is
    // unknown, the second A and X are skipped and the count is 1. A count of 0 gives no line.
    if (task.dependencyIDs && !task.dependencyIDs->isEmpty()) {
        // Each listed id counts once, by its task (ids are unique in a space).
        QSet<QUuid> seen;
        int open = 0;
        for (const QUuid &id : *task.dependencyIDs) {
            if (seen.contains(id))
                continue;
            seen.insert(id);
            const auto at = taskIndex().constFind(id);
            if (at == taskIndex().cend())
                continue;
            if (m_data.tasks.at(*at).holdsDependents())
                ++open;
        }
        if (open > 0)
            c.dependencies = QStringLiteral("Aguarda %1 dependências").arg(open);
    }
    // An empty checklist gives no line, so "0/0" is never shown. One done of three gives
    // "Checklist · 1/3".
    if (task.checks && !task.checks->isEmpty()) {
        const auto done = std::count_if(task.checks->cbegin(), task.checks->cend(), [](const WorkCheck &k) { return k.done; });
        c.checklist = QStringLiteral("Checklist · %1/%2").arg(done).arg(task.checks->size());
    }
    if (task.projectID) {
        const auto at = m_projects.constFind(*task.projectID);
        if (at != m_projects.cend())
            c.project = m_data.projects.at(*at).title;
    }
    c.owner = Saving::ownerLabel(m_world, task);
    c.priority = task.priority;
    c.assignment = Saving::assignmentLabel(m_world, task);
    if (task.due) {
        // Today's date is taken once for every card.
        const QDate day = Days::localDate(*task.due);
        auto text = m_days.constFind(day.toJulianDay());
        if (text == m_days.cend())
            text = m_days.insert(day.toJulianDay(), Text::abbreviatedDate(day));
        c.due = *text;
        c.overdue = task.overdue(day, m_today);
    }
    c.status = WorkStatuses::label(task.status);
    c.archived = task.archived;
    return c;
}

void setStatus(World &world, const QUuid &taskID, WorkStatus status)
{
    // The gate works on this copy. If it throws, the assignment below is skipped and the world
    // keeps its records.
    WorkspaceData data = world.workspace();
    Gate::setStatus(data, taskID, status);
    world.work = data;
}

void toggleArchived(WorkspaceData &space, const QUuid &taskID)
{
    // Stops at the first task with the id; an unknown id changes nothing.
    for (WorkTask &t : space.tasks)
        if (t.id == taskID) {
            t.archived = !t.archived;
            return;
        }
}

// ---- Task grid ---------------------------------------------------------

QString dash() { return QStringLiteral("—"); }

// Indexes all projects for a single cell; for many rows, make one GridCells and ask it instead.
QString projectCell(const World &world, const WorkTask &task) { return GridCells(world).project(task); }

// m_index is built from m_projects, so m_projects must stay declared before it: members are
// initialized in the order of declaration.
GridCells::GridCells(const World &world)
    : m_world(world), m_projects(world.workspace().projects), m_index(firstIndexById(m_projects))
{
}

QString GridCells::project(const WorkTask &task) const
{
    // A task without a project and one whose project id is unknown both end at cend(), and so at
    // the dash.
    const auto at = task.projectID ? m_index.constFind(*task.projectID) : m_index.cend();
    return at != m_index.cend() ? m_projects.at(*at).title : dash();
}

QString GridCells::owner(const WorkTask &task) const { return Saving::ownerLabel(m_world, task); }

QString dueCell(const WorkTask &task)
{
    // The instant becomes a local day before it is formatted, so the cell names the same day as
    // the card.
    return task.due ? Text::abbreviatedDate(Days::localDate(*task.due)) : dash();
}

QString dueCellNumeric(const WorkTask &task)
{
    return task.due ? Text::fieldDate(Days::localDate(*task.due)) : dash();
}

// ---- Approvals ---------------------------------------------------------

QList<WorkTask> pendingApprovals(const WorkspaceData &space, const QString &query)
{
    QList<WorkTask> out;
    // The places refer to this same, unchanged list, so the two functions cannot disagree about
    // which tasks are pending.
    for (const qsizetype at : pendingApprovalPlaces(space, query))
        out.append(space.tasks.at(at));
    return out;
}

// The places hold until `space.tasks` gains, loses or moves a task; find them again after such a
// change.
QList<qsizetype> pendingApprovalPlaces(const WorkspaceData &space, const QString &query)
{
    QList<qsizetype> out;
    for (qsizetype i = 0; i < space.tasks.size(); ++i) {
        const WorkTask &t = space.tasks.at(i);
        if (!t.archived && t.status == WorkStatus::review && Dashboard::matches(t.title, query))
            out.append(i);
    }
    return out;
}

bool awaitsAgentReview(const WorkspaceData &space, const QUuid &taskID)
{
    // A space without a list of runs has none waiting. The state of the run decides here, not the
    // status of the task.
    if (!space.runs)
        return false;
    return std::any_of(space.runs->cbegin(), space.runs->cend(),
                       [&](const AgentRun &r) { return r.taskID == taskID && r.state == RunState::review; });
}

QString decisionLine(const QString &title, WorkStatus status)
{
    return QStringLiteral("Tarefa · ") + title + QStringLiteral(": ") +
           (status == WorkStatus::done ? QStringLiteral("conclusão aprovada") : QStringLiteral("alterações pedidas")) +
           QLatin1Char('.');
}

void decide(World &world, const QUuid &taskID, WorkStatus status)
{
    WorkspaceData data = world.workspace();
    const WorkTask *task = firstWithId(data.tasks, std::optional<QUuid>(taskID));
    if (!task) {
        // The records go back as they were read, and the log gets no line.
        world.work = data;
        return;
    }
    // Copied before the gate runs: `task` points into `data`, which the gate may change.
    const QString title = task->title;
    Gate::setStatus(data, taskID, status); // throws on a refusal: nothing below happens
    world.decisions.append(decisionLine(title, status));
    world.work = data;
}

QList<QString> recentDecisions(const World &world)
{
    QList<QString> out;
    // Walks back from the newest line and stops at the limit: of 12 lines, places 11 down to 2 are
    // returned.
    for (qsizetype i = world.decisions.size() - 1; i >= 0 && out.size() < shownDecisions; --i)
        out.append(world.decisions.at(i));
    return out;
}

// ---- Inbox -------------------------------------------------------------

QList<WorkInbox> requests(const WorkspaceData &space, const QString &query)
{
    QList<WorkInbox> out;
    for (const WorkInbox &r : space.inbox)
        if (Dashboard::matches(r.title + QLatin1Char(' ') + r.detail, query))
            out.append(r);
    // The strict `>` puts later requests first and treats equal times as equivalent, which is what
    // lets the stable sort keep their stored order; `>=` would not be a valid ordering.
    std::stable_sort(out.begin(), out.end(), [](const WorkInbox &a, const WorkInbox &b) { return a.created > b.created; });
    return out;
}

QString stateLabel(const WorkInbox &request)
{
    return request.processed ? QStringLiteral("Tratado") : QStringLiteral("Por tratar");
}

QString captionLine(const WorkInbox &request)
{
    // The instant is turned into a date and time for display here; the sort above compares the
    // instants themselves.
    return request.source + QStringLiteral(" · ") + Text::abbreviatedDateTime(request.created.toDateTime());
}

void toggleProcessed(WorkspaceData &space, const QUuid &requestID)
{
    // As with the archive switch, the first match is flipped and an unknown id does nothing; a
    // second call with the same id undoes the first.
    for (WorkInbox &r : space.inbox)
        if (r.id == requestID) {
            r.processed = !r.processed;
            return;
        }
}

} // namespace WorkArea
