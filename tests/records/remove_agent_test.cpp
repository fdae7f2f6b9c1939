/*
 * Checks Agents::removeAgent and Agents::restoreAgent on a campus with two agents, Ana and Rui.
 * Removal moves the profile from the world's bots to the workspace's removedAgents, unassigns its
 * tasks and gives up its desk; restoring brings back the profile but neither tasks nor desk. Where
 * a call must change nothing, the encoded world is compared before and after.
 */
#include "campus_fixture.h"
#include "agents/agent_removal.h"
#include "world/world_codec.h"

using fixture::refusal;
using fixture::task;

namespace {
const QString kRunning = QStringLiteral("Aguarda que a execução deste agente termine antes de o remover.");
const QString kTaken = QStringLiteral("Já existe um agente com este nome. Renomeia-o antes de recuperar este perfil.");

struct AgentRemoval : ::testing::Test {
    fixture::Campus campus;
    // Refers into campus, so campus has to be declared first. A copy of campus is not reached
    // through it.
    World &world = campus.world;
    Bot ana = fixture::agent(QStringLiteral("Ana"));
    Bot rui = fixture::agent(QStringLiteral("Rui"));
    QUuid anaDesk = newId();

    void SetUp() override
    {
        // With these fields filled, comparing encodings reveals a value lost in removal or
        // restoring.
        ana.localFunction = LocalFunction::briefing;
        ana.permissions = QStringLiteral("Só leitura");
        world.bots = {ana, rui};
        // Desks are keyed by name rather than agent id, so removal has to drop the entry for the
        // agent's name.
        world.workstations = QMap<QString, QUuid>{{QStringLiteral("Tu"), newId()}, {QStringLiteral("Ana"), anaDesk}};
    }

    QStringList names() const { return pluck(world.bots, &Bot::name); }
};
} // namespace

TEST_F(AgentRemoval, RemoveUnassignsEveryTaskAndFreesTheDesk)
{
    WorkTask done = task(QStringLiteral("Feita"), WorkStatus::done);
    WorkTask archived = task(QStringLiteral("Arquivada"));
    archived.archived = true;
    WorkTask ruis = task(QStringLiteral("Do Rui"));
    ruis.agentID = rui.id;
    ruis.owner = QStringLiteral("Rui");
    for (WorkTask *t : {&done, &archived}) {
        t->agentID = ana.id;
        t->owner = QStringLiteral("Ana");
    }
    campus.records().tasks = {done, archived, ruis};
    AgentRun review(done.id, ana.id, QStringLiteral("m"), Instant{0});
    // A run waiting for review does not hold up removal, and its state is left as it was.
    review.state = RunState::review;
    campus.records().runs = QList<AgentRun>{review};

    Agents::removeAgent(world, ana.id);
    EXPECT_EQ(names(), QStringList{"Rui"});
    ASSERT_EQ(campus.records().removedAgents->size(), 1);
    EXPECT_EQ(json::encode(campus.records().removedAgents->first()), json::encode(ana));
    for (int i : {0, 1}) {
        EXPECT_FALSE(campus.records().tasks[i].agentID.has_value());
        EXPECT_EQ(campus.records().tasks[i].owner, QStringLiteral("Tu"));
    }
    EXPECT_EQ(campus.records().tasks[2].agentID, rui.id);
    EXPECT_EQ(campus.records().runs->first().state, RunState::review);
    EXPECT_FALSE(world.workstations->contains(QStringLiteral("Ana")));
    EXPECT_TRUE(world.workstations->contains(QStringLiteral("Tu")));
}

TEST_F(AgentRemoval, ARunningRunPreventsRemovalAndUnknownIdsChangeNothing)
{
    // A new run counts as running until its state is set, so this alone blocks the removal.
    campus.records().runs = QList<AgentRun>{AgentRun(newId(), ana.id, QStringLiteral("m"), Instant{0})};
    const QByteArray before = WorldCodec::encode(world);
    EXPECT_EQ(refusal([&] { Agents::removeAgent(world, ana.id); }), kRunning);
    EXPECT_EQ(WorldCodec::encode(world), before);

    Agents::removeAgent(world, newId());
    // Ana has not been removed here, so there is no profile to bring back and the call does
    // nothing.
    Agents::restoreAgent(world, ana.id);
    EXPECT_EQ(WorldCodec::encode(world), before);
}

TEST_F(AgentRemoval, FirstRemovalCreatesTheRecordsOfASpaceThatHadNone)
{
    // The list of removed agents lives in the workspace records, so removal has to create them
    // when absent.
    world.work.reset();
    Agents::removeAgent(world, rui.id);
    ASSERT_TRUE(world.work.has_value());
    EXPECT_TRUE(world.work->tasks.isEmpty());
    ASSERT_EQ(world.work->removedAgents->size(), 1);
    EXPECT_EQ(world.work->removedAgents->first().id, rui.id);
}

TEST_F(AgentRemoval, RestoreBringsTheSameProfileBackWithoutDeskOrTasks)
{
    WorkTask t = task(QStringLiteral("Da Ana"));
    t.agentID = ana.id;
    campus.records().tasks = {t};
    Agents::removeAgent(world, ana.id);
    Agents::restoreAgent(world, ana.id);

    // The restored agent goes to the end, not to its former place.
    EXPECT_EQ(names(), (QStringList{"Rui", "Ana"}));
    EXPECT_EQ(json::encode(world.bots.last()), json::encode(ana));
    ASSERT_TRUE(campus.records().removedAgents.has_value());
    EXPECT_TRUE(campus.records().removedAgents->isEmpty());
    EXPECT_FALSE(world.workstations->contains(QStringLiteral("Ana")));
    EXPECT_EQ(campus.records().tasks[0].owner, QStringLiteral("Tu"));
    EXPECT_FALSE(campus.records().tasks[0].agentID.has_value());
}

TEST_F(AgentRemoval, RestoreRefusesANameTakenIgnoringCaseOnly)
{
    Agents::removeAgent(world, ana.id);
    // An empty message means the restore goes through: case is ignored, but an accent or a
    // trailing space makes a different name.
    struct Case {
        const char *presentName;
        QString message;
    } cases[] = {
        {"ana", kTaken},
        {"ANA", kTaken},
        {"Ána", {}},
        {"Ana ", {}},
    };
    for (const Case &c : cases) {
        // A copy per case keeps Ana in the removed list for the next one.
        fixture::Campus copy = campus;
        Bot other = fixture::agent(QString::fromUtf8(c.presentName));
        copy.world.bots.append(other);
        const QByteArray before = WorldCodec::encode(copy.world);
        EXPECT_EQ(refusal([&] { Agents::restoreAgent(copy.world, ana.id); }), c.message) << c.presentName;
        if (!c.message.isEmpty())
            EXPECT_EQ(WorldCodec::encode(copy.world), before) << c.presentName;
        else
            EXPECT_EQ(copy.world.bots.last().id, ana.id) << c.presentName;
    }

    // The same name with a decomposed accent is the same name.
    Bot decomposed = fixture::agent(QStringLiteral("E\u0301va"));
    // This name holds E plus a combining accent, the one added later a single composed letter in
    // capitals, so the comparison must treat both forms as equal besides ignoring case.
    world.bots.append(decomposed);
    Agents::removeAgent(world, decomposed.id);
    world.bots.append(fixture::agent(QStringLiteral("\u00C9VA")));
    EXPECT_EQ(refusal([&] { Agents::restoreAgent(world, decomposed.id); }), kTaken);
    // Renaming the present agent clears the conflict, and the same call then succeeds.
    world.bots.last().name = QStringLiteral("Eva Maria");
    EXPECT_EQ(refusal([&] { Agents::restoreAgent(world, decomposed.id); }), QString());
}
