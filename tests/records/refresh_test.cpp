#include "campus_fixture.h"
#include "records/inbox_conversion.h"
#include "records/refresh.h"

// A save copies the text of a list only while the list still shares its
// storage with the one saved last, so a refresh that changes nothing must
// leave every list of every space shared.
TEST(Refresh, WithNothingToChangeEveryListStaysShared)
{
    fixture::Campus campus;
    for (const QUuid &space : {campus.active, campus.other}) {
        WorkspaceData &d = space == campus.active ? campus.records() : campus.otherRecords();
        WorkProject p(QStringLiteral("Site"));
        p.spaceID = space;
        d.projects = {p};
        d.tasks = {fixture::task(QStringLiteral("A"), WorkStatus::progress)};
        AgentRun finished(d.tasks[0].id, newId(), QStringLiteral("m"), Instant{0});
        finished.state = RunState::done;
        d.runs = QList<AgentRun>{finished};
        WorkInbox handled(QStringLiteral("Pedido"), Instant{0});
        handled.processed = true;
        d.inbox = {handled};
    }
    const World before = campus.world;

    Workflows::refreshWorkflows(campus.world, Days::local(2026, 12, 13, 10), true);
    for (const QUuid &space : {campus.active, campus.other}) {
        const WorkspaceData now = campus.world.data(space), was = before.data(space);
        EXPECT_TRUE(now.projects.isSharedWith(was.projects));
        EXPECT_TRUE(now.tasks.isSharedWith(was.tasks));
        EXPECT_TRUE(now.runs->isSharedWith(*was.runs));

        WorkspaceData again = now;
        Inbox::convertInbox(again, was.inbox.at(0).id); // already processed
        EXPECT_TRUE(again.inbox.isSharedWith(was.inbox));
    }
}
