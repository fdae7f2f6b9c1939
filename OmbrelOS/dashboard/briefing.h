#pragma once
// What the command centre shows, computed without a screen: the table of
// its sections, the search test, the new-record defaults and every count,
// order and sentence of today's briefing. Each function takes the present
// moment, so the answers follow the clock and tests pin it.
#include "dashboard/sections.h"
#include "finance/finance.h"
#include "records/reference.h"
#include "world/world.h"

#include <optional>

namespace Dashboard {

// ---- The frame ---------------------------------------------------------

// The sections themselves, their order, titles and symbols: dashboard/sections.h.
// The sections whose header carries the search field.
bool hasSearch(SectionId section);
// The sections whose arrival refreshes the calendars.
bool refreshesCalendar(SectionId section);

// The search test of the panels: an empty query matches everything;
// otherwise `text` contains `query` ignoring letter case. The query is
// used as typed: blanks count and accents are significant.
bool matches(const QString &text, const QString &query);

// The new-record button: its text for `section`, none for a section
// without one.
std::optional<QString> newLabel(SectionId section);
// A fresh, empty record of the section's kind (new id, empty title); an
// appointment starts at `now`. None where newLabel() is none.
std::optional<WorkspaceRecord> newRecord(SectionId section, Instant now);

// Requests of the space still to handle.
int unprocessedRequests(const WorkspaceData &space);

// The calendars every briefing source asks for, each once.
QList<QString> calendarIDs(const World &world);

// ---- Briefing settings -------------------------------------------------

// The cards the user may hide, by their stored names.
QList<QString> widgetNames(); // "Indicadores", "Prioridades", "Agenda", "Capacidade"
// A card is shown unless its exact name is listed in hiddenWidgets.
bool visible(const WorkspaceData &space, const QString &widget);
// Removes every entry equal to `widget` and, to hide it, appends it. The
// list is present afterwards; other entries stay as they were.
void setVisible(WorkspaceData &space, const QString &widget, bool shown);
// Removes every entry equal to `spaceID` from briefingSpaces and, to
// include it, appends it.
void setIncluded(WorkspaceData &space, const QUuid &spaceID, bool included);
// The spaces the personal office may include: the campus without the
// active space, in campus order.
QList<const CampusSpace *> includableSpaces(const World &world);

// ---- Today's briefing --------------------------------------------------

// The filter's text for a space (upper-case 8-4-4-4-12).
QString filterValue(const QUuid &spaceID);
// The briefing sources that pass the filter (empty: all), in order.
QList<BriefingSource> shownSources(const World &world, const QString &filter);

// "Bom dia, Ana." / "Boa tarde." / "Boa noite, Rui." at `now`.
QString greeting(const World &world, Instant now);
// Today's date in full, Portuguese: "domingo, 13 de dezembro de 2026".
QString longDate(Instant now);

struct TaskCounts {
    int included = 0; // not archived, any status
    int dueToday = 0;
    int overdue = 0;
    int review = 0;
};
TaskCounts taskCounts(const QList<BriefingSource> &sources, Instant now);
// The header card's sentence for the counts.
QString sentence(const TaskCounts &counts);

struct Proposal {
    QUuid spaceID;
    QString spaceName;
    WorkTask task;
};
// Every open task of the sources, most pressing first: overdue before
// not, then urgent, high, normal, then earlier due date (none last), then
// source order and stored order. The first `most` of them, when given.
QList<Proposal> priorities(const QList<BriefingSource> &sources, Instant now, std::optional<qsizetype> most = std::nullopt);
inline constexpr int shownPriorities = 5;

struct SpaceSummary {
    QUuid id;
    QString name;
    int pending = 0;  // tasks neither archived nor done
    int requests = 0; // unprocessed inbox requests
    QString counts() const; // "3 pendentes · 1 pedidos"
};
QList<SpaceSummary> perSpace(const QList<BriefingSource> &sources);

struct AgentLoad {
    QUuid agentID;
    QString name;
    int open = 0;
    int overdue = 0;
    QString counts() const; // "2 pendentes · 1 em atraso"
};
// One row per agent of the active space, in stored order, counting that
// space's tasks only.
QList<AgentLoad> capacity(const World &world, Instant now);

// ---- Operational summary -----------------------------------------------

struct DueDocument {
    FinanceEntry entry;
    QString spaceName;
    QString direction() const; // "A pagar" / "A receber"
};
// Pending, unarchived finance entries of every briefing source (the
// filter does not apply) due before four calendar days from `now`, late
// ones included; source order, then stored order.
QList<DueDocument> dueDocuments(const World &world, Instant now);
inline constexpr int shownDocuments = 5;
// The active space's local reports dated today, newest first.
QList<LocalReport> todayReports(const World &world, Instant now);
// The name of the active space's agent who wrote the report, or "Equipa".
QString reportAuthor(const World &world, const LocalReport &report);
// "Trabalho da equipa · 3 resultados locais hoje".
QString reportsTitle(int count);

} // namespace Dashboard
