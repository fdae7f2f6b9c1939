/*
 * Checks the JSON form of AgentRun: which keys are written, that decoding and encoding again gives
 * the same bytes, and at which path a bad field is reported. The tests share one stored sample and
 * derive variants from it by adding, replacing or removing keys. Its keys stand in the order
 * encode writes them, which makes a direct comparison of bytes possible.
 */
#include "json_cases.h"

#include "agents/run.h"

using namespace testing_json;

namespace {
// The upper-case ids without braces and the half second in started must also survive the round
// trip, so changing their spelling here breaks the byte comparison.
const QByteArray kStored = R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","taskID":"7C9E6679-7425-40DE-944B-E07FC1F90AE7",)"
                           R"("agentID":"16FD2706-8BAF-433B-82EB-8C7FADA847DA","state":"A executar","started":700000000.5,"model":"gpt-4o-mini"})";
}

TEST(AgentRun, NewRunIsRunningAndWritesOnlyItsSetKeys)
{
    const FixedClock clock(Instant{1000});
    AgentRun run(newId(), newId(), QStringLiteral("m"), clock.now());
    EXPECT_FALSE(run.id.isNull());
    EXPECT_EQ(run.state, RunState::running);
    EXPECT_EQ(run.started, Instant{1000});
    QByteArray j = json::encode(run);
    EXPECT_EQ(keysOf(j), (QStringList{"agentID", "id", "model", "started", "state", "taskID"}));
    EXPECT_TRUE(j.contains("\"state\":\"A executar\""));

    run.clientID = newId();
    EXPECT_EQ(keysOf(json::encode(run)), (QStringList{"agentID", "clientID", "id", "model", "started", "state", "taskID"}));
}

TEST(AgentRun, OptionalKeysMayBeMissingOrNull)
{
    const AgentRun a = json::decode<AgentRun>(kStored);
    QByteArray nulls = kStored;
    // Cuts off the closing brace so that more keys can follow; the appended text closes the object
    // again. The key x is unknown to AgentRun: it must be ignored on reading and be absent when
    // the run is written back.
    nulls.chop(1);
    nulls += R"(,"clientID":null,"finished":null,"output":null,"error":null,"inputTokens":null,"outputTokens":null,"x":1})";
    const AgentRun b = json::decode<AgentRun>(nulls);
    for (const AgentRun &r : {a, b}) {
        EXPECT_FALSE(r.clientID || r.finished || r.output || r.error || r.inputTokens || r.outputTokens);
        EXPECT_EQ(r.model, QStringLiteral("gpt-4o-mini"));
        EXPECT_EQ(r.started, Instant{700000000.5});
        EXPECT_EQ(json::encode(r), kStored);
    }
}

TEST(AgentRun, ReviewedRunKeepsEverythingExactly)
{
    AgentRun run(newId(), newId(), QStringLiteral("modelo"), Instant{5}, newId());
    run.state = RunState::review;
    run.finished = Instant{6.25};
    run.output = QStringLiteral("  \n Proposta «final»\t\n");
    run.inputTokens = 1234;
    // Zero is a set value, not a missing one: it has to come back as 0 and not as an empty
    // optional.
    run.outputTokens = 0;
    const QByteArray j = json::encode(run);
    const AgentRun back = json::decode<AgentRun>(j);
    EXPECT_EQ(back.output, run.output);
    EXPECT_EQ(back.state, RunState::review);
    EXPECT_EQ(back.clientID, run.clientID);
    EXPECT_EQ(back.outputTokens, 0);
    EXPECT_EQ(json::encode(back), j);
}

TEST(AgentRun, BadRunFailsTheWholeListAtItsPath)
{
    // The paths start with [1] because the bad run stands second, after a valid one. State labels
    // match exactly: a missing accent or a lower-case first letter is enough to fail, and a number
    // in quotes is no number.
    expectFailures<QList<AgentRun>>({
        {withoutKey(kStored, "model"), "[1].model"},
        {withoutKey(kStored, "started"), "[1].started"},
        {withKey(kStored, "state", "\"Concluido\""), "[1].state"},
        {withKey(kStored, "state", "\"concluído\""), "[1].state"},
        {withKey(kStored, "inputTokens", "\"12\""), "[1].inputTokens"},
        {withKey(kStored, "taskID", "\"nope\""), "[1].taskID"},
    }, secondAfter(kStored));

    // Every label reads back to its case; the decomposed accent is the same text.
    for (RunState s : RunStates::all())
        EXPECT_EQ(RunStates::from(RunStates::label(s)), s);
    EXPECT_EQ(RunStates::from(QStringLiteral("Conclu\u0069\u0301do")), RunState::done);
}
