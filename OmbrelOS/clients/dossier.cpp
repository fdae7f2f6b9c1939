/*
 * Selects one client's records from a space and gathers them into a Dossier. The client's
 * unarchived projects come first, because tasks are reached only through them, while agenda items
 * and finance entries may name either the client or one of those projects. build() runs the
 * selections and derives the progress counts and the year's summary; nothing is kept between
 * calls.
 */
#include "clients/dossier.h"

#include "calendar/agenda.h"
#include "finance/book.h"

#include <QSet>

namespace ClientDossier {

namespace {
QList<WorkProject> clientProjects(const WorkspaceData &space, const QUuid &clientID)
{
    QList<WorkProject> out;
    for (const WorkProject &p : space.projects)
        if (!p.archived && p.clientID && *p.clientID == clientID)
            out.append(p);
    return out;
}

QSet<QUuid> idsOf(const QList<WorkProject> &projects)
{
    QSet<QUuid> ids;
    for (const WorkProject &p : projects)
        ids.insert(p.id);
    return ids;
}

// An unset id matches nothing, so a record without a project is never taken for one of the
// client's.
bool names(const std::optional<QUuid> &id, const QSet<QUuid> &ids) { return id && ids.contains(*id); }
} // namespace

// For example, at 15:00 on 1 March the window runs from 00:00 that day to 15:00 on 31 March.
std::pair<Instant, Instant> agendaWindow(Instant now)
{
    // The end counts from the moment itself, the start from midnight.
    return {Days::startOfDay(now), Days::addDays(now, 30)};
}

QList<CalendarItem> upcoming(const WorkspaceData &space, const QList<CalendarEvent> &fetched, const QUuid &clientID,
                             Instant now)
{
    const QSet<QUuid> projects = idsOf(clientProjects(space, clientID));
    const auto [from, to] = agendaWindow(now);
    QList<CalendarItem> out;
    // One condition covers both links, so an item naming the client and one of its projects is
    // added once.
    for (const CalendarItem &item : CalendarLogic::agenda(space, fetched, from, to))
        if ((item.clientID && *item.clientID == clientID) || names(item.projectID, projects))
            out.append(item);
    return out;
}

QList<FinanceEntry> entries(const WorkspaceData &space, const QUuid &clientID)
{
    const QSet<QUuid> projects = idsOf(clientProjects(space, clientID));
    QList<FinanceEntry> out;
    // The list gets a variable of its own in the loop header, so it lives as long as the
    // references `e` into it.
    for (const QList<FinanceEntry> walked = FinanceBook::financial(space).entries; const FinanceEntry &e : walked)
        if ((e.clientID && *e.clientID == clientID) || names(e.projectID, projects))
            out.append(e);
    return out;
}

Dossier build(const WorkspaceData &space, const QList<CalendarEvent> &fetched, const WorkClient &client, Instant now)
{
    Dossier d;
    QStringList reach;
    if (!client.contact.isEmpty())
        reach << client.contact;
    if (!client.email.isEmpty())
        reach << client.email;
    d.contactLine = reach.join(QStringLiteral(" · "));
    d.figures = QStringLiteral("Objetivos: ") + client.goals + QStringLiteral("\nTom de voz: ") + client.voice +
                QStringLiteral("\nPublicações por semana: ") +
                (client.frequency ? QString::number(*client.frequency) : QStringLiteral("por definir"));

    const QList<WorkProject> projects = clientProjects(space, client.id);
    const QSet<QUuid> ids = idsOf(projects);
    // Filled in the same pass that collects the tasks. A project with three unarchived tasks, one
    // of them done, ends at {1, 3}.
    QHash<QUuid, std::pair<int, int>> counts; // done, total
    for (const WorkTask &t : space.tasks) {
        if (t.archived || !names(t.projectID, ids))
            continue;
        // The dereference needs names() to have been true above, which means that projectID is
        // set.
        auto &c = counts[*t.projectID];
        ++c.second;
        if (t.status == WorkStatus::done)
            ++c.first;
        d.tasks.append(t);
    }
    for (const WorkProject &p : projects) {
        // A project without unarchived tasks has no entry here; value() then gives {0, 0} and its
        // row still appears.
        const auto c = counts.value(p.id);
        d.projects.append({p, c.first, c.second});
    }

    d.agenda = upcoming(space, fetched, client.id, now);
    // The year is that of the local date of `now`, so the figures follow the moment passed in and
    // not the clock.
    d.year = FinanceSummary(entries(space, client.id), Days::localDate(now).year());
    // A space that has no routine list at all is treated as one with an empty list.
    const QList<MonthlyRoutine> routines = space.routines.value_or(QList<MonthlyRoutine>());
    for (const MonthlyRoutine &r : routines)
        if (r.clientID == client.id)
            d.routines.append(r);
    return d;
}

} // namespace ClientDossier
