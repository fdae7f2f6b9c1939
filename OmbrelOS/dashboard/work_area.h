#pragma once
// The command centre's work areas without a screen: which tasks the task
// area lists under its filters, what a task card says, the grid's cells,
// the approvals and their decision log, and the inbox's order. The views
// only draw these answers and hand the changes below to the store.
#include "world/world.h"

#include <optional>

namespace WorkArea {

// ---- Task area ---------------------------------------------------------

// The responsible-person filter's values besides an agent's id text.
QString allFilter();       // "All"
QString youFilter();       // "Tu"
QString receptionFilter(); // "Reception"
// The picker's entries, (label, value): "Todos", "Eu", "Receção · triagem",
// then every agent of the active space, suspended ones included.
QList<std::pair<QString, QString>> assigneeEntries(const World &world);
// Whether a task passes the filter's value.
bool passesAssignee(const WorkTask &task, const QString &filter);
// The text the search looks in: title, detail and owner label, one space apart.
QString searchText(const World &world, const WorkTask &task);
// The active space's tasks that pass the filter, the archive switch and
// the search, in stored order.
QList<WorkTask> tasks(const World &world, const QString &filter, bool archived, const QString &query);

// ---- Task card ---------------------------------------------------------

// Everything a card shows, each optional line absent when it is left out.
struct CardLines {
    QString title;
    std::optional<QString> parent;       // "Subtarefa de …"
    std::optional<QString> blockReason;
    std::optional<QString> dependencies; // "Aguarda 2 dependências"
    std::optional<QString> checklist;    // "Checklist · 1/3"
    std::optional<QString> project;
    QString owner;
    WorkPriority priority = WorkPriority::normal;
    std::optional<QString> assignment;
    std::optional<QString> due; // abbreviated date, no time
    bool overdue = false;
    QString status;             // the status menu's label
    bool archived = false;

    int lineCount() const; // the optional caption lines present
    bool operator==(const CardLines &) const = default;
};

// Lookups the cards of one space share, made once per drawing so that a
// board of many cards stays linear.
class CardContext {
public:
    // With `before`, an earlier context of the same space: its lookups are
    // taken where the tasks and projects they index are still the same.
    CardContext(const World &world, Instant now, const CardContext *before = nullptr);
    CardLines lines(const WorkTask &task) const;
    // The tasks whose cards may say something else than they did under
    // `before`, a context of the same space made earlier: those changed
    // since, and those naming a changed one as parent or dependency. None
    // (nullopt) when any card may: tasks added, removed or moved, the
    // projects or the agents changed, another day. A card's lines depend on
    // nothing else, so the others may be kept.
    std::optional<QSet<QUuid>> changedSince(const CardContext &before) const;

private:
    // The space's tasks by id, made the first time a card names another
    // task (a parent, a dependency): most cards name none.
    const QHash<QUuid, qsizetype> &taskIndex() const;

    const World &m_world;
    WorkspaceData m_data;
    QList<Bot> m_bots; // the world's when made (m_world changes with the store)
    QDate m_today;
    mutable std::optional<QHash<QUuid, qsizetype>> m_tasks;
    QHash<QUuid, qsizetype> m_projects;
    mutable QHash<qint64, QString> m_days; // due texts by day, made once per drawing
};

// The status menu: sets the task's status through the completion gate on
// the active space's records; a refusal throws and changes nothing.
void setStatus(World &world, const QUuid &taskID, WorkStatus status);
// The archive button: inverts the first task's archived flag, nothing else.
void toggleArchived(WorkspaceData &space, const QUuid &taskID);

// ---- Task grid ---------------------------------------------------------

QString dash(); // "—", an empty cell
// The title of the active space's project of the task, archived ones too, or "—".
QString projectCell(const World &world, const WorkTask &task);
// The due date, abbreviated, without the time, or "—".
QString dueCell(const WorkTask &task);
// The due date as a date field shows it ("05/12/2026"), or "—": for a grid
// too narrow for the abbreviated date.
QString dueCellNumeric(const WorkTask &task);

// The cells of many tasks of the active space, its projects looked up once.
class GridCells {
public:
    explicit GridCells(const World &world);
    QString project(const WorkTask &task) const; // as projectCell
    QString owner(const WorkTask &task) const;   // the task's owner label

private:
    const World &m_world;
    QList<WorkProject> m_projects;
    QHash<QUuid, qsizetype> m_index; // the first project of each id
};

// ---- Approvals ---------------------------------------------------------

// The active space's unarchived tasks in review whose title passes the search.
QList<WorkTask> pendingApprovals(const WorkspaceData &space, const QString &query);
// The same tasks by their places in `space.tasks`, none copied.
QList<qsizetype> pendingApprovalPlaces(const WorkspaceData &space, const QString &query);
// A run of the task waits for review in the agents' screen.
bool awaitsAgentReview(const WorkspaceData &space, const QUuid &taskID);
// "Tarefa · <title>: conclusão aprovada." or "…: alterações pedidas.".
QString decisionLine(const QString &title, WorkStatus status);
// Sets the status through the completion gate and, when it passes, logs
// the decision. An unknown task changes nothing and logs nothing.
void decide(World &world, const QUuid &taskID, WorkStatus status);
inline constexpr int shownDecisions = 10;
// The last lines of the decision log, most recent first.
QList<QString> recentDecisions(const World &world);

// ---- Inbox -------------------------------------------------------------

// The requests whose title and detail pass the search, latest first
// (a stable order for equal times).
QList<WorkInbox> requests(const WorkspaceData &space, const QString &query);
QString stateLabel(const WorkInbox &request); // "Por tratar" / "Tratado"
QString captionLine(const WorkInbox &request); // "<source> · <date, time>"
// Flips the handled flag of the first request with the id.
void toggleProcessed(WorkspaceData &space, const QUuid &requestID);

} // namespace WorkArea
