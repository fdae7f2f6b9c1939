/*
 * Pins down what reviewRun does to a WorkspaceData when a proposal is approved, rejected or
 * refused. The tests start from a Proposal, whose task and run both stand in review, and read the
 * outcome back from the same data. Where a call must be refused, the message is compared whole,
 * and JSON taken before and after shows that nothing was written.
 */
#include "shared_fixtures.h"
#include "testing.h"

#include "agents/review.h"
#include "core/json_impl.h"

namespace {

const QString gone = QStringLiteral("Esta proposta já não está para revisão.");

struct Proposal {
    WorkspaceData data;
    WorkTask task{QStringLiteral("Newsletter")};
    AgentRun run;

    // The lists hold copies, so the task gets its project and status before it is appended, and
    // the run its output and end time before it goes into data.runs. Later changes to data do not
    // reach task or run, which stay as built.
    Proposal()
    {
        WorkProject p(QStringLiteral("Mensal"));
        data.projects.append(p);
        task.projectID = p.id;
        task.status = WorkStatus::review;
        data.tasks.append(task);
        run = fixture::run(RunState::review, task.id);
        run.output = QStringLiteral("  Texto\nentregue  ");
        run.finished = Instant{100};
        data.runs = QList<AgentRun>{run};
    }
    // Reads the run that reviewRun changes; p.run would still say review afterwards. data.runs
    // must be set.
    const AgentRun &stored() const { return data.runs->at(0); }
};

} // namespace

TEST(ReviewRun, ApprovalDeliversTheProposalAsANote)
{
    Proposal p;
    const qsizetype notes = p.data.notes.size();
    reviewRun(p.data, p.run.id, true);
    EXPECT_EQ(p.stored().state, RunState::done);
    // Approval keeps the time at which the request ended; it does not stamp a new one.
    EXPECT_EQ(p.stored().finished, Instant{100});
    EXPECT_EQ(p.data.tasks[0].status, WorkStatus::done);
    ASSERT_EQ(p.data.notes.size(), notes + 1);
    EXPECT_EQ(p.data.notes.last().title, QStringLiteral("Entrega · Newsletter"));
    EXPECT_EQ(p.data.notes.last().text, QStringLiteral("  Texto\nentregue  "));
    EXPECT_EQ(p.data.notes.last().projectID, p.task.projectID);
    EXPECT_FALSE(p.data.notes.last().archived);

    // Twice: refused, still one note.
    EXPECT_EQ(refusal([&] { reviewRun(p.data, p.run.id, true); }), gone);
    EXPECT_EQ(p.data.notes.size(), notes + 1);
}

TEST(ReviewRun, RefusesWhatIsNotAwaitingReview)
{
    for (RunState s : {RunState::running, RunState::done, RunState::failed, RunState::cancelled}) {
        // A fresh Proposal for each state leaves that state as the sole reason for refusal,
        // whichever verdict is given.
        Proposal p;
        (*p.data.runs)[0].state = s;
        const QByteArray before = json::encode(p.data);
        EXPECT_EQ(refusal([&] { reviewRun(p.data, p.run.id, true); }), gone);
        EXPECT_EQ(refusal([&] { reviewRun(p.data, p.run.id, false); }), gone);
        EXPECT_EQ(json::encode(p.data), before);
    }
    Proposal p;
    (*p.data.runs)[0].output.reset();
    // State review alone is not enough: a run without output cannot be approved. An unknown id and
    // an absent run list get the same message.
    EXPECT_EQ(refusal([&] { reviewRun(p.data, p.run.id, true); }), gone);
    EXPECT_EQ(refusal([&] { reviewRun(p.data, newId(), false); }), gone);
    p.data.runs.reset();
    EXPECT_EQ(refusal([&] { reviewRun(p.data, p.run.id, true); }), gone);
}

TEST(ReviewRun, ApprovalPassesTheCompletionGate)
{
    Proposal p;
    p.data.tasks[0].checks = QList<WorkCheck>{WorkCheck(QStringLiteral("Rever links"))};
    const QByteArray before = json::encode(p.data);
    EXPECT_EQ(refusal([&] { reviewRun(p.data, p.run.id, true); }),
              QStringLiteral("Resolve os bloqueios e conclui a checklist antes de terminar a tarefa."));
    EXPECT_EQ(json::encode(p.data), before);

    (*p.data.tasks[0].checks)[0].done = true;
    // The refusal left the run in review, so the same proposal can be approved once its check is
    // done.
    reviewRun(p.data, p.run.id, true);
    EXPECT_EQ(p.stored().state, RunState::done);

    // Another proposal of the same task still waiting holds it back.
    Proposal q;
    // The other run is still running, not yet a proposal, and that already blocks completion of
    // the task they share.
    AgentRun other = fixture::run(RunState::running, q.task.id);
    q.data.runs->append(other);
    EXPECT_EQ(refusal([&] { reviewRun(q.data, q.run.id, true); }),
              QStringLiteral("Revê e aprova primeiro o resultado em Agentes."));
    EXPECT_EQ(q.stored().state, RunState::review);
}

TEST(ReviewRun, RejectionReturnsTheTaskToWork)
{
    Proposal p;
    reviewRun(p.data, p.run.id, false);
    EXPECT_EQ(p.stored().state, RunState::cancelled);
    EXPECT_EQ(p.stored().output, QStringLiteral("  Texto\nentregue  "));
    EXPECT_EQ(p.data.tasks[0].status, WorkStatus::progress);
    EXPECT_TRUE(p.data.notes.isEmpty());
}

TEST(ReviewRun, ARemovedTaskIsPassedOver)
{
    for (bool approve : {true, false}) {
        Proposal p;
        // The run still takes its verdict when its task is gone, but even an approval then writes
        // no note.
        p.data.tasks.clear();
        reviewRun(p.data, p.run.id, approve);
        EXPECT_EQ(p.stored().state, approve ? RunState::done : RunState::cancelled);
        EXPECT_TRUE(p.data.notes.isEmpty());
    }
}
