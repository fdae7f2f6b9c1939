/*
 * Saves tasks, projects and clients into a campus of two spaces and compares both the refusal text
 * and the records left behind. The task tests share one fixture: they put records straight into
 * the campus, then send a changed copy through its save helper, which hands back the refusal
 * message, or an empty string when the save went through. The helper also encodes the world before
 * and after a refusal, so a half-finished write shows up as a difference. The last three tests
 * build their own campus and cover projects, clients and the two labels derived from a task's
 * agent, status and reception flag.
 */
#include "campus_fixture.h"
#include "records/saving.h"
#include "world/world_codec.h"

using fixture::refusal;
using fixture::task;

namespace {
// The tests compare refusals as whole strings, so rewording one in the saving code means changing
// it here as well. One message can stand for several faults: kDependency answers for an unknown,
// archived or foreign task and for a task that depends on itself.
const QString kProject = QStringLiteral("O projeto não pertence ao espaço escolhido ou está arquivado.");
const QString kAgent = QStringLiteral("O agente não pertence ao espaço escolhido.");
const QString kSuspended = QStringLiteral("Este agente está suspenso. Escolhe outro responsável.");
const QString kParent = QStringLiteral("A tarefa principal é inválida ou pertence a outro espaço.");
const QString kChain = QStringLiteral("A hierarquia de subtarefas criaria um ciclo.");
const QString kDependency = QStringLiteral("Dependência inválida ou fora deste espaço.");
const QString kRing = QStringLiteral("Estas dependências criariam um ciclo.");
const QString kGate = QStringLiteral("Resolve os bloqueios e conclui a checklist antes de terminar a tarefa.");
const QString kNoSpace = QStringLiteral("O espaço de destino já não existe.");

// GoogleTest builds a new object of this type for each TEST_F, so no record passes from one test
// to the next. The reference world points into campus, which therefore has to stay declared before
// it.
struct SaveTask : ::testing::Test {
    fixture::Campus campus;
    World &world = campus.world;

    // Saves and reports the refusal, checking that a refused save changes nothing.
    QString save(const WorkTask &t, std::optional<QUuid> space = std::nullopt)
    {
        // The encoding is taken before the call because saveTask works on world itself; afterwards
        // there would be nothing left to compare with.
        const QByteArray before = WorldCodec::encode(world);
        const QString message = refusal([&] { Saving::saveTask(world, t, space.value_or(campus.active)); });
        if (!message.isEmpty()) {
            EXPECT_EQ(WorldCodec::encode(world), before) << message.toStdString();
        }
        return message;
    }
    // Appends straight to the active space without passing through saveTask, which lets a test set
    // up states that saving would refuse, such as a parent loop. The returned task is a copy with
    // the same id: later changes through at() do not reach it.
    WorkTask stored(const QString &title, WorkStatus status = WorkStatus::todo)
    {
        const WorkTask t = task(title, status);
        campus.records().tasks.append(t);
        return t;
    }
    // The index follows the order of the stored() calls, starting at 0. The reference points into
    // the list, so do not hold it across a call that may append a task.
    WorkTask &at(qsizetype i) { return campus.records().tasks[i]; }
};
} // namespace

// A task wrong in every way is refused for its first fault; mending the
// faults one by one brings out each later message in turn.
TEST_F(SaveTask, ChecksRunInTheirFixedOrder)
{
    // The two projects and the three agents give one valid, one foreign and, for agents, one
    // suspended choice: Ana is usable, Rui is suspended and Eva belongs to the other space.
    const WorkProject own(QStringLiteral("Catálogo"));
    const WorkProject foreign(QStringLiteral("Montra"));
    campus.records().projects = {own};
    campus.otherRecords().projects = {foreign};
    const Bot ana = fixture::agent(QStringLiteral("Ana"));
    const Bot rui = fixture::agent(QStringLiteral("Rui"), true);
    const Bot eva = fixture::agent(QStringLiteral("Eva"));
    world.bots = {ana, rui};
    campus.otherAgents() = {eva};

    const WorkTask plain = stored(QStringLiteral("Base"));
    const WorkTask finished = stored(QStringLiteral("Feita"), WorkStatus::done);
    WorkTask loopA = stored(QStringLiteral("Laço A"));
    WorkTask loopB = stored(QStringLiteral("Laço B"));
    // Tasks 2 and 3 become each other's parent, which needs both ids and so happens after both are
    // stored. The new task is not part of this loop: a walk upwards from Laço A goes to Laço B and
    // back without meeting it, so the check must also notice a loop that was there before.
    at(2).parentID = loopB.id;
    at(3).parentID = loopA.id;

    WorkTask t = task(QStringLiteral("Nova"), WorkStatus::done);
    // This task already waits for the new one, whose id exists before it is saved. As soon as the
    // new task depends on it in return, the ring is closed.
    const WorkTask dependent = stored(QStringLiteral("Depende da nova"));
    at(4).dependencyIDs = QList<QUuid>{t.id};

    // Five faults at once: a foreign project, a foreign agent, itself as parent, an unknown
    // dependency and an unticked step on a task marked done.
    t.projectID = foreign.id;
    t.agentID = eva.id;
    t.parentID = t.id;
    t.dependencyIDs = QList<QUuid>{newId()};
    t.checks = QList<WorkCheck>{WorkCheck(QStringLiteral("Rever"))};

    // Each step pairs one change with the message expected after it. A field may need several
    // changes: the agent goes from Eva (kAgent) to Rui (kSuspended) to Ana, and the parent from
    // the task itself (kParent) to Laço A (kChain) to Base. The dependencies go from an unknown id
    // (kDependency) through the ring (kRing) to Feita alone, which leaves just the gate.
    struct Step {
        std::function<void(WorkTask &)> mend;
        QString message;
    } steps[] = {
        {[](WorkTask &) {}, kProject},
        {[&](WorkTask &x) { x.projectID = own.id; }, kAgent},
        {[&](WorkTask &x) { x.agentID = rui.id; }, kSuspended},
        {[&](WorkTask &x) { x.agentID = ana.id; }, kParent},
        {[&](WorkTask &x) { x.parentID = loopA.id; }, kChain},
        {[&](WorkTask &x) { x.parentID = plain.id; }, kDependency},
        {[&](WorkTask &x) { x.dependencyIDs = QList<QUuid>{finished.id, dependent.id}; }, kRing},
        {[&](WorkTask &x) { x.dependencyIDs = QList<QUuid>{finished.id}; }, kGate},
        {[&](WorkTask &x) { (*x.checks)[0].done = true; }, {}},
    };
    // The changes pile up on the same task, so the order of the steps matters: each one relies on
    // the repairs made before it.
    for (const Step &s : steps) {
        s.mend(t);
        EXPECT_EQ(save(t), s.message);
    }
    // Five stored tasks plus the new one. The eight refused attempts added nothing, and the ninth
    // put the task at the end of the list.
    ASSERT_EQ(campus.records().tasks.size(), 6);
    EXPECT_EQ(campus.records().tasks.last().id, t.id);
    EXPECT_EQ(campus.records().tasks.last().status, WorkStatus::done);
}

TEST_F(SaveTask, LinksMustBelongToTheTargetSpace)
{
    // Archiving counts differently by kind of link: an archived project of the task's own space is
    // accepted, while an archived parent or dependency is refused.
    WorkProject archivedProject(QStringLiteral("Antigo"));
    archivedProject.archived = true;
    campus.records().projects = {archivedProject};
    const WorkTask archivedTask = stored(QStringLiteral("Arquivada"));
    at(0).archived = true;
    const Bot eva = fixture::agent(QStringLiteral("Eva"));
    campus.otherAgents() = {eva};
    const WorkTask elsewhere = task(QStringLiteral("Noutro espaço"));
    campus.otherRecords().tasks = {elsewhere};

    struct Case {
        const char *name;
        std::function<void(WorkTask &)> link;
        QString message;
    } cases[] = {
        {"archived project of its own space", [&](WorkTask &x) { x.projectID = archivedProject.id; }, {}},
        {"archived parent", [&](WorkTask &x) { x.parentID = archivedTask.id; }, kParent},
        {"parent in another space", [&](WorkTask &x) { x.parentID = elsewhere.id; }, kParent},
        {"agent of another space", [&](WorkTask &x) { x.agentID = eva.id; }, kAgent},
        {"depends on itself", [&](WorkTask &x) { x.dependencyIDs = QList<QUuid>{x.id}; }, kDependency},
        {"depends on archived", [&](WorkTask &x) { x.dependencyIDs = QList<QUuid>{archivedTask.id}; }, kDependency},
        {"depends on another space", [&](WorkTask &x) { x.dependencyIDs = QList<QUuid>{elsewhere.id}; }, kDependency},
    };
    for (const Case &c : cases) {
        // A new task with a new id for each case, so a link set by one case cannot cause the
        // refusal of the next.
        WorkTask t = task(QStringLiteral("Nova"));
        c.link(t);
        EXPECT_EQ(save(t), c.message) << c.name;
    }

    // Saved into the other space, its own links are the valid ones.
    WorkTask there = task(QStringLiteral("Na loja"));
    // These are the same ids the active space refused above. They pass here because links are
    // looked up in the space given to the save, not in the active one.
    there.agentID = eva.id;
    there.parentID = elsewhere.id;
    there.dependencyIDs = QList<QUuid>{elsewhere.id};
    EXPECT_EQ(save(there, campus.other), QString());
    // The task stored at the start plus the new one.
    EXPECT_EQ(campus.otherRecords().tasks.size(), 2);
    // Reads the record again through the world's own lookup by space id, so the task is shown to
    // be filed under the space that was asked for.
    EXPECT_EQ(world.space(campus.other)->work->tasks.last().id, there.id);
}

TEST_F(SaveTask, ASuspendedAgentKeepsOnlyTheTasksItAlreadyHad)
{
    const Bot rui = fixture::agent(QStringLiteral("Rui"), true);
    const Bot ana = fixture::agent(QStringLiteral("Ana"));
    world.bots = {ana, rui};
    stored(QStringLiteral("Do Rui"));
    // Set directly in the records, since saving a task newly given to a suspended agent is
    // refused.
    at(0).agentID = rui.id;
    stored(QStringLiteral("Da Ana"));
    at(1).agentID = ana.id;
    stored(QStringLiteral("Sem agente"));

    // The copy keeps both its id and its agent. The save can match it with the stored task, see
    // that the agent is unchanged and let the new title through.
    WorkTask kept = at(0);
    kept.title = QStringLiteral("Do Rui, revista");
    EXPECT_EQ(save(kept), QString());
    EXPECT_EQ(at(0).title, QStringLiteral("Do Rui, revista"));

    // Task 1 moves over from another agent and task 2 had none; both count as a new assignment.
    for (qsizetype i : {1, 2}) {
        WorkTask moved = at(i);
        moved.agentID = rui.id;
        EXPECT_EQ(save(moved), kSuspended) << i;
    }
    // There is no stored task with this id, so the agent cannot have had it before.
    WorkTask fresh = task(QStringLiteral("Nova"));
    fresh.agentID = rui.id;
    EXPECT_EQ(save(fresh), kSuspended);
}

TEST_F(SaveTask, CyclesAreRefusedWhateverTheirLength)
{
    const WorkTask a = stored(QStringLiteral("A"));
    const WorkTask b = stored(QStringLiteral("B"));
    const WorkTask c = stored(QStringLiteral("C"));
    const WorkTask d = stored(QStringLiteral("D"));

    // Subtasks: A under B, then B under A.
    WorkTask aUnderB = a;
    // Allowed, because B has no parent yet. From here on the stored A lies under B, which is what
    // makes the next save a loop: B to A and back to B.
    aUnderB.parentID = b.id;
    EXPECT_EQ(save(aUnderB), QString());
    WorkTask bUnderA = b;
    bUnderA.parentID = a.id;
    EXPECT_EQ(save(bUnderA), kChain);

    // Dependencies: A on B, B on C, then C on A.
    WorkTask aOnB = at(0);
    // Starts from the stored task and not from the copy a, which has no parent; saving a changed a
    // would take A out from under B.
    aOnB.dependencyIDs = QList<QUuid>{b.id};
    EXPECT_EQ(save(aOnB), QString());
    WorkTask bOnC = b;
    bOnC.dependencyIDs = QList<QUuid>{c.id};
    EXPECT_EQ(save(bOnC), QString());
    WorkTask cOnA = c;
    // Closes a ring of three: C needs A, A needs B and B needs C. Looking just at the direct
    // dependencies of A would miss it, as A does not name C.
    cOnA.dependencyIDs = QList<QUuid>{a.id};
    EXPECT_EQ(save(cOnA), kRing);

    // The same dependency twice is no ring; empty and absent lists are alike.
    WorkTask twice = c;
    // D is reached twice but leads nowhere, so a walk must not take a second visit to a task for a
    // return to the starting one.
    twice.dependencyIDs = QList<QUuid>{d.id, d.id};
    EXPECT_EQ(save(twice), QString());
    WorkTask empty = c;
    empty.dependencyIDs = QList<QUuid>();
    EXPECT_EQ(save(empty), QString());
    // An optional without a value never equals a list, so this passes only if an empty list was
    // stored. The save writes the field as given and does not turn an empty list into an absent
    // one.
    EXPECT_EQ(at(2).dependencyIDs, QList<QUuid>());
    WorkTask absent = c;
    EXPECT_EQ(save(absent), QString());
    // The stored empty list is gone as well: a save replaces the whole record and does not keep
    // old values for absent fields.
    EXPECT_FALSE(at(2).dependencyIDs.has_value());
}

TEST_F(SaveTask, LongDependencyChainsAreWalkedWithoutRecursion)
{
    // Each task depends on the next one: a chain far deeper than a call stack.
    constexpr int length = 200000;
    QList<WorkTask> &tasks = campus.records().tasks;
    tasks.reserve(length);
    for (int i = 0; i < length; ++i)
        tasks.append(task(QStringLiteral("Elo")));
    // Stops one short, so the last task has no dependency and the chain has an end.
    for (int i = 0; i + 1 < length; ++i)
        tasks[i].dependencyIDs = QList<QUuid>{tasks[i + 1].id};

    WorkTask head = task(QStringLiteral("Início"));
    head.dependencyIDs = QList<QUuid>{tasks.first().id};
    // Calls refusal directly, which leaves out the world encodings that the save helper would add
    // for these 200,000 tasks.
    EXPECT_EQ(refusal([&] { Saving::saveTask(world, head, campus.active); }), QString());

    // This task ends the chain, and the head saved above begins it. The new link leads from the
    // last task to the head and then through the whole chain back to the last task, so the ring
    // shows only at the end of the walk.
    WorkTask last = tasks[length - 1];
    last.dependencyIDs = QList<QUuid>{head.id};
    EXPECT_EQ(refusal([&] { Saving::saveTask(world, last, campus.active); }), kRing);
}

TEST_F(SaveTask, DoneTasksPassTheGateAsSavedAndOthersSkipIt)
{
    const WorkTask t = stored(QStringLiteral("Entrega"), WorkStatus::progress);
    const WorkTask child = stored(QStringLiteral("Parte"));
    // One open subtask and one run of the same task: together with the reason added below, the
    // task has three separate obstacles to being done.
    at(1).parentID = t.id;
    campus.records().runs = QList<AgentRun>{AgentRun(t.id, newId(), QStringLiteral("m"), Instant{0})};

    // Still in progress, so the save goes through although the run, the subtask and now the reason
    // would each stop a finished task.
    WorkTask blocked = t;
    blocked.blockedReason = QStringLiteral("À espera do cliente");
    EXPECT_EQ(save(blocked), QString());
    EXPECT_EQ(at(0).blockedReason, blocked.blockedReason);

    // From here the obstacles are removed one at a time, and the message moves on from run to
    // subtask to block reason. This fixes the order in which the gate tests them.
    WorkTask done = blocked;
    done.status = WorkStatus::done;
    EXPECT_EQ(save(done), QStringLiteral("Revê e aprova primeiro o resultado em Agentes."));
    (*campus.records().runs)[0].state = RunState::done;
    EXPECT_EQ(save(done), QStringLiteral("Conclui primeiro as subtarefas desta tarefa."));
    at(1).status = WorkStatus::done;
    EXPECT_EQ(save(done), kGate);
    // Clears the reason on the copy alone; the stored task still has it from the earlier save.
    // That the next save passes shows that the gate judges the task being saved, not the one it
    // replaces.
    done.blockedReason.reset();
    EXPECT_EQ(save(done), QString());
    EXPECT_EQ(at(0).status, WorkStatus::done);
}

TEST_F(SaveTask, AMissingSpaceIsRefusedByTheFirstLinkOrTheFinalWrite)
{
    // Without links nothing is looked up in the space, so its absence is noticed when the task is
    // written. With a project, the lookup comes first and finds nothing, which gives kProject
    // although the space is what is missing.
    const QUuid gone = newId();
    EXPECT_EQ(save(task(QStringLiteral("Sem ligações")), gone), kNoSpace);
    WorkTask linked = task(QStringLiteral("Com projeto"));
    linked.projectID = newId();
    EXPECT_EQ(save(linked, gone), kProject);

    // The active space without a campus entry reads its records but cannot be written.
    world.spaces->removeFirst();
    EXPECT_EQ(save(task(QStringLiteral("Órfã"))), kNoSpace);
}

TEST(SaveProject, ClientCheckThenTargetSpace)
{
    fixture::Campus campus;
    World &world = campus.world;
    WorkClient active(QStringLiteral("Padaria"));
    WorkClient archived(QStringLiteral("Talho"));
    archived.archived = true;
    const WorkClient foreign(QStringLiteral("Florista"));
    campus.records().clients = QList<WorkClient>{active, archived};
    campus.otherRecords().clients = QList<WorkClient>{foreign};
    const QString kClient = QStringLiteral("O cliente não pertence ao espaço ou está arquivado.");

    // The client is checked before the space. An existing client with an unknown space therefore
    // gives kClient, and kNoSpace appears only where no client is set.
    struct Case {
        const char *name;
        std::optional<QUuid> client;
        QUuid space;
        QString message;
    } cases[] = {
        {"archived client", archived.id, campus.active, kClient},
        {"client of another space", foreign.id, campus.active, kClient},
        {"unknown client", newId(), campus.active, kClient},
        {"client into a missing space", active.id, newId(), kClient},
        {"no client into a missing space", std::nullopt, newId(), kNoSpace},
        {"active client", active.id, campus.active, {}},
        {"no client", std::nullopt, campus.other, {}},
    };
    for (const Case &c : cases) {
        WorkProject p(QStringLiteral("Campanha"));
        p.clientID = c.client;
        // A random space id, so the check further down proves that saving overwrites it with the
        // target space.
        p.spaceID = newId();
        const QByteArray before = WorldCodec::encode(world);
        EXPECT_EQ(refusal([&] { Saving::saveProject(world, p, c.space); }), c.message) << c.name;
        // A refused project must leave the world as it was, and there is no saved record to
        // inspect, so the loop moves on.
        if (!c.message.isEmpty()) {
            EXPECT_EQ(WorldCodec::encode(world), before) << c.name;
            continue;
        }
        const WorkProject saved = world.data(c.space).projects.last();
        EXPECT_EQ(saved.id, p.id) << c.name;
        EXPECT_EQ(saved.spaceID, c.space) << c.name;
    }

    // Saving again replaces the project where it stands.
    WorkProject first = world.workspace().projects.first();
    // Still linked to the active client, so the second save passes the client check again.
    first.title = QStringLiteral("Campanha de verão");
    Saving::saveProject(world, first, campus.active);
    // One project, because of the two accepted cases only the one with a client went into the
    // active space.
    ASSERT_EQ(world.workspace().projects.size(), 1);
    EXPECT_EQ(world.workspace().projects.first().title, first.title);
}

TEST(SaveClient, CreatesTheListOrReplacesInPlace)
{
    fixture::Campus campus;
    World &world = campus.world;
    WorkClient c(QStringLiteral("Padaria"));
    // The list is optional and starts out absent; the first client saved has to create it.
    ASSERT_FALSE(campus.otherRecords().clients.has_value());
    Saving::saveClient(world, c, campus.other);
    ASSERT_TRUE(campus.otherRecords().clients.has_value());
    EXPECT_EQ(campus.otherRecords().clients->size(), 1);

    Saving::saveClient(world, WorkClient(QStringLiteral("Talho")), campus.other);
    // Same id, new name. With Talho saved in between, finding the new name in first place shows
    // that the client was replaced where it stood and not removed and appended.
    c.name = QStringLiteral("Padaria Central");
    Saving::saveClient(world, c, campus.other);
    ASSERT_EQ(campus.otherRecords().clients->size(), 2);
    EXPECT_EQ(campus.otherRecords().clients->first().name, c.name);

    EXPECT_EQ(refusal([&] { Saving::saveClient(world, c, newId()); }), kNoSpace);
}

TEST(AssignmentLabels, FirstRuleThatApplies)
{
    fixture::Campus campus;
    World &world = campus.world;
    const Bot ana = fixture::agent(QStringLiteral("Ana"));
    const Bot rui = fixture::agent(QStringLiteral("Rui"), true);
    const Bot eva = fixture::agent(QStringLiteral("Eva"));
    world.bots = {ana, rui};
    campus.otherAgents() = {eva};

    // Reception wins over the agent in both labels. A done task has no assignment label, yet its
    // owner label still follows reception or agent. An agent from another space is not found, so
    // its name is shown as unavailable, but it does not count as suspended and gets the usual
    // assignment text.
    struct Case {
        const char *name;
        std::optional<QUuid> agent;
        bool reception;
        WorkStatus status;
        QString owner;
        std::optional<QString> assignment;
    } cases[] = {
        {"reception with agent", ana.id, true, WorkStatus::todo, "Receção · por distribuir", "Aguarda triagem local"},
        {"done at reception", std::nullopt, true, WorkStatus::done, "Receção · por distribuir", std::nullopt},
        {"user's own", std::nullopt, false, WorkStatus::todo, "Sr. Silva", std::nullopt},
        {"active agent", ana.id, false, WorkStatus::review, "Ana", "Atribuída · prepara a proposta em Agentes"},
        {"suspended agent", rui.id, false, WorkStatus::progress, "Rui", "Agente suspenso"},
        {"done with agent", rui.id, false, WorkStatus::done, "Rui", std::nullopt},
        {"agent of another space", eva.id, false, WorkStatus::todo, "Agente indisponível",
         "Atribuída · prepara a proposta em Agentes"},
    };
    for (const Case &c : cases) {
        WorkTask t = task(QStringLiteral("T"), c.status);
        // Set in all cases, so the rows with reception or an agent show that those take the place
        // of the stored owner.
        t.owner = QStringLiteral("Sr. Silva");
        t.agentID = c.agent;
        // Otherwise the flag stays absent instead of being set to false.
        if (c.reception)
            t.receptionRequested = true;
        EXPECT_EQ(Saving::ownerLabel(world, t), c.owner) << c.name;
        EXPECT_EQ(Saving::assignmentLabel(world, t), c.assignment) << c.name;
    }
}
