/*
 * Moves tasks to done and checks which open work holds them back, in which order it is reported
 * and that a refusal leaves the data as it was. The gate looks first at the task's runs, then at
 * its direct subtasks, and last at dependencies, block reason and checklist, which share one
 * message. A table of small setup functions builds each situation on fresh data. The last test
 * calls the list of blocking dependencies directly.
 */
#include "campus_fixture.h"
#include "records/gate.h"

#include <functional>

using fixture::refusal;
using fixture::task;

namespace {
const QString kRun = QStringLiteral("Revê e aprova primeiro o resultado em Agentes.");
const QString kSubtask = QStringLiteral("Conclui primeiro as subtarefas desta tarefa.");
const QString kBlocked = QStringLiteral("Resolve os bloqueios e conclui a checklist antes de terminar a tarefa.");

// The parent id on the subtask is the whole link, so nothing has to be changed on the parent.
WorkTask subtaskOf(const WorkTask &parent, WorkStatus status, bool archived = false)
{
    WorkTask s = task(QStringLiteral("Sub"), status);
    s.parentID = parent.id;
    s.archived = archived;
    return s;
}
} // namespace

TEST(SetStatus, GateTestsRunInOrderAndRefusalKeepsTheStatus)
{
    using Setup = std::function<void(WorkspaceData &, WorkTask &)>;
    // This helper and the four below return a function that runs later, inside the loop. They
    // capture their arguments by value because the arguments are gone by then.
    const auto run = [](RunState s) -> Setup {
        return [s](WorkspaceData &d, WorkTask &t) { d.runs = QList<AgentRun>{fixture::run(s, t.id)}; };
    };
    const auto sub = [](WorkStatus s, bool archived) -> Setup {
        return [s, archived](WorkspaceData &d, WorkTask &t) { d.tasks.append(subtaskOf(t, s, archived)); };
    };
    const auto dependency = [](WorkStatus s, bool archived) -> Setup {
        // Changes both sides: the other task goes into the data and its id into the task under
        // test.
        return [s, archived](WorkspaceData &d, WorkTask &t) {
            WorkTask dep = task(QStringLiteral("Antes"), s);
            dep.archived = archived;
            d.tasks.append(dep);
            t.dependencyIDs = QList<QUuid>{dep.id};
        };
    };
    const auto checks = [](std::optional<QList<WorkCheck>> list) -> Setup {
        return [list](WorkspaceData &, WorkTask &t) { t.checks = list; };
    };
    const auto reason = [](QString text) -> Setup {
        return [text](WorkspaceData &, WorkTask &t) { t.blockedReason = text; };
    };

    const WorkCheck ticked(QStringLiteral("Rever"), true);
    const WorkCheck open(QStringLiteral("Enviar"));
    // Two rows list their setups in the reverse of the gate's order, so the message must follow
    // the gate and not the order in which the obstacles were added. Archiving works in opposite
    // directions: an archived open subtask no longer holds the task back, while a dependency that
    // is archived blocks even when done. A reason of one blank blocks because it is not trimmed;
    // an empty one does not.
    struct Case {
        const char *name;
        QList<Setup> setup;
        QString message;
    } cases[] = {
        {"nothing open", {}, {}},
        {"running run", {run(RunState::running)}, kRun},
        {"run awaiting review", {run(RunState::review)}, kRun},
        {"done run", {run(RunState::done)}, {}},
        {"failed run", {run(RunState::failed)}, {}},
        {"cancelled run", {run(RunState::cancelled)}, {}},
        {"run comes before subtask", {sub(WorkStatus::todo, false), run(RunState::running)}, kRun},
        {"open subtask", {sub(WorkStatus::review, false)}, kSubtask},
        {"subtask before blocks", {reason(QStringLiteral("x")), sub(WorkStatus::todo, false)}, kSubtask},
        {"archived open subtask", {sub(WorkStatus::todo, true)}, {}},
        {"done subtask", {sub(WorkStatus::done, false)}, {}},
        {"unfinished dependency", {dependency(WorkStatus::progress, false)}, kBlocked},
        {"done dependency", {dependency(WorkStatus::done, false)}, {}},
        {"done but archived dependency", {dependency(WorkStatus::done, true)}, kBlocked},
        {"blank block reason", {reason(QStringLiteral(" "))}, kBlocked},
        {"empty block reason", {reason(QString())}, {}},
        {"absent checklist", {checks(std::nullopt)}, {}},
        {"empty checklist", {checks(QList<WorkCheck>())}, {}},
        {"one unticked step", {checks(QList<WorkCheck>{ticked, open, ticked})}, kBlocked},
        {"all ticked", {checks(QList<WorkCheck>{ticked, ticked})}, {}},
    };
    for (const Case &c : cases) {
        WorkspaceData d;
        WorkTask t = task(QStringLiteral("Entregar"), WorkStatus::review);
        for (const Setup &s : c.setup)
            s(d, t);
        // Added after the setups because the list takes a copy; a dependency, checklist or reason
        // set on t afterwards would not reach the stored task. Being first, it can be read back
        // with first() whatever the setups appended.
        d.tasks.prepend(t);
        const QByteArray before = json::encode(d);

        EXPECT_EQ(refusal([&] { Gate::setStatus(d, t.id, WorkStatus::done); }), c.message) << c.name;
        if (c.message.isEmpty())
            EXPECT_EQ(d.tasks.first().status, WorkStatus::done) << c.name;
        else
            EXPECT_EQ(json::encode(d), before) << c.name;
    }
}

TEST(SetStatus, OnlyDirectSubtasksAndOnlyDoneRunsTheGate)
{
    WorkspaceData d;
    WorkTask parent = task(QStringLiteral("Projeto"));
    WorkTask child = subtaskOf(parent, WorkStatus::done);
    // Open, but two levels down. The parent can still be finished, because the gate looks only at
    // tasks that name it as their parent.
    WorkTask grandchild = subtaskOf(child, WorkStatus::todo);
    WorkTask doneWithOpenStep = task(QStringLiteral("Feita"), WorkStatus::done);
    doneWithOpenStep.checks = QList<WorkCheck>{WorkCheck(QStringLiteral("Falta"))};
    d.tasks = {parent, child, grandchild, doneWithOpenStep};

    Gate::setStatus(d, parent.id, WorkStatus::done);
    EXPECT_EQ(d.tasks[0].status, WorkStatus::done);

    // Leaving done runs no test; coming back to done runs them all again.
    Gate::setStatus(d, doneWithOpenStep.id, WorkStatus::progress);
    EXPECT_EQ(d.tasks[3].status, WorkStatus::progress);
    EXPECT_EQ(refusal([&] { Gate::setStatus(d, doneWithOpenStep.id, WorkStatus::done); }), kBlocked);
    // Puts the status back by hand. Asking for done on a task that is already done is still
    // tested, and the open step refuses it.
    d.tasks[3].status = WorkStatus::done;
    EXPECT_EQ(refusal([&] { Gate::setStatus(d, doneWithOpenStep.id, WorkStatus::done); }), kBlocked);

    const QByteArray before = json::encode(d);
    // An unknown id is no refusal: the call returns and nothing changes.
    Gate::setStatus(d, newId(), WorkStatus::done);
    EXPECT_EQ(json::encode(d), before);
}

TEST(SetStatus, BlockingListsUnfinishedDependenciesOnceInStoredOrder)
{
    WorkspaceData d;
    const WorkTask a = task(QStringLiteral("A"), WorkStatus::progress);
    WorkTask b = task(QStringLiteral("B"), WorkStatus::done);
    // Done but archived, so it is still listed as unfinished.
    b.archived = true;
    const WorkTask c = task(QStringLiteral("C"), WorkStatus::done);
    const WorkTask e = task(QStringLiteral("E"));
    d.tasks = {a, b, c, e};

    WorkTask t = task(QStringLiteral("T"));
    // The unknown id matches no task and C is finished, so both drop out. E is named twice but
    // listed once, and the result follows the stored order A, B, E, not the order of the ids.
    t.dependencyIDs = QList<QUuid>{e.id, newId(), a.id, c.id, b.id, e.id};
    EXPECT_EQ(pluck(Gate::blocking(d, t), &WorkTask::title), (QStringList{"A", "B", "E"}));

    // An absent list is treated as having no dependencies.
    t.dependencyIDs.reset();
    EXPECT_TRUE(Gate::blocking(d, t).isEmpty());
}
