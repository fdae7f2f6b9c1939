/*
 * Drives WorkspaceEditorModel against the store of CampusFixture, from opening a record to reading
 * back what was saved. A model is built and loaded, its public fields are edited directly, and
 * save() either commits the record or leaves a message in error. Options, names and captions are
 * worked out from the store's current world, so a commit made while an editor is open changes what
 * it offers. The tests separate refusals made by the editor itself, which leave the store's error
 * empty, from those raised inside the commit, which also appear in the store.
 */
#include "campus_fixture.h"
#include "store_fixtures.h"

#include "editor/services/workspace_editor_model.h"
#include "core/json_impl.h"
#include "world/world_codec.h"
#include "writes.h"

#include <QJsonArray>

#include <QJsonDocument>
#include <QJsonObject>

namespace {
using Model = WorkspaceEditorModel;

QStringList tags(const QList<EditorChoice> &choices) { return pluck(choices, &EditorChoice::tag); }
QStringList labels(const QList<EditorChoice> &choices) { return pluck(choices, &EditorChoice::label); }

// Adds to the campus fixture a way to get a model that is ready to use. The models work on the
// fixture's store and see later commits to it.
struct EditorModel : CampusFixture {
    // Runs load() before handing the model over, since that step belongs to opening a record. An
    // empty space stands for an editor opened outside any space.
    Model open(WorkspaceRecord record, std::optional<QUuid> space)
    {
        Model m(*store, std::move(record), space);
        m.load();
        return m;
    }
    // Opens in the studio, the space that is active at the start, so save() passes the check that
    // the active space has not changed.
    Model open(WorkspaceRecord record) { return open(std::move(record), studio); }
};
} // namespace

// ---- Opening ------------------------------------------------------------

TEST_F(EditorModel, OpeningATaskChoosesItsReceiver)
{
    // A copy of the suspended Rui; it needs its own id, or the two namesakes could not be told
    // apart in the results.
    Bot rui2 = rui;
    rui2.id = newId(); // a second, unsuspended agent called Rui comes after the suspended one
    rui2.suspended = false;
    Bot ines = marta;
    ines.id = newId();
    ines.name = QStringLiteral("In\u00eas"); // stored with the composed letter
    // The order matters twice: rui2 must come after the suspended Rui for the namesake case, and
    // must be last for the removeLast() further down.
    ASSERT_TRUE(committed(*store, [&](World &w) { w.bots.append({ines, rui2}); }));

    const QUuid gone = newId();
    // The inputs are the three fields that can name a receiver. The cases show their rank: a
    // reception request first, then an agent id even if it matches no one, then the owner text.
    struct Case {
        const char *what;
        std::optional<bool> reception;
        std::optional<QUuid> agent;
        QString owner;
        QString want;
    } cases[] = {
        {"reception wins over an agent", true, marta.id, QStringLiteral("Marta"), Model::reception()},
        {"an agent that no longer exists", false, gone, QStringLiteral("Tu"), uuidText(gone)},
        {"the user", std::nullopt, std::nullopt, QStringLiteral("Tu"), Model::you()},
        {"an old owner named like an active agent", std::nullopt, std::nullopt, QStringLiteral("Marta"),
         uuidText(marta.id)},
        {"the first active namesake, skipping a suspended one", std::nullopt, std::nullopt, QStringLiteral("Rui"),
         uuidText(rui2.id)},
        {"accents written apart name the same agent", std::nullopt, std::nullopt, QStringLiteral("Ine\u0302s"),
         uuidText(ines.id)},
        {"a name is compared exactly", std::nullopt, std::nullopt, QStringLiteral("marta"), Model::legacy()},
        {"a free text", std::nullopt, std::nullopt, QStringLiteral("Joana"), Model::legacy()},
    };
    for (const Case &c : cases) {
        WorkTask t(QStringLiteral("T"));
        t.receptionRequested = c.reception;
        t.agentID = c.agent;
        t.owner = c.owner;
        // For the owner "Rui" the suspended agent is passed over and rui2 is chosen. "Ine" with a
        // combining circumflex and "s" equals the stored composed name, while "marta" does not
        // equal "Marta" and stays a legacy owner.
        EXPECT_EQ(open(t).assignment, c.want) << c.what;
    }

    // Only a suspended namesake: the old owner stays.
    WorkTask t(QStringLiteral("T"));
    t.owner = QStringLiteral("Rui");
    // Removes rui2, leaving only the suspended Rui with that name. The text must then stay as it
    // is instead of being tied to an agent who cannot take work.
    ASSERT_TRUE(committed(*store, [&](World &w) { w.bots.removeLast(); }));
    EXPECT_EQ(open(t).assignment, Model::legacy());
}

TEST_F(EditorModel, OpeningFillsTheWorkingCopyOfEachKind)
{
    // The fixture's clock stands still unless a test sets it, so this instant can be compared
    // exactly with the date the model takes on opening.
    const Instant now = clock.now();
    WorkTask task(QStringLiteral("Rever"));
    task.detail = QStringLiteral("Ver tudo");
    task.projectID = site.id;
    task.status = WorkStatus::progress;
    task.priority = WorkPriority::urgent;
    task.parentID = a.id;
    task.blockedReason = QStringLiteral("À espera");
    task.checks = QList<WorkCheck>{WorkCheck(QStringLiteral("um"), true)};
    task.dependencyIDs = QList<QUuid>{c.id};
    Model t = open(task);
    EXPECT_EQ(t.title, QStringLiteral("Rever"));
    EXPECT_EQ(t.detail, QStringLiteral("Ver tudo"));
    EXPECT_EQ(t.project, uuidText(site.id));
    EXPECT_EQ(t.status, WorkStatus::progress);
    EXPECT_EQ(t.priority, WorkPriority::urgent);
    EXPECT_FALSE(t.hasDate);
    EXPECT_EQ(t.date, now); // no deadline: the moment of opening
    EXPECT_EQ(t.parent, uuidText(a.id));
    EXPECT_EQ(t.blocked, QStringLiteral("À espera"));
    EXPECT_EQ(t.checks.size(), 1);
    EXPECT_EQ(t.dependencies, QList<QUuid>{c.id});
    EXPECT_TRUE(t.comments.isEmpty());

    task.due = Days::local(2026, 12, 20, 18);
    Model due = open(task);
    EXPECT_TRUE(due.hasDate);
    EXPECT_EQ(due.date, *task.due);

    WorkEvent bare(QStringLiteral("Reunião"), Days::local(2026, 12, 14, 9));
    Model e = open(bare);
    EXPECT_EQ(e.date, bare.date);
    // An appointment without an end gets one hour, here 09:00 to 10:00.
    EXPECT_EQ(e.endDate, bare.date.addSeconds(3600));
    EXPECT_EQ(e.recurrence, QStringLiteral("Não repetir"));
    EXPECT_FALSE(e.allDay);
    EXPECT_EQ(e.owner, Model::you());
    EXPECT_EQ(e.assignment, Model::you());

    WorkEvent full = bare;
    // Ten minutes, so that a stored end cannot be mistaken for the one-hour default.
    full.endDate = bare.date.addSeconds(600);
    full.recurrence = QStringLiteral("Semanal");
    full.allDay = true;
    full.projectID = livre.id;
    full.clientID = ana.id;
    full.taskID = a.id;
    Model f = open(full);
    EXPECT_EQ(f.endDate, *full.endDate);
    EXPECT_EQ(f.recurrence, QStringLiteral("Semanal"));
    EXPECT_TRUE(f.allDay);
    EXPECT_EQ(f.project, uuidText(livre.id));
    EXPECT_EQ(f.client, uuidText(ana.id));
    EXPECT_EQ(f.eventTask, uuidText(a.id));

    EXPECT_EQ(open(site).client, uuidText(ana.id));
    // Notes and inbox requests use the same detail field of the editor, though a note keeps its
    // content as text.
    EXPECT_EQ(open(WorkNote(QStringLiteral("N"), QStringLiteral("texto"))).detail, QStringLiteral("texto"));
    EXPECT_EQ(open(WorkInbox(QStringLiteral("Pedido"), Instant{0}, QStringLiteral("corpo"))).detail, QStringLiteral("corpo"));
}

TEST_F(EditorModel, TheTargetFollowsTheDestination)
{
    // Opened without a space: the active space stands in, with no agents.
    Model loose = open(WorkTask(QStringLiteral("T")), std::nullopt);
    EXPECT_TRUE(loose.destination().isEmpty());
    // No target is chosen, yet the name and data below come from the active space. Code that needs
    // a real destination must look at targetID(), not at targetName().
    EXPECT_FALSE(loose.targetID());
    EXPECT_EQ(loose.targetName(), QStringLiteral("Estúdio"));
    // Archived tasks count too: B is one of the three.
    EXPECT_EQ(loose.targetData().tasks.size(), 3);
    EXPECT_TRUE(loose.localAgents().isEmpty());
    EXPECT_FALSE(loose.existing());
    EXPECT_TRUE(loose.hasNoActiveAgents());

    // A task or project exists only when its id is already stored in the space. That decides
    // whether its destination can still be chosen.
    EXPECT_FALSE(open(WorkTask(QStringLiteral("novo"))).existing());
    EXPECT_TRUE(open(a).existing());
    EXPECT_TRUE(open(site).existing());
    EXPECT_FALSE(open(WorkProject(QStringLiteral("novo"))).existing());
    // Notes and appointments count as existing as soon as they are opened in a space, even when
    // new. Without a space, as in the last line of this group, they do not.
    EXPECT_TRUE(open(WorkNote(QStringLiteral("novo"))).existing());
    EXPECT_TRUE(open(WorkEvent(QStringLiteral("novo"), clock.now())).existing());
    EXPECT_FALSE(open(WorkNote(QStringLiteral("novo")), std::nullopt).existing());

    Model m = open(WorkTask(QStringLiteral("T")));
    EXPECT_EQ(m.destinationOptions(), (QList<EditorChoice>{{QStringLiteral("Gabinete pessoal"), uuidText(office)},
                                                           {QStringLiteral("Estúdio"), uuidText(studio)}}));
    // A record that is still new names the space it will go to; a stored one says that it belongs
    // where it is.
    EXPECT_EQ(m.destinationCaption(), QStringLiteral("Será guardado em Estúdio, com acesso à equipa desse espaço."));
    EXPECT_EQ(open(a).destinationCaption(),
              QStringLiteral("Este registo pertence a este espaço. A equipa e os projetos são locais."));

    // A space that is no longer in the campus: nothing to offer.
    m.setDestination(uuidText(newId()));
    EXPECT_TRUE(m.targetData().tasks.isEmpty());
    EXPECT_TRUE(m.localAgents().isEmpty());
    // The name falls back to the active space although the data is empty, so the name alone does
    // not show that the destination is missing.
    EXPECT_EQ(m.targetName(), QStringLiteral("Estúdio"));
    EXPECT_EQ(labels(m.projectOptions()), QStringList{QStringLiteral("Sem projeto")});
}

TEST_F(EditorModel, ChangingTheDestinationDropsTheChoicesOfTheOldSpace)
{
    // Mixes choices that only make sense inside the studio (project, agent, parent, dependency)
    // with content that can travel (block, steps, comments, priority).
    WorkTask t(QStringLiteral("Nova"));
    t.projectID = livre.id;
    t.agentID = marta.id;
    t.owner = marta.name;
    t.parentID = a.id;
    t.dependencyIDs = QList<QUuid>{c.id};
    t.blockedReason = QStringLiteral("x");
    t.checks = QList<WorkCheck>{WorkCheck(QStringLiteral("passo"))};
    t.comments = QList<WorkComment>{WorkComment(QStringLiteral("nota"), clock.now())};
    t.priority = WorkPriority::high;
    Model m = open(t);

    // Setting the current value again must not run the clearing step, or a repeated selection
    // would wipe the user's choices.
    m.setDestination(uuidText(studio)); // the same text is no change
    EXPECT_EQ(m.parent, uuidText(a.id));

    m.setDestination(uuidText(office));
    EXPECT_TRUE(m.project.isEmpty());
    EXPECT_TRUE(m.client.isEmpty());
    EXPECT_TRUE(m.parent.isEmpty());
    EXPECT_TRUE(m.dependencies.isEmpty());
    // Marta belongs to the studio, so the receiver goes back to the user along with the owner.
    // Keeping her would name an agent whom the new space does not have.
    EXPECT_EQ(m.assignment, Model::you());
    EXPECT_EQ(m.owner, Model::you());
    // From here on the fields refer to nothing in the old space, so they survive the move.
    EXPECT_EQ(m.checks.size(), 1);
    EXPECT_EQ(m.comments.size(), 1);
    EXPECT_EQ(m.blocked, QStringLiteral("x"));
    EXPECT_EQ(m.priority, WorkPriority::high);
    EXPECT_EQ(m.targetName(), QStringLiteral("Gabinete pessoal"));
    // The picker already lists the agents of the office, which shows that the options follow the
    // destination and not the space the editor was opened in.
    EXPECT_EQ(labels(m.assignmentOptions()).last(),
              QStringLiteral("Assistente executivo · Prioridades, briefing e preparação de trabalho"));
}

// ---- What the pickers offer ---------------------------------------------

TEST_F(EditorModel, TheReceiverPickerOffersTheUserReceptionAndTheActiveAgents)
{
    const QString me = QStringLiteral("Eu"), queue = QStringLiteral("Receção · aguardar distribuição");
    const QString martaEntry = QStringLiteral("Marta · Design"), ruiEntry = QStringLiteral("Rui · suspenso");
    const QString reception = QStringLiteral(
        "Fica na fila de triagem deste espaço. A distribuição pelo rececionista ainda não é automática.");
    const QString agentLine = QStringLiteral(
        "A tarefa ficará atribuída a este agente. Em Agentes, podes rever o contexto e iniciar uma proposta em texto.");

    Model m = open(WorkTask(QStringLiteral("T")));
    EXPECT_EQ(labels(m.assignmentOptions()), (QStringList{me, queue, martaEntry}));
    // Tags run parallel to the labels. The first two are fixed markers of the model and the rest
    // are agent ids in text form.
    EXPECT_EQ(tags(m.assignmentOptions()), (QStringList{Model::you(), Model::reception(), uuidText(marta.id)}));
    EXPECT_FALSE(m.assignmentNote());
    EXPECT_FALSE(m.hasNoActiveAgents());

    m.assignment = Model::reception();
    EXPECT_EQ(m.assignmentNote(), reception);

    // Rui was missing from the list above. A suspended agent is listed only while chosen, so that
    // the picker can display its current value.
    m.assignment = uuidText(rui.id); // the current choice keeps a suspended agent listed
    EXPECT_EQ(labels(m.assignmentOptions()), (QStringList{me, queue, martaEntry, ruiEntry}));
    EXPECT_EQ(m.assignmentNote(), agentLine);

    const QUuid gone = newId();
    m.assignment = uuidText(gone);
    // An id without an agent gets an entry of its own at the end, again to give the current choice
    // a label. Its tag keeps the id, so showing the picker does not alter the value.
    EXPECT_EQ(m.assignmentOptions().last(),
              (EditorChoice{QStringLiteral("Agente indisponível · escolhe outro"), uuidText(gone)}));
    EXPECT_EQ(m.assignmentNote(), agentLine);

    WorkTask old(QStringLiteral("T"));
    old.owner = QStringLiteral("Joana");
    Model legacy = open(old);
    // The old owner sits after the two fixed entries and before the agents.
    EXPECT_EQ(legacy.assignmentOptions().at(2),
              (EditorChoice{QStringLiteral("Joana · registo anterior"), Model::legacy()}));
    EXPECT_FALSE(legacy.assignmentNote());
    // The legacy entry lasts only while it is the choice: after switching to the user it is no
    // longer offered.
    legacy.assignment = Model::you();
    EXPECT_EQ(labels(legacy.assignmentOptions()), (QStringList{me, queue, martaEntry}));

    // Only suspended agents left: the no-agents line shows.
    ASSERT_TRUE(committed(*store, [&](World &w) { w.bots.removeFirst(); }));
    // m was opened before the commit and still gives the new answer, because it asks the store
    // each time. Only Rui is left, and a suspended agent does not count as active.
    EXPECT_TRUE(m.hasNoActiveAgents());
}

TEST_F(EditorModel, ProjectsClientsAndParentsFollowStoredOrderAndArchiving)
{
    Model m = open(WorkTask(QStringLiteral("T")));
    EXPECT_EQ(labels(m.projectOptions()),
              (QStringList{QStringLiteral("Sem projeto"), QStringLiteral("Site"), QStringLiteral("Livre")}));
    // The archived project appears at its stored place, between Site and Livre, and not at the end
    // of the list.
    m.project = uuidText(arquivo.id); // a task's archived project stays listed
    EXPECT_EQ(labels(m.projectOptions()), (QStringList{QStringLiteral("Sem projeto"), QStringLiteral("Site"),
                                                       QStringLiteral("Arquivo"), QStringLiteral("Livre")}));

    EXPECT_EQ(labels(m.parentOptions()),
              (QStringList{QStringLiteral("Sem tarefa principal"), QStringLiteral("A"), QStringLiteral("C")}));
    // The entry for no parent has an empty tag, the same value the parent field holds when nothing
    // is chosen.
    EXPECT_EQ(tags(m.parentOptions()).first(), QString());
    // The task itself is never offered.
    EXPECT_EQ(labels(open(a).parentOptions()),
              (QStringList{QStringLiteral("Sem tarefa principal"), QStringLiteral("C")}));

    WorkProject p = livre;
    // Points the project at an archived client, which is listed for as long as it is selected.
    // Clearing the field below takes it off the list.
    p.clientID = velha.id;
    Model project = open(p);
    EXPECT_EQ(labels(project.clientOptions()),
              (QStringList{QStringLiteral("Sem associação"), QStringLiteral("Ana"), QStringLiteral("Velha")}));
    project.client.clear();
    EXPECT_EQ(labels(project.clientOptions()), (QStringList{QStringLiteral("Sem associação"), QStringLiteral("Ana")}));
}

TEST_F(EditorModel, DependenciesOnTasksNoLongerOfferedCanOnlyBeSwitchedOff)
{
    const QUuid gone = newId();
    WorkTask t(QStringLiteral("T"));
    // One archived task, one that can be offered and one id without a task, in this order.
    t.dependencyIDs = QList<QUuid>{b.id, c.id, gone};
    Model m = open(t);
    // Tasks on offer come first in stored order, whether on or off; the remaining dependencies
    // follow in the order of the id list. The last two values of each row say whether it is on and
    // whether it may be switched on.
    EXPECT_EQ(m.dependencyToggles(),
              (QList<DependencyToggle>{{a.id, QStringLiteral("A"), false, true},
                                       {c.id, QStringLiteral("C"), true, true},
                                       {b.id, QStringLiteral("B · arquivada"), true, false},
                                       {gone, QStringLiteral("Tarefa indisponível"), true, false}}));
    // The editor does not drop the two invalid ids by itself. They must be switched off before the
    // save is accepted.
    EXPECT_FALSE(m.save());
    EXPECT_EQ(m.error, QStringLiteral("Dependência inválida ou fora deste espaço."));
    m.setDependency(b.id, false);
    m.setDependency(gone, false);
    // Once off, B and the missing task leave the list, since nothing would allow switching them on
    // again. A and C remain.
    EXPECT_EQ(m.dependencyToggles().size(), 2);
    EXPECT_TRUE(stored(*store, m.save())) << m.error.toStdString();

    // Off and on again moves the id to the end, never twice.
    m.setDependency(a.id, true);
    // Starting from C, A: switching C off leaves A, switching it on gives A, C, and the repeated
    // call changes nothing.
    m.setDependency(c.id, false);
    m.setDependency(c.id, true);
    m.setDependency(c.id, true);
    EXPECT_EQ(m.dependencies, (QList<QUuid>{a.id, c.id}));
}

TEST_F(EditorModel, StepsAndCommentsAreKeptAsTypedAndCounted)
{
    Model m = open(WorkTask(QStringLiteral("T")));
    EXPECT_EQ(m.checklistTitle(), QStringLiteral("Checklist · 0/0"));
    EXPECT_EQ(m.commentsTitle(), QStringLiteral("Comentários · 0"));
    // Empty text, spaces and line breaks or tabs all count as blank, so none of them can become a
    // step or a comment.
    for (const QString &blank : {QString(), QStringLiteral("  "), QStringLiteral(" \n\t")}) {
        m.newCheck = blank;
        m.newComment = blank;
        EXPECT_FALSE(m.canAddCheck());
        EXPECT_FALSE(m.canAddComment());
    }
    // The outer spaces are there to show that the text is tested for blankness but stored
    // untrimmed.
    m.newCheck = QStringLiteral("  rascunho ");
    m.addCheck();
    m.newCheck = QStringLiteral("rever");
    m.addCheck();
    // Ticked directly on the list; the title counts the steps when asked, giving 1/2 without any
    // further call.
    m.checks[0].done = true;
    EXPECT_TRUE(m.newCheck.isEmpty());
    EXPECT_EQ(m.checks.last().title, QStringLiteral("rever"));
    EXPECT_EQ(m.checks.first().title, QStringLiteral("  rascunho "));
    EXPECT_EQ(m.checklistTitle(), QStringLiteral("Checklist · 1/2"));

    // Sets the time that the comments take when added, which the formatted line at the end shows
    // as 10:05.
    clock.set(Days::local(2026, 12, 13, 10, 5));
    m.newComment = QStringLiteral(" ok ");
    m.addComment();
    // The same text again must give a second comment with its own id, so comments are not merged
    // by content.
    m.newComment = QStringLiteral(" ok ");
    m.addComment();
    EXPECT_EQ(m.comments.size(), 2);
    EXPECT_NE(m.comments[0].id, m.comments[1].id);
    EXPECT_EQ(m.commentsTitle(), QStringLiteral("Comentários · 2"));
    EXPECT_EQ(Model::commentLine(m.comments[0]), QStringLiteral("13 de dez. de 2026, 10:05 ·  ok "));
}

// ---- Saving ---------------------------------------------------------------

// A record opened in the studio, changed, then saved: the refusal and its text.
struct Refusal {
    // Names the case in failure output, since one loop runs the whole table.
    const char *what;
    WorkspaceRecord record;
    // Runs after load() and before save(), so it changes the working copy as a user would. The
    // parameter is the model itself; captured records supply the ids.
    std::function<void(WorkspaceEditorModel &)> edit;
    QString want;
};

TEST_F(EditorModel, TheEditorsOwnGuardsComeFirstAndStoreNothing)
{
    // The encoded world is compared byte by byte at the end, which catches any stored change and
    // not just one to the record being saved.
    const QByteArray before = WorldCodec::encode(store->world());
    const QString changed = QStringLiteral("O espaço mudou. Fecha este formulário e volta a abrir.");
    const QString order = QStringLiteral("O fim deve ser posterior ao início.");
    const WorkEvent e(QStringLiteral("Reunião"), Days::local(2026, 12, 14, 9));

    // An end equal to the start is refused as well as an earlier one: the end must be strictly
    // later.
    const Refusal cases[] = {
        {"end equal to start", e, [](Model &m) { m.endDate = m.date; }, order},
        {"end before start", e, [](Model &m) { m.endDate = m.date.addSeconds(-60); }, order},
        {"a task whose destination reads as no space", WorkTask(QStringLiteral("T")),
         [](Model &m) { m.setDestination(QString()); }, QStringLiteral("Escolhe um espaço de destino.")},
    };
    for (const Refusal &c : cases) {
        Model m = open(c.record);
        c.edit(m);
        EXPECT_FALSE(m.save()) << c.what;
        EXPECT_EQ(m.error, c.want) << c.what;
        // The field that answers for it, which the sheet shows it beside.
        EXPECT_EQ(m.errorField, c.want == order ? Model::Field::end : Model::Field::destination) << c.what;
    }

    // The space comes first, however wrong the times.
    Model elsewhere = open(e, office);
    // Makes the times wrong too. The office is not the active space, so the message about the
    // space must win over the one about the end.
    elsewhere.endDate = elsewhere.date;
    EXPECT_FALSE(elsewhere.save());
    EXPECT_EQ(elsewhere.error, changed);
    // No single input can put this right, so no field is marked.
    EXPECT_EQ(elsewhere.errorField, Model::Field::none);
    Model loose = open(WorkNote(QStringLiteral("N")), std::nullopt);
    EXPECT_FALSE(loose.save());
    EXPECT_EQ(loose.error, changed);
    EXPECT_EQ(WorldCodec::encode(store->world()), before);
    // These refusals happen before the store is asked to commit, so it has no error of its own to
    // show.
    EXPECT_FALSE(store->error());

    // The same guard after the active space changed under an open editor.
    Model note = open(WorkNote(QStringLiteral("N")));
    // The note was opened while the studio was active. save() must compare with the space active
    // now, or the note could be written while the user is looking at another one.
    opened(*store, office);
    EXPECT_FALSE(note.save());
    EXPECT_EQ(note.error, changed);
}

TEST_F(EditorModel, WithoutAnActiveSpaceEachKindAsksForItsSpace)
{
    // With no active space there is nothing to fall back on, so the editor has to ask for one.
    ASSERT_TRUE(committed(*store, [](World &w) { w.activeSpaceID.reset(); }));
    Model note = open(WorkInbox(QStringLiteral("Pedido"), Instant{0}), std::nullopt);
    EXPECT_FALSE(note.save());
    EXPECT_EQ(note.error, QStringLiteral("Escolhe um espaço."));
    Model task = open(WorkTask(QStringLiteral("T")), std::nullopt);
    EXPECT_FALSE(task.save());
    // A task has a destination of its own, and its message asks for that instead of for a space in
    // general.
    EXPECT_EQ(task.error, QStringLiteral("Escolhe um espaço de destino."));
    // A destination that is no space of the campus: the world's own message.
    task.setDestination(uuidText(newId()));
    EXPECT_FALSE(task.save());
    EXPECT_EQ(task.error, QStringLiteral("O espaço de destino já não existe."));
}

TEST_F(EditorModel, RefusalsInsideTheCommitShowTheWorldsMessage)
{
    // X depends on Y, Y on X; a subtask S of A; D, whose agent run awaits review.
    WorkTask y(QStringLiteral("Y")), x(QStringLiteral("X")), s(QStringLiteral("S")), d(QStringLiteral("D"));
    // Only this half of the ring is stored. The case on X adds the other half, X to Y, and the
    // save must then find the path back from Y to X.
    y.dependencyIDs = QList<QUuid>{x.id};
    s.parentID = a.id;
    AgentRun run(d.id, marta.id, QStringLiteral("modelo"), Instant{0});
    // The state that blocks finishing D: the result of the run has to be approved first.
    run.state = RunState::review;
    for (const WorkTask &t : {x, y, s, d})
        putTask(t);
    // Done before the snapshot below, so that only the refused saves can make the final comparison
    // fail.
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &w) { w.runs = QList<AgentRun>{run}; }));
    const WorkTask fresh(QStringLiteral("T"));
    const WorkEvent meeting(QStringLiteral("E"), clock.now());
    const QString gate = QStringLiteral("Resolve os bloqueios e conclui a checklist antes de terminar a tarefa.");

    const Refusal cases[] = {
        {"an agent of another space", fresh, [](Model &m) { m.assignment = uuidText(newId()); },
         QStringLiteral("O agente não pertence ao espaço escolhido.")},
        {"a suspended agent newly given", fresh, [&](Model &m) { m.assignment = uuidText(rui.id); },
         QStringLiteral("Este agente está suspenso. Escolhe outro responsável.")},
        {"an archived parent", fresh, [&](Model &m) { m.parent = uuidText(b.id); },
         QStringLiteral("A tarefa principal é inválida ou pertence a outro espaço.")},
        {"its own subtask as parent", a, [&](Model &m) { m.parent = uuidText(s.id); },
         QStringLiteral("A hierarquia de subtarefas criaria um ciclo.")},
        {"an archived dependency", fresh, [&](Model &m) { m.setDependency(b.id, true); },
         QStringLiteral("Dependência inválida ou fora deste espaço.")},
        {"a ring of dependencies", x, [&](Model &m) { m.setDependency(y.id, true); },
         QStringLiteral("Estas dependências criariam um ciclo.")},
        {"done while the run awaits review", d, [](Model &m) { m.status = WorkStatus::done; },
         QStringLiteral("Revê e aprova primeiro o resultado em Agentes.")},
        {"done with an open subtask", a, [](Model &m) { m.status = WorkStatus::done; },
         QStringLiteral("Conclui primeiro as subtarefas desta tarefa.")},
        {"done with a block made of a space", c, [](Model &m) { m.blocked = QStringLiteral(" "); }, gate},
        {"done with an open dependency", fresh,
         [&](Model &m) {
             // The task is not stored yet, so the gate has to judge the status and the dependency
             // as edited, both in the same save.
             m.status = WorkStatus::done;
             m.setDependency(a.id, true);
         },
         gate},
        {"a project's archived client", livre, [&](Model &m) { m.client = uuidText(velha.id); },
         QStringLiteral("O cliente não pertence ao espaço ou está arquivado.")},
        {"an appointment's task gone", meeting, [](Model &m) { m.eventTask = uuidText(newId()); },
         QStringLiteral("A tarefa associada já não está disponível neste espaço.")},
        {"an appointment's client gone", meeting, [](Model &m) { m.client = uuidText(newId()); },
         QStringLiteral("O cliente associado já não está disponível neste espaço.")},
    };
    const QByteArray before = WorldCodec::encode(store->world());
    for (const Refusal &c : cases) {
        Model m = open(c.record);
        c.edit(m);
        EXPECT_FALSE(m.save()) << c.what;
        EXPECT_EQ(m.error, c.want) << c.what;
        // The message reaches the store as well as the editor, which tells these refusals apart
        // from the editor's own guards.
        EXPECT_EQ(store->error(), c.want) << c.what;
    }
    // Holds after all the refusals together: a commit that fails part of the way must leave
    // nothing behind.
    EXPECT_EQ(WorldCodec::encode(store->world()), before);
}

TEST_F(EditorModel, ASavedTaskCarriesEveryListAndItsReceiver)
{
    Model m = open(WorkTask(QStringLiteral("T")));
    // The title loses its outer spaces and line break on saving, while the detail is kept exactly
    // as typed, as the values read back below show.
    m.title = QStringLiteral("  Preparar proposta \n");
    m.detail = QStringLiteral("  linha\n");
    ASSERT_TRUE(stored(*store, m.save())) << m.error.toStdString();
    EXPECT_EQ(store->message(), QStringLiteral("Tarefa guardado em Estúdio."));

    const std::optional<WorkTask> saved = storedTask(m.record().id(), studio);
    ASSERT_TRUE(saved);
    // Looking at the JSON shows whether a key is written at all, a difference the record's own
    // fields need not reveal.
    const QJsonObject json = QJsonDocument::fromJson(json::encode(*saved)).object();
    EXPECT_EQ(json.value("title").toString(), QStringLiteral("Preparar proposta"));
    EXPECT_EQ(json.value("detail").toString(), QStringLiteral("  linha\n"));
    EXPECT_EQ(json.value("receptionRequested"), QJsonValue(false));
    // A new task writes its empty lists as empty arrays instead of leaving the keys out.
    for (const char *empty : {"checks", "dependencyIDs", "comments"})
        EXPECT_EQ(json.value(empty), QJsonValue(QJsonArray())) << empty;
    EXPECT_EQ(json.value("blockedReason"), QJsonValue(QString()));
    // For the date, the agent and the parent it is the other way round: without a value the key is
    // absent.
    EXPECT_FALSE(json.contains("due"));
    EXPECT_FALSE(json.contains("agentID"));
    EXPECT_FALSE(json.contains("parentID"));

    // The assignment decides all three stored fields. The typed owner counts only for a legacy
    // receiver: with the user chosen, "Joana" is replaced by "Tu".
    struct Case {
        QString assignment, owner;
        std::optional<QUuid> agent;
        bool reception;
        QString wantOwner;
    } cases[] = {
        {Model::reception(), QStringLiteral("Tu"), std::nullopt, true, QStringLiteral("Receção")},
        {uuidText(marta.id), QStringLiteral("Tu"), marta.id, false, QStringLiteral("Marta")},
        {Model::legacy(), QStringLiteral("Joana"), std::nullopt, false, QStringLiteral("Joana")},
        {Model::you(), QStringLiteral("Joana"), std::nullopt, false, QStringLiteral("Tu")},
    };
    for (const Case &c : cases) {
        WorkTask t(QStringLiteral("R"));
        // Gives the task a deadline at first, so that its absence after saving comes from
        // switching hasDate off.
        t.due = Days::local(2026, 12, 20);
        Model r = open(t);
        r.assignment = c.assignment;
        r.owner = c.owner;
        r.hasDate = false; // switched off: the deadline goes
        ASSERT_TRUE(stored(*store, r.save())) << r.error.toStdString();
        const std::optional<WorkTask> got = storedTask(t.id, studio);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->owner, c.wantOwner);
        EXPECT_EQ(got->agentID, c.agent);
        EXPECT_EQ(got->receptionRequested, c.reception);
        EXPECT_FALSE(got->due);
    }
}

TEST_F(EditorModel, ANewTaskGoesOnlyToTheChosenSpace)
{
    WorkTask t(QStringLiteral("Levar"));
    Model m = open(t);
    // The studio stays the active space. A new task may be saved to another space, which the
    // editor refuses for a note or an appointment.
    m.setDestination(uuidText(office));
    ASSERT_TRUE(stored(*store, m.save())) << m.error.toStdString();
    EXPECT_TRUE(storedTask(t.id, office));
    // Checks the other space too, as a copy left in the studio would not show up in the check
    // above.
    EXPECT_FALSE(storedTask(t.id, studio));
    EXPECT_EQ(store->message(), QStringLiteral("Tarefa guardado em Gabinete pessoal."));
}

TEST_F(EditorModel, AnAllDayAppointmentRunsFromMidnightToMidnightAcrossAClockChange)
{
    // The local day has 23 hours when clocks go forward, 25 when they go back and 24 otherwise.
    // The first two rows need a local time zone that changes its clocks on these dates, as in the
    // European Union.
    struct Case {
        QDate day;
        double hours;
    } cases[] = {{QDate(2026, 3, 29), 23}, {QDate(2026, 10, 25), 25}, {QDate(2026, 12, 14), 24}};
    for (const Case &c : cases) {
        WorkEvent e(QStringLiteral("Feira"), Days::local(c.day.year(), c.day.month(), c.day.day(), 15, 30));
        Model m = open(e);
        m.allDay = true;
        // An end before the start would be refused for a timed appointment. For an all-day one the
        // save must ignore it and work out its own end.
        m.endDate = m.date.addSeconds(-3600); // shown but not used
        ASSERT_TRUE(stored(*store, m.save())) << m.error.toStdString();
        const WorkEvent saved = studioData().events.last();
        EXPECT_EQ(saved.id, e.id);
        // The 15:30 of the opened record is dropped and the day starts at local midnight.
        EXPECT_EQ(saved.date, Days::local(c.day.year(), c.day.month(), c.day.day()));
        ASSERT_TRUE(saved.endDate);
        // The end is the start of the following day, found through the calendar. Adding 24 hours
        // would miss midnight on the days when the clocks change.
        EXPECT_EQ(saved.endDate->toDateTime(), c.day.addDays(1).startOfDay());
        // For 29 March this is 23 * 3600 = 82800 seconds, for 25 October 90000.
        EXPECT_DOUBLE_EQ(saved.endDate->seconds - saved.date.seconds, c.hours * 3600) << c.day.toString().toStdString();
        EXPECT_EQ(saved.allDay, true);
        EXPECT_EQ(saved.recurrence, QStringLiteral("Não repetir"));
    }
    EXPECT_EQ(store->message(), QStringLiteral("Compromisso guardado em Estúdio."));
}

TEST_F(EditorModel, AnAppointmentTakesTheProjectAndClientOfItsTask)
{
    WorkEvent e(QStringLiteral("Bloco"), Days::local(2026, 12, 14, 9));
    Model m = open(e);
    // Chosen on purpose to disagree with the task set next. The saved project is Site, so the
    // task's project replaces the one picked by hand.
    m.project = uuidText(livre.id);
    m.eventTask = uuidText(a.id); // a task of Site, whose client is Ana
    m.recurrence = QStringLiteral("Mensal");
    ASSERT_TRUE(stored(*store, m.save())) << m.error.toStdString();
    const WorkEvent saved = studioData().events.last();
    EXPECT_EQ(saved.projectID, site.id);
    EXPECT_EQ(saved.clientID, ana.id);
    EXPECT_EQ(saved.taskID, a.id);
    // No end was entered, so the hour proposed on opening is what gets saved.
    EXPECT_EQ(saved.endDate, e.date.addSeconds(3600));
    EXPECT_EQ(saved.allDay, false);
    EXPECT_EQ(saved.recurrence, QStringLiteral("Mensal"));
}

TEST_F(EditorModel, NotesKeepTheirPlaceAndInboxRequestsReportTheirKind)
{
    WorkNote first(QStringLiteral("Primeira")), second(QStringLiteral("Segunda"));
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) { d.notes = {first, second}; }));
    // Edits the first of two notes, so a save that removed the note and appended it again would
    // show up as a changed order.
    Model edit = open(first);
    edit.detail = QStringLiteral("**novo**");
    ASSERT_TRUE(stored(*store, edit.save()));
    Model fresh = open(WorkNote(QStringLiteral("Terceira")));
    ASSERT_TRUE(stored(*store, fresh.save()));
    EXPECT_EQ(store->message(), QStringLiteral("Nota guardado em Estúdio."));
    const QList<WorkNote> notes = studioData().notes;
    ASSERT_EQ(notes.size(), 3);
    EXPECT_EQ(notes[0].text, QStringLiteral("**novo**"));
    // A note with a new id goes to the end, after the two stored ones.
    EXPECT_EQ(notes[2].title, QStringLiteral("Terceira"));

    // A request that came by mail. The test changes only its title, so the source and the external
    // id must pass through the save unchanged.
    WorkInbox mail(QStringLiteral("Orçamento"), clock.now(), QStringLiteral("corpo"), WorkInbox::mailSource());
    mail.externalID = QStringLiteral("imap:42");
    Model request = open(mail);
    request.title = QStringLiteral("Orçamento pedido");
    ASSERT_TRUE(stored(*store, request.save()));
    // The message names the kind of record with a fixed text, so it says manual even for this mail
    // request.
    EXPECT_EQ(store->message(), QStringLiteral("Pedido manual guardado em Estúdio."));
    const WorkInbox saved = studioData().inbox.last();
    EXPECT_EQ(saved.title, QStringLiteral("Orçamento pedido"));
    EXPECT_EQ(saved.source, WorkInbox::mailSource());
    EXPECT_EQ(saved.externalID, QStringLiteral("imap:42"));
}

TEST_F(EditorModel, WithoutADatabaseTheStoresTextReachesTheEditor)
{
    // The folder is set up so that the store cannot open its database; the assertion below makes
    // sure of it before the save is tried.
    Store broken(Store::Options{blockedFolder(dir.path()), &clock});
    ASSERT_FALSE(broken.hasDatabase());
    Model m(broken, WorkTask(QStringLiteral("T")), std::nullopt);
    m.load();
    // Without a destination the editor would answer with its own request to choose one, and the
    // store's message would never be reached.
    m.setDestination(uuidText(newId()));
    EXPECT_FALSE(m.save());
    // Only the start is compared, as the reason after "Motivo: " comes from the failed opening and
    // is not fixed by this test.
    EXPECT_TRUE(m.error.startsWith(QStringLiteral("A base de dados não está disponível. Reinicia a aplicação depois de resolver o erro.\nMotivo: ")))
        << m.error.toStdString();
}
