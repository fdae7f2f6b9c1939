/*
 * Keeps one record as plain editable fields, works out what its pickers may offer, and writes the
 * fields back in one store commit. The constructor copies what needs no lookup; `load()` then
 * fills links and lists and may turn an old owner text into an agent id. It has to run before a
 * save, which writes those lists as they stand. Pickers and task or project saves resolve the
 * space through `targetID()`, so a changed destination redirects them together. `save()` runs its
 * guards, then hands the store a closure that chooses the write by record kind.
 */
#include "editor/services/workspace_editor_model.h"
#include "calendar/relation.h"
#include "records/clients.h"
#include "records/saving.h"

#include "calendar/recurrence.h"
#include "core/date_text.h"
#include "core/text.h"

QString WorkspaceEditorModel::you() { return QStringLiteral("Tu"); }
QString WorkspaceEditorModel::reception() { return QStringLiteral("Reception"); }
QString WorkspaceEditorModel::legacy() { return QStringLiteral("Legacy"); }

QList<QString> WorkspaceEditorModel::repetitions() { return CalendarLogic::repetitions(); }

WorkspaceEditorModel::WorkspaceEditorModel(Store &store, WorkspaceRecord record, std::optional<QUuid> spaceID)
    : owner(you()), assignment(you()), recurrence(repetitions().first()), m_store(store),
      m_record(std::move(record)), m_spaceID(spaceID), m_destination(uuidText(spaceID))
{
    // Read once, so that the default start and end are exactly 3600 seconds apart.
    const Instant now = store.now();
    date = now;
    endDate = now.addSeconds(3600);
    if (const WorkTask *t = m_record.task()) {
        title = t->title;
        detail = t->detail;
        owner = t->owner;
        status = t->status;
        priority = t->priority;
        // A task without a deadline still gets a date here, so switching the deadline on starts
        // from now. `hasDate` alone decides whether `saveTask()` stores it.
        date = t->due.value_or(now);
        hasDate = bool(t->due);
        project = uuidText(t->projectID);
        // The order sets the precedence: a reception request wins over an agent id, and an agent
        // id over the owner text. A task with an agent id and the owner "Tu" therefore opens on
        // the agent. An owner text that fits none of these becomes the legacy marker, which
        // `load()` may still resolve.
        if (t->receptionRequested.value_or(false))
            assignment = reception();
        else if (t->agentID)
            assignment = uuidText(*t->agentID);
        else if (t->owner == you())
            assignment = you();
        else
            assignment = legacy();
    } else if (const WorkProject *p = m_record.project()) {
        title = p->title;
        detail = p->detail;
    } else if (const WorkEvent *e = m_record.event()) {
        title = e->title;
        detail = e->detail;
        date = e->date;
    } else if (const WorkNote *n = m_record.note()) {
        title = n->title;
        detail = n->text;
    } else if (const WorkInbox *i = m_record.inbox()) {
        title = i->title;
        detail = i->detail;
    }
}

void WorkspaceEditorModel::load()
{
    if (const WorkTask *t = m_record.task()) {
        parent = uuidText(t->parentID);
        // An absent list opens as an empty one. `saveTask()` passes it on as present, so "none
        // yet" and "empty" are no longer told apart after editing.
        checks = t->checks.value_or(QList<WorkCheck>());
        dependencies = t->dependencyIDs.value_or(QList<QUuid>());
        blocked = t->blockedReason.value_or(QString());
        comments = t->comments.value_or(QList<WorkComment>());
    } else if (const WorkProject *p = m_record.project()) {
        client = uuidText(p->clientID);
    } else if (const WorkEvent *e = m_record.event()) {
        project = uuidText(e->projectID);
        client = uuidText(e->clientID);
        eventTask = uuidText(e->taskID);
        allDay = e->isAllDay();
        // An appointment stored without an end opens with one an hour after its own start: 10:00
        // gives 11:00. The constructor's default counts from now and would not fit a stored start.
        endDate = e->endDate.value_or(e->date.addSeconds(3600));
        recurrence = e->recurrence.value_or(repetitions().first());
    }
    // The first active agent of the target whose name matches the old owner text takes over the
    // assignment, and the next save then stores its id. With no match, or only a suspended one,
    // the marker and the text stay as they are.
    if (assignment == legacy()) {
        for (const Bot &agent : localAgents()) {
            if (Text::same(agent.name, owner) && !agent.isSuspended()) {
                assignment = uuidText(agent.id);
                break;
            }
        }
    }
}

void WorkspaceEditorModel::setDestination(const QString &text)
{
    // A picker that reports its current value again must change nothing; without this return it
    // would wipe the project, parent and dependencies.
    if (text == m_destination)
        return;
    m_destination = text;
    project.clear();
    client.clear();
    parent.clear();
    dependencies.clear();
    assignment = you();
    owner = you();
}

// ---- Derived values ----------------------------------------------------

std::optional<QUuid> WorkspaceEditorModel::targetID() const { return parseUuid(m_destination); }

QString WorkspaceEditorModel::targetName() const
{
    const World &w = m_store.world();
    // A world without a list of spaces and an id found in none of them both fall through to the
    // world's own name, as an empty destination does.
    if (const auto target = targetID(); target && w.spaces)
        if (const CampusSpace *s = firstWithId(*w.spaces, *target))
            return s->name;
    return w.spaceName;
}

WorkspaceData WorkspaceEditorModel::targetData() const
{
    const World &w = m_store.world();
    const auto target = targetID();
    return target ? w.data(*target) : w.workspace();
}

QList<Bot> WorkspaceEditorModel::localAgents() const
{
    const auto target = targetID();
    return target ? m_store.world().agents(*target) : QList<Bot>();
}

bool WorkspaceEditorModel::existing() const
{
    if (!m_spaceID)
        return false;
    // Looks in the space the editor was opened from, not in the chosen target, so picking another
    // destination does not change the answer.
    const WorkspaceData stored = m_store.world().data(*m_spaceID);
    if (m_record.isTask())
        return firstWithId(stored.tasks, m_record.id()) != nullptr;
    if (m_record.isProject())
        return firstWithId(stored.projects, m_record.id()) != nullptr;
    return true;
}

// ---- Common fields -----------------------------------------------------

QList<EditorChoice> WorkspaceEditorModel::destinationOptions() const
{
    QList<EditorChoice> out;
    if (const auto &spaces = m_store.world().spaces)
        for (const CampusSpace &s : *spaces)
            out.append({s.name, uuidText(s.id)});
    return out;
}

QString WorkspaceEditorModel::destinationCaption() const
{
    if (existing())
        return QStringLiteral("Este registo pertence a este espaço. A equipa e os projetos são locais.");
    return QStringLiteral("Será guardado em ") + targetName() + QStringLiteral(", com acesso à equipa desse espaço.");
}

QList<EditorChoice> WorkspaceEditorModel::clientOptions() const
{
    QList<EditorChoice> out{{QStringLiteral("Sem associação"), QString()}};
    // The list is const so that walking it does not detach Qt's shared data. An archived client is
    // offered only while it is the chosen one, so the picker can still show the current value.
    for (const QList<WorkClient> walked = Clients::customerList(targetData()); const WorkClient &c : walked)
        if (!c.archived || uuidText(c.id) == client)
            out.append({c.name, uuidText(c.id)});
    return out;
}

// A title of spaces alone counts as empty; `save()` trims the same way before storing.
bool WorkspaceEditorModel::canSave() const { return !title.trimmed().isEmpty(); }

// ---- Assignment and planning -------------------------------------------

QList<EditorChoice> WorkspaceEditorModel::projectOptions() const
{
    QList<EditorChoice> out{{QStringLiteral("Sem projeto"), QString()}};
    // The range is a member of the returned temporary, which keeps the whole of it alive for the
    // loop. An archived project stays listed only while chosen.
    for (const WorkProject &p : targetData().projects)
        if (!p.archived || uuidText(p.id) == project)
            out.append({p.title, uuidText(p.id)});
    return out;
}

QList<EditorChoice> WorkspaceEditorModel::assignmentOptions() const
{
    QList<EditorChoice> out{{QStringLiteral("Eu"), you()},
                            {QStringLiteral("Receção · aguardar distribuição"), reception()}};
    // Offered only while it is the current choice: once the user picks another receiver, the old
    // owner text cannot be picked again.
    if (assignment == legacy())
        out.append({owner + QStringLiteral(" · registo anterior"), legacy()});
    const QList<Bot> agents = localAgents();
    bool known = false;
    for (const Bot &a : agents) {
        const QString tag = uuidText(a.id);
        // Set for suspended agents too, so that the "unavailable" entry below is left for ids
        // matching no agent of the target.
        if (parseUuid(assignment) == a.id)
            known = true;
        // An active agent shows its role. A suspended one appears only while chosen, with
        // "suspenso" in place of the role.
        if (!a.isSuspended() || tag == assignment)
            out.append({a.name + QStringLiteral(" · ") + (a.isSuspended() ? QStringLiteral("suspenso") : a.role), tag});
    }
    // The markers do not parse as ids, so this concerns only an agent id that the target lacks.
    // The entry keeps the current value visible in the picker until the user chooses another.
    if (parseUuid(assignment) && !known)
        out.append({QStringLiteral("Agente indisponível · escolhe outro"), assignment});
    return out;
}

std::optional<QString> WorkspaceEditorModel::assignmentNote() const
{
    if (assignment == reception())
        return QStringLiteral(
            "Fica na fila de triagem deste espaço. A distribuição pelo rececionista ainda não é automática.");
    if (parseUuid(assignment))
        return QStringLiteral("A tarefa ficará atribuída a este agente. Em Agentes, podes rever o contexto e iniciar "
                              "uma proposta em texto.");
    return std::nullopt;
}

bool WorkspaceEditorModel::hasNoActiveAgents() const
{
    const QList<Bot> agents = localAgents();
    // `none_of` is true for an empty list, so a space without agents, one with only suspended
    // agents and a missing target all answer alike.
    return std::none_of(agents.cbegin(), agents.cend(), [](const Bot &a) { return !a.isSuspended(); });
}

QString WorkspaceEditorModel::noAgentsText()
{
    return QStringLiteral(
        "Ainda não há agentes ativos neste espaço. Cria-os em Equipa e postos → Editar perfis e aparência.");
}

// ---- Structure ---------------------------------------------------------

QList<WorkTask> WorkspaceEditorModel::offeredTasks() const
{
    QList<WorkTask> out;
    const QUuid self = m_record.id();
    // Feeds both the parent picker and the dependency toggles. Leaving out the record's own id
    // keeps a task from being offered as its own parent or dependency.
    for (const WorkTask &t : targetData().tasks)
        if (!t.archived && t.id != self)
            out.append(t);
    return out;
}

QList<EditorChoice> WorkspaceEditorModel::parentOptions() const
{
    QList<EditorChoice> out{{QStringLiteral("Sem tarefa principal"), QString()}};
    for (const WorkTask &t : offeredTasks())
        out.append({t.title, uuidText(t.id)});
    return out;
}

QList<DependencyToggle> WorkspaceEditorModel::dependencyToggles() const
{
    QList<DependencyToggle> out;
    // Ids that already have a toggle. It skips chosen tasks listed above and reduces a repeated id
    // to one line: with A and B offered and B, C, C chosen, the result is A off, B on, and C on
    // but not offered.
    QSet<QUuid> listed;
    for (const WorkTask &t : offeredTasks()) {
        out.append({t.id, t.title, dependencies.contains(t.id), true});
        listed.insert(t.id);
    }
    // A chosen task that is no longer offered would make every save fail
    // ("Dependência inválida…") with no way to drop it; it stays listed,
    // switched on, until the user switches it off.
    const QList<WorkTask> all = targetData().tasks;
    for (const QUuid &id : dependencies) {
        if (listed.contains(id))
            continue;
        listed.insert(id);
        const WorkTask *t = firstWithId(all, id);
        QString label = QStringLiteral("Tarefa indisponível");
        // The plain title is left for a task that is neither archived nor offered, which can only
        // be the edited record itself.
        if (t)
            label = t->archived ? t->title + QStringLiteral(" · arquivada") : t->title;
        out.append({id, label, true, false});
    }
    return out;
}

void WorkspaceEditorModel::setDependency(const QUuid &id, bool on)
{
    // Removing first keeps an id from being listed twice and moves it to the end: switching A on
    // in [A, B] gives [B, A].
    dependencies.removeAll(id);
    if (on)
        dependencies.append(id);
}

QString WorkspaceEditorModel::checklistTitle() const
{
    // Counted from the working copy on each call, so unsaved ticks show at once; an empty list
    // reads 0/0.
    const auto done = std::count_if(checks.cbegin(), checks.cend(), [](const WorkCheck &c) { return c.done; });
    return QStringLiteral("Checklist · %1/%2").arg(done).arg(checks.size());
}

QString WorkspaceEditorModel::commentsTitle() const
{
    return QStringLiteral("Comentários · %1").arg(comments.size());
}

bool WorkspaceEditorModel::canAddCheck() const { return !newCheck.trimmed().isEmpty(); }

void WorkspaceEditorModel::addCheck()
{
    if (!canAddCheck())
        return;
    checks.append(WorkCheck(newCheck));
    newCheck.clear();
}

bool WorkspaceEditorModel::canAddComment() const { return !newComment.trimmed().isEmpty(); }

void WorkspaceEditorModel::addComment()
{
    if (!canAddComment())
        return;
    comments.append(WorkComment(newComment, m_store.now()));
    newComment.clear();
}

QString WorkspaceEditorModel::commentLine(const WorkComment &comment)
{
    // The abbreviated date with the time, as the agents' reports write it:
    // "13 de dez. de 2026, 10:05".
    return Text::abbreviatedDateTime(comment.date.toDateTime()) + QStringLiteral(" · ") + comment.text;
}

// ---- Saving ------------------------------------------------------------

bool WorkspaceEditorModel::save()
{
    // Cleared first, so that a refusal naming no field does not leave the mark of an earlier one.
    errorField = Field::none;
    // Compares with the space the editor was opened from, not the destination: a task may be saved
    // into another space, but not once the active space has changed.
    if (m_store.world().activeSpaceID != m_spaceID) {
        error = QStringLiteral("O espaço mudou. Fecha este formulário e volta a abrir.");
        return false;
    }
    const QString cleanTitle = title.trimmed();
    // Equal moments are refused too: 10:00 to 10:00 fails. An all-day appointment skips the test
    // because `saveInSpace()` works out its own end.
    if (m_record.isEvent() && !allDay && endDate <= date) {
        error = QStringLiteral("O fim deve ser posterior ao início.");
        errorField = Field::end;
        return false;
    }

    std::function<void(World &)> change;
    if (m_record.isTask() || m_record.isProject()) {
        const auto target = targetID();
        if (!target) {
            error = QStringLiteral("Escolhe um espaço de destino.");
            errorField = Field::destination;
            return false;
        }
        // Target and title are captured by value, but the other fields are read through `this`
        // when the closure runs, so the model must stay alive and unchanged until then.
        change = [this, target = *target, cleanTitle](World &w) {
            if (m_record.isTask())
                saveTask(w, target, cleanTitle);
            else
                saveProject(w, target, cleanTitle);
        };
    } else {
        // Appointments, notes and inbox requests do not follow the destination; they are written
        // to the opening space and so need one.
        if (!m_spaceID) {
            error = QStringLiteral("Escolhe um espaço.");
            return false;
        }
        change = [this, space = *m_spaceID, cleanTitle](World &w) { saveInSpace(w, space, cleanTitle); };
    }

    if (!m_store.commit(change)) {
        // The store's own reason is preferred; the general text covers a failure for which it
        // gives none.
        error = m_store.error().value_or(QStringLiteral("Não foi possível guardar."));
        return false;
    }
    m_store.setMessage(m_record.kind() + QStringLiteral(" guardado em ") + targetName() + QStringLiteral("."));
    return true;
}

void WorkspaceEditorModel::saveTask(World &w, const QUuid &target, const QString &cleanTitle) const
{
    // Starts from the record as opened, so that fields the editor does not hold keep their values.
    WorkTask task = *m_record.task();
    task.title = cleanTitle;
    task.detail = detail;
    task.projectID = parseUuid(project);
    // A marker parses to no id, so choosing the user, reception or a legacy owner also clears an
    // earlier agent.
    task.agentID = parseUuid(assignment);
    task.receptionRequested = assignment == reception();

    // Held in a local because `agent` points into this list and is still read by `taskOwner()`.
    // The agents come from the world being changed, not from the picker's earlier list.
    const QList<Bot> agents = w.agents(target);
    const Bot *agent = firstWithId(agents, task.agentID);
    // The old owner text is passed only while the legacy marker is chosen; for other receivers the
    // `owner` field plays no part.
    task.owner = Saving::taskOwner(agent, assignment == reception(),
                                   assignment == legacy() ? std::optional<QString>(owner) : std::nullopt);

    task.status = status;
    task.priority = priority;
    task.due = hasDate ? std::optional<Instant>(date) : std::nullopt;
    task.parentID = parseUuid(parent);
    task.checks = checks;
    task.dependencyIDs = dependencies;
    task.blockedReason = blocked;
    task.comments = comments;
    Saving::saveTask(w, task, target);
}

void WorkspaceEditorModel::saveProject(World &w, const QUuid &target, const QString &cleanTitle) const
{
    // As with a task, the opened record is the base, and only title, detail and client are
    // replaced.
    WorkProject p = *m_record.project();
    p.title = cleanTitle;
    p.detail = detail;
    p.clientID = parseUuid(client);
    Saving::saveProject(w, p, target);
}

void WorkspaceEditorModel::saveInSpace(World &w, const QUuid &space, const QString &cleanTitle) const
{
    w.editWorkspace(space, [&](WorkspaceData &records) {
        if (const WorkEvent *stored = m_record.event()) {
            WorkEvent e = *stored;
            // The task decides the project and the project the client,
            // whatever the pickers said.
            const CalendarLink link = CalendarLinks::relation(records, parseUuid(project), parseUuid(client), parseUuid(eventTask));
            e.projectID = link.projectID;
            e.clientID = link.clientID;
            e.taskID = parseUuid(eventTask);
            e.title = cleanTitle;
            e.detail = detail;
            if (allDay) {
                // Widens the start to its whole local day: 13 December 15:30 is stored as 13
                // December 00:00 to 14 December 00:00. The working copy's `endDate` is not read.
                const QDate day = Days::localDate(date);
                e.date = Days::startOfDay(day);
                e.endDate = Days::startOfDay(day.addDays(1)); // 23 or 25 hours across a clock change
            } else {
                // `save()` has already refused an end at or before this start.
                e.date = date;
                e.endDate = endDate;
            }
            e.allDay = allDay;
            e.recurrence = recurrence;
            upsert(records.events, e);
        } else if (const WorkNote *stored = m_record.note()) {
            WorkNote n = *stored;
            n.title = cleanTitle;
            n.text = detail;
            upsert(records.notes, n);
        } else if (const WorkInbox *stored = m_record.inbox()) {
            WorkInbox i = *stored;
            i.title = cleanTitle;
            i.detail = detail;
            upsert(records.inbox, i);
        }
    });
}
