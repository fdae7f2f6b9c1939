/*
 * Checks when the team's functions count as due and what a tick then does to the store. The first
 * tests ask DueCheck::due about worlds built in memory at one fixed moment, so nothing is saved.
 * The later ones open a Store in a temporary directory, clear the reports made at start-up, and
 * only then count worldChanged signals, so that a commit seen afterwards comes from the step under
 * test. The clock is set by hand, which lets a test cross midnight without waiting.
 */
#include "store_fixtures.h"
#include "testing.h"

#include "app/services/due_check.h"
#include "world/campus.h"
#include "world/store.h"
#include "writes.h"

#include <QTemporaryDir>

namespace {

const Instant morning = Days::local(2026, 3, 10, 9);

Bot agent(const QString &name, std::optional<LocalFunction> function, std::optional<bool> suspended = std::nullopt)
{
    Bot b(name, QStringLiteral("Papel"), QStringLiteral("Direção"), QStringLiteral("Azul"), QString());
    b.localFunction = function;
    b.suspended = suspended;
    return b;
}

World worldWith(const QList<Bot> &bots, const QList<LocalReport> &reports = {})
{
    World w = ProductSeed::world();
    w.bots = bots;
    WorkspaceData data;
    // With no reports the field stays unset instead of holding an empty list, so those cases cover
    // a workspace that has never had a report.
    if (!reports.isEmpty())
        data.localReports = reports;
    w.work = data;
    return w;
}

} // namespace

TEST(DueCheck, OnlyAnActiveAgentWithAFunctionAndNoReportOfTodayIsDue)
{
    // Made once and copied into the cases, because a report belongs to an agent by id and must
    // carry the id of the agent in the list.
    const Bot briefing = agent(QStringLiteral("A"), LocalFunction::briefing);
    const Bot other = agent(QStringLiteral("B"), LocalFunction::deadlines);
    struct Case {
        const char *what;
        QList<Bot> bots;
        QList<LocalReport> reports;
        bool due;
    };
    // What counts is the calendar day, not the hours passed: at 09:00 on 10 March a report from
    // 00:00:01 that day settles the agent, while one from 23:59 the evening before does not. The
    // agent and the function must both match, and one agent still without its report makes the
    // whole world due.
    const Case cases[] = {
        {"no agents", {}, {}, false},
        {"function without report", {briefing}, {}, true},
        {"suspended", {agent(QStringLiteral("A"), LocalFunction::briefing, true)}, {}, false},
        {"explicitly not suspended", {agent(QStringLiteral("A"), LocalFunction::briefing, false)}, {}, true},
        {"no function", {agent(QStringLiteral("A"), std::nullopt)}, {}, false},
        {"function none", {agent(QStringLiteral("A"), LocalFunction::none)}, {}, false},
        {"report of today", {briefing}, {LocalReport(briefing.id, LocalFunction::briefing, Days::local(2026, 3, 10, 0, 0, 1), {})}, false},
        {"report of yesterday evening", {briefing}, {LocalReport(briefing.id, LocalFunction::briefing, Days::local(2026, 3, 9, 23, 59), {})}, true},
        {"report of another function", {briefing}, {LocalReport(briefing.id, LocalFunction::deadlines, morning, {})}, true},
        {"report of another agent", {briefing, other}, {LocalReport(briefing.id, LocalFunction::briefing, morning, {})}, true},
        {"every agent reported", {briefing, other},
         {LocalReport(other.id, LocalFunction::deadlines, morning, {}), LocalReport(briefing.id, LocalFunction::briefing, morning, {})}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DueCheck::due(worldWith(c.bots, c.reports), morning), c.due) << c.what;
}

TEST(DueCheck, AgentsOfOtherSpacesNeverCount)
{
    // The world's own agent is suspended, so a due result could only come from the active agent in
    // the added space, which has a function and no report.
    World w = worldWith({agent(QStringLiteral("A"), LocalFunction::briefing, true)});
    CampusSpace studio = Campus::starter(QStringLiteral("Estúdio"), QString(), QStringLiteral("camera"));
    studio.bots = QList<Bot>{agent(QStringLiteral("B"), LocalFunction::financial)};
    w.spaces->append(studio);
    EXPECT_FALSE(DueCheck::due(w, morning));
}

// Each test makes its Store as a local, so it closes before the clock and the directory it uses
// are destroyed.
struct DueTick : ::testing::Test {
    QTemporaryDir dir;
    FixedClock clock{morning};
    int commits = 0;

    // Start-up already ran today's functions; forget their reports so the
    // agents are due again.
    void forgetReports(Store &store)
    {
        ASSERT_TRUE(updated(store, [](WorkspaceData &d) { d.localReports.reset(); }));
    }

    // Call it after forgetReports, or that write could be counted too.
    void count(Store &store)
    {
        QObject::connect(&store, &Store::worldChanged, [this] { ++commits; });
    }
};

TEST_F(DueTick, CommitsOnceWhileDueAndNotOnceTodaysReportsAreStored)
{
    Store store(Store::Options{dir.path(), &clock});
    ASSERT_FALSE(store.error());
    forgetReports(store);
    count(store);
    const Bot assistant = store.world().bots.value(0);
    // The report stored further down names this function; with another one the agent would still
    // be due and the quiet ticks would fail.
    ASSERT_EQ(assistant.function(), LocalFunction::briefing);

    EXPECT_TRUE(stored(store, DueCheck::tick(store)));
    EXPECT_EQ(commits, 1);

    ASSERT_TRUE(updated(store, [&](WorkspaceData &d) {
        d.localReports = QList<LocalReport>{LocalReport(assistant.id, LocalFunction::briefing, morning, QStringLiteral("Resumo"))};
    }));
    // Storing the report was a change of its own, so the count starts again from zero before the
    // ticks that must commit nothing.
    commits = 0;
    EXPECT_FALSE(DueCheck::tick(store));
    EXPECT_FALSE(DueCheck::tick(store));
    EXPECT_EQ(commits, 0);

    // After midnight yesterday's report no longer counts.
    clock.set(Days::local(2026, 3, 11, 0, 1));
    EXPECT_TRUE(stored(store, DueCheck::tick(store)));
    EXPECT_EQ(commits, 1);
}

TEST_F(DueTick, AFailedRefreshSetsTheErrorAndIsTriedAgainAtTheNextTick)
{
    Store store(Store::Options{dir.path(), &clock});
    ASSERT_FALSE(store.error());
    forgetReports(store);
    count(store);

    // Another connection holds the database: the save fails.
    DatabaseLock lock(dir.path());
    // Without the lock the save would go through and the failure below would not be tested.
    ASSERT_TRUE(lock.held());
    EXPECT_FALSE(stored(store, DueCheck::tick(store)));
    EXPECT_TRUE(store.error());
    // A save that fails must not announce a changed world.
    EXPECT_EQ(commits, 0);
    lock.release();

    // The clock has not moved and no report was stored, so the work is still due and the same call
    // now succeeds with a single commit.
    EXPECT_TRUE(stored(store, DueCheck::tick(store)));
    EXPECT_EQ(commits, 1);
}
