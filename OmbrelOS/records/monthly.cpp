// The monthly planning of a client routine: one project and a chain of
// seven production tasks per routine and month.
#include "core/date_text.h"
#include "core/error.h"
#include "records/clients.h"
#include "core/text.h"
#include "records/monthly.h"

#include <algorithm>

namespace {
struct Step {
    const char16_t *title;
    int dayOffset; // calendar days after the month's first day
};

// Each step depends on the one before it, three days apart.
constexpr Step kSteps[] = {
    {u"Recolher briefing e objetivos", 0}, {u"Propor planeamento mensal", 3}, {u"Preparar textos", 6},
    {u"Produzir design", 9},               {u"Rever internamente", 12},       {u"Pedir aprovação ao cliente", 15},
    {u"Preparar publicação", 18},
};

// The routine's id, ":", the year and the month number without padding.
QString routineKey(const QUuid &routineID, QDate monthStart)
{
    return uuidText(routineID) + QLatin1Char(':') + QString::number(monthStart.year()) + QLatin1Char('-')
        + QString::number(monthStart.month());
}
} // namespace

void Monthly::generateMonthly(WorkspaceData &space, const MonthlyRoutine &routine, Instant month)
{
    const QString refused = QStringLiteral("Escolhe um cliente ativo para esta rotina.");
    if (!routine.enabled)
        throw WorkspaceError(refused);
    const WorkClient *client = Clients::activeClient(space, routine.clientID);
    if (!client)
        throw WorkspaceError(refused);
    const QDate day = Days::localDate(month);
    if (!day.isValid())
        throw WorkspaceError(refused);
    const QDate first(day.year(), day.month(), 1);

    const QString key = routineKey(routine.id, first);
    // Archived or renamed, the month's project still stands for that month.
    for (const WorkProject &p : std::as_const(space.projects))
        if (p.routineKey && *p.routineKey == key)
            return;

    WorkProject project(client->name + QStringLiteral(" · ") + Text::monthAndYear(first));
    project.clientID = client->id;
    project.routineKey = key;

    const QString detail = QStringLiteral("Cliente: ") + client->name + QLatin1Char('\n') + client->brief;
    std::optional<QUuid> previous;
    QList<WorkTask> chain;
    chain.reserve(std::size(kSteps));
    for (const Step &step : kSteps) {
        WorkTask task(QString::fromUtf16(step.title));
        task.detail = detail;
        task.projectID = project.id;
        task.agentID = routine.agentID;
        // Midnight of the calendar day, whatever DST does in between.
        task.due = Days::startOfDay(first.addDays(step.dayOffset));
        if (previous)
            task.dependencyIDs = QList<QUuid>{*previous};
        previous = task.id;
        chain.append(std::move(task));
    }
    space.projects.append(std::move(project));
    space.tasks.append(chain);
}
