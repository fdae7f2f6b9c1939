/*
 * Checks the WorkArea functions against a world built in memory: task filters and search, card
 * lines, grid cells, status changes, approvals and the inbox. Each test makes its own Space, puts
 * records into its data and compares the returned titles and labels with literal text, so order
 * and wording both count. Time enters through fixed instants, which keeps due dates independent of
 * the day the tests run. Tests that edit a copied task must write it back into the list before a
 * function that looks it up by id can see the change.
 */
#include "testing.h"

#include "core/error.h"
#include "core/identity.h"
#include "core/date_text.h"
#include "dashboard/work_area.h"
#include "records/inbox_conversion.h"

namespace {

using namespace WorkArea;

// Takes a day of December 2026 in local time; onDay(13, 8) is 08:00 on the 13th, two hours before
// areaNow.
Instant onDay(int day, int hour, int minute = 0) { return Days::local(2026, 12, day, hour, minute); }
const Instant areaNow = onDay(13, 10);

// One active space with two agents, the second suspended.
struct Space {
    World world;
    Bot ana{QStringLiteral("Ana"), QStringLiteral("Design"), QStringLiteral("Criativo"), QStringLiteral("Azul"), QString()};
    Bot rui{QStringLiteral("Rui"), QStringLiteral("Contas"), QStringLiteral("Finanças"), QStringLiteral("Verde"), QString()};

    // Gives world.work a value, which data() needs before it may dereference it. ana and rui stay
    // as members so that tests can refer to the agents by their ids.
    Space()
    {
        CampusSpace s(QStringLiteral("Loja"), {}, {}, Studio());
        world.spaces = QList<CampusSpace>{s};
        world.activeSpaceID = s.id;
        world.spaceName = s.name;
        // Has to precede the assignment to world.bots, because the list holds copies; setting it
        // later would leave the listed Rui active.
        rui.suspended = true;
        world.bots = {ana, rui};
        world.work = WorkspaceData();
    }
    WorkspaceData &data() { return *world.work; }
    // Returns a reference into the list, which the next append may move. Finish with one task
    // before adding another, or take a copy and assign it back to tasks.last().
    WorkTask &add(const QString &title)
    {
        data().tasks.append(WorkTask(title));
        return data().tasks.last();
    }
    QList<QString> titles(const QList<WorkTask> &tasks) { return pluck(tasks, &WorkTask::title); }
};

TEST(TaskArea, FiltersByResponsibleArchiveAndSearch)
{
    Space s;
    s.add(QStringLiteral("Mine"));
    WorkTask &legacy = s.add(QStringLiteral("Legacy"));
    legacy.owner = QStringLiteral("Marta");
    WorkTask &agent = s.add(QStringLiteral("Agent"));
    agent.agentID = s.ana.id;
    // Carries both an agent and a reception request, so the filter for Ana and the one for
    // reception must each return it.
    WorkTask &both = s.add(QStringLiteral("Both"));
    both.agentID = s.ana.id;
    both.receptionRequested = true;
    WorkTask &reception = s.add(QStringLiteral("Reception"));
    reception.receptionRequested = true;
    // Its agent id matches no bot. The task still shows under the general filter, and its owner
    // label says the agent is unavailable.
    WorkTask &gone = s.add(QStringLiteral("Gone"));
    gone.agentID = newId();
    WorkTask &old = s.add(QStringLiteral("Old"));
    old.archived = true;

    EXPECT_EQ(s.titles(tasks(s.world, allFilter(), false, {})),
              (QList<QString>{"Mine", "Legacy", "Agent", "Both", "Reception", "Gone"}));
    // Legacy is left out although it has no agent: an owner text with another name is enough to
    // keep a task from being the user's own.
    EXPECT_EQ(s.titles(tasks(s.world, youFilter(), false, {})), QList<QString>{"Mine"});
    EXPECT_EQ(s.titles(tasks(s.world, receptionFilter(), false, {})), (QList<QString>{"Both", "Reception"}));
    EXPECT_EQ(s.titles(tasks(s.world, uuidText(s.ana.id), false, {})), (QList<QString>{"Agent", "Both"}));
    // The archive shows archived tasks instead of the others.
    EXPECT_EQ(s.titles(tasks(s.world, allFilter(), true, {})), QList<QString>{"Old"});

    // The search looks at the owner label too; the query is not trimmed.
    EXPECT_EQ(s.titles(tasks(s.world, allFilter(), false, QStringLiteral("ana"))), (QList<QString>{"Agent"}));
    // Both is found here but not by the search for "ana" above, since the reception request takes
    // precedence over the agent in the owner label.
    EXPECT_EQ(s.titles(tasks(s.world, allFilter(), false, QStringLiteral("Receção"))), (QList<QString>{"Both", "Reception"}));
    EXPECT_EQ(s.titles(tasks(s.world, allFilter(), false, QStringLiteral("indisponível"))), QList<QString>{"Gone"});
    EXPECT_EQ(tasks(s.world, allFilter(), false, QStringLiteral("  ")).size(), 6); // every detail is empty
    EXPECT_TRUE(tasks(s.world, allFilter(), false, QStringLiteral("recepcao")).isEmpty());

    const auto entries = assigneeEntries(s.world);
    // Stops the test on a wrong size, as the lines below index up to entry 4. That last entry is
    // Rui, so suspension does not remove an agent from the filter choices.
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries[2], std::make_pair(QStringLiteral("Receção · triagem"), QStringLiteral("Reception")));
    EXPECT_EQ(entries[4], std::make_pair(QStringLiteral("Rui"), uuidText(s.rui.id)));
}

TEST(TaskCard, ShowsOnlyTheLinesThatApply)
{
    Space s;
    WorkTask plain = s.add(QStringLiteral("Plain"));
    const CardLines bare = CardContext(s.world, areaNow).lines(plain);
    // lineCount() leaves out the owner and the status, which have text even on a bare card.
    EXPECT_EQ(bare.lineCount(), 0);
    EXPECT_EQ(bare.owner, QStringLiteral("Tu"));
    EXPECT_EQ(bare.status, QStringLiteral("Por fazer"));

    WorkProject project(QStringLiteral("Catálogo"));
    // Archiving must not hide the name: the full card below still shows this project, and the
    // archived parent too.
    project.archived = true;
    s.data().projects.append(project);
    WorkTask parent = s.add(QStringLiteral("Parent"));
    parent.archived = true;
    s.data().tasks.last() = parent;
    WorkTask doneArchived = s.add(QStringLiteral("Done but archived"));
    doneArchived.status = WorkStatus::done;
    doneArchived.archived = true;
    s.data().tasks.last() = doneArchived;
    WorkTask done = s.add(QStringLiteral("Done"));
    done.status = WorkStatus::done;
    s.data().tasks.last() = done;

    WorkTask t(QStringLiteral("Full"));
    t.parentID = parent.id;
    t.blockedReason = QStringLiteral("  ");
    // A done but archived task, a done task and an id of no task: three ids, of which the card
    // counts one as still awaited.
    t.dependencyIDs = QList<QUuid>{doneArchived.id, done.id, newId()};
    t.checks = QList<WorkCheck>{WorkCheck(QStringLiteral("a"), true), WorkCheck(QStringLiteral("b")), WorkCheck(QStringLiteral("c"))};
    t.projectID = project.id;
    t.agentID = s.rui.id;
    t.due = onDay(12, 9);
    // The stored copy is not updated by the later edits to t. The cards below change all the same,
    // because lines() reads the task it is given.
    s.data().tasks.append(t);
    const CardLines full = CardContext(s.world, areaNow).lines(t);
    EXPECT_EQ(full.parent, QStringLiteral("Subtarefa de Parent"));
    EXPECT_EQ(full.blockReason, QStringLiteral("  ")); // spaces are a reason
    EXPECT_EQ(full.dependencies, QStringLiteral("Aguarda 1 dependências"));
    EXPECT_EQ(full.checklist, QStringLiteral("Checklist · 1/3"));
    EXPECT_EQ(full.project, QStringLiteral("Catálogo"));
    EXPECT_EQ(full.owner, QStringLiteral("Rui"));
    EXPECT_EQ(full.assignment, QStringLiteral("Agente suspenso"));
    EXPECT_EQ(full.due, QStringLiteral("12 de dez. de 2026"));
    EXPECT_TRUE(full.overdue);

    // Empty reason and checklist: no line; due earlier today: not overdue.
    t.blockedReason = QString();
    t.checks = QList<WorkCheck>{};
    t.due = onDay(13, 8);
    const CardLines light = CardContext(s.world, areaNow).lines(t);
    EXPECT_FALSE(light.blockReason);
    EXPECT_FALSE(light.checklist);
    EXPECT_FALSE(light.overdue);
    // Puts back the date that was overdue on the full card, so only the done status can explain
    // why the flag is now off. It also silences the suspended agent line, though Rui is still
    // suspended.
    t.due = onDay(12, 9);
    t.status = WorkStatus::done;
    const CardLines finished = CardContext(s.world, areaNow).lines(t);
    EXPECT_FALSE(finished.overdue);
    EXPECT_FALSE(finished.assignment);

    WorkTask reception(QStringLiteral("R"));
    reception.receptionRequested = true;
    EXPECT_EQ(CardContext(s.world, areaNow).lines(reception).assignment, QStringLiteral("Aguarda triagem local"));
    EXPECT_EQ(CardContext(s.world, areaNow).lines(reception).owner, QStringLiteral("Receção · por distribuir"));
}

TEST(TaskCard, StatusGoesThroughTheGateAndArchiveFlips)
{
    Space s;
    WorkTask t = s.add(QStringLiteral("Checklist"));
    t.checks = QList<WorkCheck>{WorkCheck(QStringLiteral("a"))};
    s.data().tasks.last() = t;

    // The refused change is tried on a copy, so whatever it does before throwing cannot affect the
    // checks on s.world.
    World copy = s.world;
    try {
        setStatus(copy, t.id, WorkStatus::done);
        FAIL() << "the gate let an unticked checklist through";
    } catch (const WorkspaceError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Resolve os bloqueios e conclui a checklist antes de terminar a tarefa."));
    }
    // The checklist is still unticked here: it holds back done, but not review.
    setStatus(s.world, t.id, WorkStatus::review);
    EXPECT_EQ(s.data().tasks[0].status, WorkStatus::review);
    setStatus(s.world, newId(), WorkStatus::done); // unknown: nothing, no error

    toggleArchived(s.data(), t.id);
    EXPECT_TRUE(s.data().tasks[0].archived);
    // The status set before archiving survives both flips, so restoring a task brings it back
    // where it was.
    EXPECT_EQ(s.data().tasks[0].status, WorkStatus::review);
    toggleArchived(s.data(), t.id);
    EXPECT_FALSE(s.data().tasks[0].archived);
}

TEST(TaskGrid, CellsFallBackToADash)
{
    Space s;
    WorkProject project(QStringLiteral("Arquivado"));
    project.archived = true;
    s.data().projects.append(project);
    WorkTask t(QStringLiteral("x"));
    EXPECT_EQ(projectCell(s.world, t), QStringLiteral("—"));
    EXPECT_EQ(dueCell(t), QStringLiteral("—"));
    t.projectID = project.id;
    // One minute before midnight still belongs to the 5th, as the cell shows the local day.
    t.due = onDay(5, 23, 59);
    EXPECT_EQ(projectCell(s.world, t), QStringLiteral("Arquivado"));
    EXPECT_EQ(dueCell(t), QStringLiteral("5 de dez. de 2026"));
    // An unknown project id gives the same dash as no project, unlike the archived project, whose
    // name is still shown.
    t.projectID = newId();
    EXPECT_EQ(projectCell(s.world, t), QStringLiteral("—"));
}

TEST(Approvals, DecisionsAreLoggedOnlyWhenTheGatePasses)
{
    Space s;
    WorkTask review = s.add(QStringLiteral("Rever contrato: v2.0"));
    review.status = WorkStatus::review;
    s.data().tasks.last() = review;
    WorkTask archived = s.add(QStringLiteral("Arquivada"));
    archived.status = WorkStatus::review;
    archived.archived = true;
    // Makes the archived task match the search for "contrato", so its absence from the results
    // comes from the archive flag and not from the text.
    archived.detail = QStringLiteral("contrato");
    s.data().tasks.last() = archived;
    WorkTask sub = s.add(QStringLiteral("Sub"));
    // This open subtask is what blocks done for the review task below. Sending the task back to
    // progress is not held up by it.
    sub.parentID = review.id;
    s.data().tasks.last() = sub;

    EXPECT_EQ(s.titles(pendingApprovals(s.data(), {})), QList<QString>{"Rever contrato: v2.0"});
    EXPECT_EQ(s.titles(pendingApprovals(s.data(), QStringLiteral("CONTRATO"))), QList<QString>{"Rever contrato: v2.0"});

    World refused = s.world;
    EXPECT_THROW(decide(refused, review.id, WorkStatus::done), WorkspaceError);

    decide(s.world, review.id, WorkStatus::progress);
    EXPECT_EQ(s.data().tasks[0].status, WorkStatus::progress);
    EXPECT_EQ(s.world.decisions, QList<QString>{"Tarefa · Rever contrato: v2.0: alterações pedidas."});
    decide(s.world, newId(), WorkStatus::done);
    // An unknown task adds no line to the log, so only the decision made above is there.
    EXPECT_EQ(s.world.decisions.size(), 1);

    // A run in review leads to the agents instead; a running one does not.
    AgentRun run;
    run.taskID = review.id;
    run.state = RunState::running;
    s.data().runs = QList<AgentRun>{run};
    EXPECT_FALSE(awaitsAgentReview(s.data(), review.id));
    (*s.data().runs)[0].state = RunState::review;
    EXPECT_TRUE(awaitsAgentReview(s.data(), review.id));

    // Eleven lines join the one already logged, making 12. The newest ten run from "linha 12" down
    // to "linha 3", and the stored log keeps all 12.
    for (int i = 2; i <= 12; ++i)
        s.world.decisions.append(QStringLiteral("linha %1").arg(i));
    const QList<QString> shown = recentDecisions(s.world);
    ASSERT_EQ(shown.size(), 10);
    EXPECT_EQ(shown.first(), QStringLiteral("linha 12"));
    EXPECT_EQ(shown.last(), QStringLiteral("linha 3"));
    EXPECT_EQ(s.world.decisions.size(), 12);
}

TEST(Inbox, NewestFirstAndConvertedOnce)
{
    Space s;
    WorkInbox early(QStringLiteral("Primeiro"), onDay(13, 9, 0), QStringLiteral("Ligar ao fornecedor"));
    WorkInbox late(QStringLiteral("Segundo"), onDay(13, 9, 1));
    // Has the same time as early. Equal times must keep the stored order, so Primeiro comes before
    // Empate.
    WorkInbox tie(QStringLiteral("Empate"), onDay(13, 9, 0));
    s.data().inbox = {early, late, tie};
    EXPECT_EQ(pluck(requests(s.data(), {}), &WorkInbox::title), (QList<QString>{"Segundo", "Primeiro", "Empate"}));
    // The search spans the end of the title and the start of the detail.
    EXPECT_EQ(pluck(requests(s.data(), QStringLiteral("meiro ligar")), &WorkInbox::title), QList<QString>{"Primeiro"});
    EXPECT_EQ(captionLine(early), QStringLiteral("Registo manual · 13 de dez. de 2026, 09:00"));

    Inbox::convertInbox(s.data(), early.id);
    ASSERT_EQ(s.data().tasks.size(), 1);
    EXPECT_EQ(s.data().tasks[0].detail, QStringLiteral("Origem: Registo manual\nLigar ao fornecedor"));
    EXPECT_EQ(stateLabel(s.data().inbox[0]), QStringLiteral("Tratado"));
    toggleProcessed(s.data(), early.id); // reopen
    EXPECT_EQ(stateLabel(s.data().inbox[0]), QStringLiteral("Por tratar"));
    // Archiving the converted task must not make the reopened request look unconverted: the second
    // conversion adds no task and only marks the request as processed again.
    s.data().tasks[0].archived = true;
    Inbox::convertInbox(s.data(), early.id);
    EXPECT_EQ(s.data().tasks.size(), 1);
    EXPECT_TRUE(s.data().inbox[0].processed);
}

} // namespace
