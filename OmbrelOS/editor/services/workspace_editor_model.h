#pragma once
// The record editor without its screen: the working copy of one task,
// project, appointment, note or inbox request, the lists its pickers offer,
// and the one save that writes it back through the store. Nothing reaches
// the world before `save()` succeeds; dropping the model drops the copy.
//
// Pickers keep a record reference as the upper-case text of its id, the
// empty text meaning none; the assignment holds an agent's id text or one
// of the markers below, compared as exact text and never shown.
#include "records/reference.h"
#include "world/store.h"

// One entry of a picker: what it shows and the text it stands for.
struct EditorChoice {
    QString label;
    QString tag;
    bool operator==(const EditorChoice &) const = default;
};

// One toggle of the dependency group. `offered` is false for a dependency
// on a task the editor no longer offers (archived, gone from the space):
// it is listed only while chosen, so that it can be switched off.
struct DependencyToggle {
    QUuid id;
    QString label;
    bool on = false;
    bool offered = true;
    bool operator==(const DependencyToggle &) const = default;
};

class WorkspaceEditorModel {
public:
    // Assignment markers.
    static QString you();       // "Tu": the user does the task
    static QString reception(); // "Reception": the task waits for distribution
    static QString legacy();    // "Legacy": an older free-text owner that names no agent
    // The repetitions an appointment can take, as stored.
    static QList<QString> repetitions();

    // Opening, first step: fills the working copy from the record. The
    // current moment is the store's clock.
    WorkspaceEditorModel(Store &store, WorkspaceRecord record, std::optional<QUuid> spaceID);
    // Opening, second step, when the sheet is shown: the lists of a task,
    // a project's client, an appointment's links and times, and an older
    // owner text that turns out to be the name of an active agent.
    void load();

    const WorkspaceRecord &record() const { return m_record; }
    const std::optional<QUuid> &spaceID() const { return m_spaceID; }
    Store &store() const { return m_store; }

    // ---- The working copy ---------------------------------------------
    QString title;
    QString detail; // a note's text
    QString owner;
    QString assignment;
    WorkStatus status = WorkStatus::todo;
    WorkPriority priority = WorkPriority::normal;
    Instant date; // a task's deadline, an appointment's start
    bool hasDate = false;
    QString project;
    QString client;
    QString eventTask;
    QString parent;
    bool allDay = false;
    QList<WorkCheck> checks;
    QList<QUuid> dependencies;
    QString blocked;
    QString newCheck;
    QList<WorkComment> comments;
    QString newComment;
    Instant endDate;
    QString recurrence;
    QString error; // the last failed save; empty shows nothing
    // The field the last failed save refused, where one answers for it.
    enum class Field { none, destination, end };
    Field errorField = Field::none;

    // The target space as id text. A change after opening drops every
    // choice that belonged to the previous target: project, client, parent,
    // dependencies, and the receiver (back to the user).
    const QString &destination() const { return m_destination; }
    void setDestination(const QString &text);

    // ---- Read from the store's current world on every call ----
    std::optional<QUuid> targetID() const;
    QString targetName() const;     // the target's name, else the active space's
    WorkspaceData targetData() const; // the target's records, else the active space's
    QList<Bot> localAgents() const; // the target's agents, suspended ones included
    // Whether a task or project is already stored in the space it was
    // opened from (then its space is locked); always true for the other
    // kinds opened with a space.
    bool existing() const;

    // ---- Common fields ----
    QList<EditorChoice> destinationOptions() const; // the campus, archived spaces never
    QString destinationCaption() const;             // under the picker of a task or project
    QList<EditorChoice> clientOptions() const;      // a project's client
    bool canSave() const;                           // a title with something visible

    // ---- Assignment and planning (tasks) ----
    QList<EditorChoice> projectOptions() const;
    QList<EditorChoice> assignmentOptions() const;
    std::optional<QString> assignmentNote() const; // the line explaining the receiver
    bool hasNoActiveAgents() const;                // the target has no agent at work
    static QString noAgentsText();

    // ---- Structure (tasks) ----
    QList<EditorChoice> parentOptions() const;
    QList<DependencyToggle> dependencyToggles() const;
    // On: listed once, at the end. Off: every occurrence removed.
    void setDependency(const QUuid &id, bool on);
    QString checklistTitle() const; // "Checklist · done/all"
    QString commentsTitle() const;  // "Comentários · count"
    bool canAddCheck() const;
    void addCheck();   // the step as typed, not ticked; empties the field
    bool canAddComment() const;
    void addComment(); // the comment as typed, dated now; empties the field
    static QString commentLine(const WorkComment &comment);

    // ---- Saving ----
    // Checks the editor's own guards, then writes the record in one commit
    // through the world's checked operations. True when stored (the store's
    // message names the space); false with `error` set and nothing stored.
    bool save();

private:
    QList<WorkTask> offeredTasks() const;
    void saveTask(World &w, const QUuid &target, const QString &cleanTitle) const;
    void saveProject(World &w, const QUuid &target, const QString &cleanTitle) const;
    void saveInSpace(World &w, const QUuid &space, const QString &cleanTitle) const;

    Store &m_store;
    WorkspaceRecord m_record;
    std::optional<QUuid> m_spaceID;
    QString m_destination;
};
