#pragma once
// What a client's dossier gathers from one space: its projects with their
// progress, the tasks of those projects, the appointments of the next 30
// days, the year's figures and the monthly routines. Computed afresh from
// the records each time it is asked for; nothing here is stored.
#include "calendar/calendar_item.h"
#include "finance/summary.h"
#include "core/calendar_event.h"
#include "world/workspace.h"

namespace ClientDossier {

struct ProjectRow {
    WorkProject project;
    int done = 0;  // its unarchived tasks that are done
    int total = 0; // its unarchived tasks
};

struct Dossier {
    QString contactLine;           // contact and e-mail joined by " · ", each only when not empty
    QString figures;               // the three briefing lines
    QList<ProjectRow> projects;    // unarchived projects of the client, stored order
    QList<WorkTask> tasks;         // unarchived tasks of those projects, stored order
    QList<CalendarItem> agenda;    // the next 30 days, by start
    FinanceSummary year;           // the client's entries in the present year
    QList<MonthlyRoutine> routines; // the client's routines, stored order
};

// From the start of the day of `now` to `now` plus 30 calendar days.
std::pair<Instant, Instant> agendaWindow(Instant now);

// The agenda items of the window over the space's own appointments and the
// fetched calendar events, kept when they name the client or one of its
// unarchived projects.
QList<CalendarItem> upcoming(const WorkspaceData &space, const QList<CalendarEvent> &fetched, const QUuid &clientID,
                             Instant now);

// The finance entries of the client: linked to it or to one of its
// unarchived projects; archived entries included (the summary skips them).
QList<FinanceEntry> entries(const WorkspaceData &space, const QUuid &clientID);

Dossier build(const WorkspaceData &space, const QList<CalendarEvent> &fetched, const WorkClient &client, Instant now);

} // namespace ClientDossier
