/*
 * Works out the figures, order and wording of the daily briefing from a world and a given moment,
 * keeping no state between calls. The usual path starts at shownSources(), which narrows the
 * world's briefing sources by the filter; the list it returns is what taskCounts(), priorities()
 * and perSpace() take, and sentence() turns the counts into text. capacity(), todayReports() and
 * dueDocuments() read the world directly, so that filter does not reach them. The two setters
 * change only the workspace record handed to them; storing it is up to the caller.
 */
#include "dashboard/briefing.h"

#include "core/date_text.h"
#include "core/identity.h"
#include "core/text.h"
#include "finance/book.h"

#include <QHash>
#include <algorithm>
#include <utility>
#include <vector>

namespace Dashboard {

bool hasSearch(SectionId section)
{
    return section == SectionId::tasks || section == SectionId::projects || section == SectionId::inbox ||
           section == SectionId::approvals;
}

bool refreshesCalendar(SectionId section)
{
    return section == SectionId::today || section == SectionId::projects || section == SectionId::clients;
}

bool matches(const QString &text, const QString &query)
{
    // The empty query is settled here, before the folded search runs at all.
    return query.isEmpty() || Text::containsFolded(text, query);
}

std::optional<QString> newLabel(SectionId section)
{
    switch (section) {
    case SectionId::tasks: return QStringLiteral("Nova tarefa");
    case SectionId::projects: return QStringLiteral("Novo projeto");
    case SectionId::agenda: return QStringLiteral("Novo compromisso");
    case SectionId::inbox: return QStringLiteral("Registar pedido");
    default: return std::nullopt;
    }
}

// The cases must stay the same as those of newLabel(): a section added to one switch only would
// have a button without a record, or a record without a button, and the default branch would hide
// the omission.
std::optional<WorkspaceRecord> newRecord(SectionId section, Instant now)
{
    // The records' own defaults, with an empty title; an appointment
    // starts at the moment the button was pressed, not rounded.
    switch (section) {
    case SectionId::tasks: return WorkspaceRecord(WorkTask(QString()));
    case SectionId::projects: return WorkspaceRecord(WorkProject(QString()));
    case SectionId::agenda: return WorkspaceRecord(WorkEvent(QString(), now));
    case SectionId::inbox: return WorkspaceRecord(WorkInbox(QString(), now));
    default: return std::nullopt;
    }
}

int unprocessedRequests(const WorkspaceData &space)
{
    return int(std::count_if(space.inbox.cbegin(), space.inbox.cend(), [](const WorkInbox &r) { return !r.processed; }));
}

QList<QString> calendarIDs(const World &world)
{
    // Order of first appearance is kept: sources asking for [x, y] and [y, z] give [x, y, z]. A
    // source with no list at all adds nothing.
    QList<QString> ids;
    for (const BriefingSource &s : world.briefingSources())
        for (const QString &id : s.data.calendarIDs.value_or(QList<QString>()))
            if (!ids.contains(id))
                ids.append(id);
    return ids;
}

// ---- Settings ----------------------------------------------------------

QList<QString> widgetNames()
{
    // These texts are also the keys compared with hiddenWidgets, so changing one here would make
    // cards hidden under the old name appear again.
    return {QStringLiteral("Indicadores"), QStringLiteral("Prioridades"), QStringLiteral("Agenda"),
            QStringLiteral("Capacidade")};
}

bool visible(const WorkspaceData &space, const QString &widget)
{
    // No list at all means that nothing was ever hidden, so every card shows.
    return !space.hiddenWidgets || !space.hiddenWidgets->contains(widget);
}

void setVisible(WorkspaceData &space, const QString &widget, bool shown)
{
    // Removing before appending keeps the name at most once, however often the same card is
    // hidden.
    QList<QString> list = space.hiddenWidgets.value_or(QList<QString>());
    list.removeAll(widget);
    if (!shown)
        list.append(widget);
    // Written back even when empty, so an absent list becomes a present, empty one.
    space.hiddenWidgets = list;
}

void setIncluded(WorkspaceData &space, const QUuid &spaceID, bool included)
{
    // Including a space that is already listed moves it to the end: [A, B] with A included again
    // becomes [B, A].
    space.briefingSpaces.removeAll(spaceID);
    if (included)
        space.briefingSpaces.append(spaceID);
}

QList<const CampusSpace *> includableSpaces(const World &world)
{
    // The pointers lead into the world's own list of spaces, so they hold only while that world
    // lives and its list is not changed.
    QList<const CampusSpace *> out;
    if (!world.spaces)
        return out;
    for (const CampusSpace &s : *world.spaces)
        if (!world.isActive(s.id))
            out.append(&s);
    return out;
}

// ---- Briefing ----------------------------------------------------------

QString filterValue(const QUuid &spaceID) { return uuidText(spaceID); }

QList<BriefingSource> shownSources(const World &world, const QString &filter)
{
    // The filter is compared as exact text with filterValue(). One that names a space no longer
    // among the sources gives an empty list, not all of them.
    QList<BriefingSource> out;
    for (const BriefingSource &s : world.briefingSources())
        if (filter.isEmpty() || filter == filterValue(s.id))
            out.append(s);
    return out;
}

QString greeting(const World &world, Instant now)
{
    // The bounds are whole hours: 11:59 is still "Bom dia", 12:00 starts "Boa tarde" and 19:00
    // "Boa noite". From midnight on it is "Bom dia" again.
    const int hour = now.toDateTime().time().hour();
    const QString salutation = hour < 12   ? QStringLiteral("Bom dia")
                               : hour < 19 ? QStringLiteral("Boa tarde")
                                           : QStringLiteral("Boa noite");
    // A missing name and an empty one read the same: the greeting alone, without the comma.
    const QString name = world.userName.value_or(QString());
    if (name.isEmpty())
        return salutation + QLatin1Char('.');
    return salutation + QStringLiteral(", ") + name + QLatin1Char('.');
}

QString longDate(Instant now) { return Text::completeDate(now); }

// The figures overlap and do not add up to `included`: one task in review and due today raises
// included, review and dueToday together. A done task still counts as included, but not as due
// today.
TaskCounts taskCounts(const QList<BriefingSource> &sources, Instant now)
{
    TaskCounts c;
    const QDate today = Days::localDate(now);
    for (const BriefingSource &s : sources)
        for (const WorkTask &t : s.data.tasks) {
            if (t.archived)
                continue;
            ++c.included;
            if (t.status == WorkStatus::review)
                ++c.review;
            if (!t.due)
                continue;
            // Each task's day once, against today's found once.
            const QDate day = Days::localDate(*t.due);
            if (t.overdue(day, today))
                ++c.overdue;
            if (t.status != WorkStatus::done && day == today)
                ++c.dueToday;
        }
    return c;
}

QString sentence(const TaskCounts &c)
{
    // Finished tasks count as included, so this invitation shows only when the sources hold no
    // unarchived task; with nothing but done tasks the sentence below appears.
    if (c.included == 0)
        return QStringLiteral("Começa por registar tarefas e compromissos. O resumo será construído a partir desses dados.");
    return QStringLiteral("Tens %1 tarefas com prazo hoje, %2 em atraso e %3 para aprovação nos espaços incluídos.")
        .arg(c.dueToday)
        .arg(c.overdue)
        .arg(c.review);
}

// Every open task gets a small key of pointers and sort values, and tasks are copied only at the
// end. Without a limit all keys are sorted; with one, a heap holds the best `most` seen so far.
QList<Proposal> priorities(const QList<BriefingSource> &sources, Instant now, std::optional<qsizetype> most)
{
    const auto rank = [](WorkPriority p) {
        switch (p) {
        case WorkPriority::urgent: return 2;
        case WorkPriority::high: return 1;
        case WorkPriority::normal: return 0;
        }
        // Reached only by a value outside the enumerators, which ranks as normal.
        return 0;
    };
    // Each task's place is worked out once, not at every comparison: the
    // sort compares each task many times over.
    struct Key {
        // The pointers lead into `sources`, which must not change while the keys are in use.
        bool late;
        int rank;
        std::optional<Instant> due;
        const BriefingSource *source;
        const WorkTask *task;
        qsizetype place; // in source order, then stored order
    };
    // Sources and stored order last: one order for every task, so that the
    // first few are found without ordering all the others.
    const auto before = [](const Key &a, const Key &b) {
        // Lateness outweighs priority: an overdue normal task comes before an urgent one that is
        // not late.
        if (a.late != b.late)
            return a.late;
        if (a.rank != b.rank)
            return a.rank > b.rank;
        // When the dates differ and `a` has none, this is false, so dated tasks come before
        // undated ones.
        if (a.due != b.due)
            return a.due && (!b.due || *a.due < *b.due);
        // No two keys share a place, so no two tasks compare as equal and the result does not
        // depend on the sort being stable.
        return a.place < b.place;
    };
    // With a limit, only the best so far are kept (a heap whose front is
    // the last of them), not a key for every open task.
    std::vector<Key> keys;
    // A negative value stands for no limit, whether `most` was left out or given as negative.
    const qsizetype limit = most.value_or(-1);
    if (limit >= 0)
        keys.reserve(size_t(limit) + 1);
    const QDate today = Days::localDate(now);
    qsizetype place = 0;
    for (const BriefingSource &s : sources)
        for (const WorkTask &t : s.data.tasks) {
            if (!t.isOpen())
                continue;
            // A task without a due date is never late. The place advances for each open task, kept
            // or not, so ties still follow the order of the sources.
            const Key key{t.due && t.overdue(Days::localDate(*t.due), today), rank(t.priority), t.due, &s, &t, place++};
            if (limit < 0) {
                keys.push_back(key);
                continue;
            }
            // With a limit of 2 and undated tasks normal, high, urgent: the first two fill the
            // heap with normal at the front; urgent comes before it and takes its slot, leaving
            // high and urgent, which sort_heap then turns into urgent, high.
            if (qsizetype(keys.size()) < limit) {
                keys.push_back(key);
                std::push_heap(keys.begin(), keys.end(), before);
            } else if (limit > 0 && before(key, keys.front())) {
                // pop_heap moves the least pressing key to the back, where it is overwritten. The
                // `limit > 0` test above keeps front() from being read on an empty vector when the
                // limit is 0.
                std::pop_heap(keys.begin(), keys.end(), before);
                keys.back() = key;
                std::push_heap(keys.begin(), keys.end(), before);
            }
        }
    // sort_heap needs the heap built with this same comparison, and leaves the most pressing
    // first.
    if (limit >= 0)
        std::sort_heap(keys.begin(), keys.end(), before);
    const qsizetype count = qsizetype(keys.size());
    if (limit < 0)
        std::sort(keys.begin(), keys.end(), before);
    // Only those asked for are copied out.
    QList<Proposal> out;
    out.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        out.append({keys[i].source->id, keys[i].source->name, *keys[i].task});
    return out;
}

QString SpaceSummary::counts() const
{
    return QStringLiteral("%1 pendentes · %2 pedidos").arg(pending).arg(requests);
}

QList<SpaceSummary> perSpace(const QList<BriefingSource> &sources)
{
    QList<SpaceSummary> out;
    for (const BriefingSource &s : sources) {
        // A source without tasks or requests still gets its row, with zeros.
        SpaceSummary row{s.id, s.name};
        for (const WorkTask &t : s.data.tasks)
            if (t.isOpen())
                ++row.pending;
        row.requests = unprocessedRequests(s.data);
        out.append(row);
    }
    return out;
}

QString AgentLoad::counts() const
{
    return QStringLiteral("%1 pendentes · %2 em atraso").arg(open).arg(overdue);
}

QList<AgentLoad> capacity(const World &world, Instant now)
{
    const WorkspaceData data = world.workspace();
    // One pass over the tasks for every agent, by id.
    QHash<QUuid, std::pair<int, int>> loads; // open, overdue
    // Every agent starts with an entry at zero, so the lookup below can tell the space's agents
    // from ids that belong to none of them.
    for (const Bot &bot : world.bots)
        loads.insert(bot.id, {0, 0});
    const QDate today = Days::localDate(now);
    for (const WorkTask &t : data.tasks) {
        if (!t.agentID || !t.isOpen())
            continue;
        const auto load = loads.find(*t.agentID);
        // A task assigned to an agent not in the list counts in no row.
        if (load == loads.end())
            continue;
        ++load->first;
        // Tested only for open tasks, so `overdue` is a part of `open` and never exceeds it.
        if (t.due && t.overdue(Days::localDate(*t.due), today))
            ++load->second;
    }
    QList<AgentLoad> out;
    for (const Bot &bot : world.bots) {
        const std::pair<int, int> load = loads.value(bot.id);
        out.append(AgentLoad{bot.id, bot.name, load.first, load.second});
    }
    return out;
}

// ---- Operational summary -----------------------------------------------

QString DueDocument::direction() const
{
    // Any kind other than an expense reads as money to receive.
    return entry.kind == FinanceKind::expense ? QStringLiteral("A pagar") : QStringLiteral("A receber");
}

QList<DueDocument> dueDocuments(const World &world, Instant now)
{
    // Four calendar days ahead at the same wall-clock time: across a change
    // of summer time that is 95 or 97 hours, not 96.
    const Instant limit = Days::addDays(now, 4);
    QList<DueDocument> out;
    // The limit is exclusive and there is no lower one: asked on Monday at 10:00, an entry due on
    // Friday at 09:59 is listed, one due at 10:00 is not, and one weeks late is. The entries are
    // held in a const list, so looping over them does not detach shared data.
    for (const BriefingSource &s : world.briefingSources())
        for (const QList<FinanceEntry> walked = FinanceBook::financial(s.data).entries; const FinanceEntry &e : walked)
            if (!e.archived && e.state == PaymentState::pending && e.due && *e.due < limit)
                out.append({e, s.name});
    return out;
}

QList<LocalReport> todayReports(const World &world, Instant now)
{
    // Reports keep the order in which they are stored; nothing is sorted here.
    QList<LocalReport> out;
    const QList<LocalReport> reports = world.workspace().localReports.value_or(QList<LocalReport>());
    for (const LocalReport &r : reports)
        if (Days::sameDay(r.date, now))
            out.append(r);
    return out;
}

QString reportAuthor(const World &world, const LocalReport &report)
{
    // A report whose agent is no longer among the world's agents falls through to "Equipa".
    for (const Bot &bot : world.bots)
        if (bot.id == report.agentID)
            return bot.name;
    return QStringLiteral("Equipa");
}

QString reportsTitle(int count)
{
    return QStringLiteral("Trabalho da equipa · %1 resultados locais hoje").arg(count);
}

} // namespace Dashboard
