#pragma once
// The project area's figures, computed without a screen: which projects a
// search and the archive switch show, and what each card gathers of its
// project (tasks and progress, client, appointments of the coming 30 days,
// attachments and finance entries).
#include "calendar/calendar_item.h"
#include "core/calendar_event.h"
#include "world/workspace.h"

namespace Dashboard {

// The projects whose archived flag is `archived` and whose title, a blank
// and detail contain `query` (see matches()), in stored order.
QList<WorkProject> visibleProjects(const WorkspaceData &space, bool archived, const QString &query);

struct ProjectSummary {
    QList<WorkTask> tasks;        // unarchived, in stored order (unless left out)
    int total = 0;                // how many those are
    int done = 0;                 // of those, "Concluído" ("Para aprovação" is not done)
    std::optional<QString> client; // the client's name, archived clients included
    QList<CalendarItem> appointments; // the next 30 days, one per occurrence
    int attachments = 0;          // unarchived
    int entries = 0;              // unarchived finance entries

    QString progress() const;     // "1 de 3 tarefas concluídas"
    QString appointmentsTitle() const; // "Compromissos · próximos 30 dias · 2"
};
inline constexpr int projectAppointmentDays = 30;

// What the cards of every project of a space gather, summed up in one pass
// over the space's records (and its agenda of the coming days), however
// many projects it has.
class ProjectSummaries {
public:
    ProjectSummaries(const WorkspaceData &space, const QList<CalendarEvent> &fetched, Instant now);
    // The summary of `project`, a project of the space or not; without its
    // tasks themselves (counted all the same) unless `tasks`, taken from
    // `spaceTasks`, the tasks of the space it was summed up from. (It keeps
    // none of the space's records: it may outlive them.)
    ProjectSummary of(const WorkProject &project, const QList<WorkTask> &spaceTasks, bool tasks = true) const;

private:
    // All but the tasks and the client's name, by project; its tasks by their
    // place among the space's, copied out only for the project asked for.
    struct Gathered {
        ProjectSummary summary;
        QList<qsizetype> tasks;
    };
    QHash<QUuid, Gathered> m_byProject;
    QHash<QUuid, QString> m_clientNames; // by client, the first of an id
};
ProjectSummary summarize(const WorkspaceData &space, const QList<CalendarEvent> &fetched, const WorkProject &project,
                         Instant now);
// "3 ficheiros associados na Biblioteca", "1 movimentos financeiros associados"
QString attachmentsLine(int count);
QString entriesLine(int count);

// A new task of the project, as "Adicionar tarefa" hands it to the editor.
WorkTask newProjectTask(const QUuid &projectID);

} // namespace Dashboard
