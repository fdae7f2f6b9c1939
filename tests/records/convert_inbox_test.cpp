/*
 * Checks the turning of an inbox request into a task. The conversion works in place on the
 * workspace data it is given, finds the request by id, adds a task linked back through inboxID and
 * marks the request processed. The tests then hold it to doing so at most once, by comparing the
 * whole data as JSON before and after calls that must change nothing.
 */
#include "testing.h"
#include "records/inbox_conversion.h"

#include "core/json_impl.h"
#include "world/workspace.h"

namespace {
// The default text has two lines, so a test can see that the line naming the source goes in front
// and the rest stays whole.
WorkInbox request(const QString &detail = QStringLiteral("Três caixas\nAté sexta"))
{
    return WorkInbox(QStringLiteral("Encomenda de papel"), Instant{0}, detail, WorkInbox::manualSource());
}
} // namespace

TEST(ConvertInbox, MakesTheUsersTaskLastAndMarksTheRequest)
{
    WorkspaceData d;
    // A task and another request are there beforehand, to show that the new task goes last and
    // that only the request asked for is marked.
    d.tasks = {WorkTask(QStringLiteral("Antes"))};
    const WorkInbox r = request();
    d.inbox = {WorkInbox(QStringLiteral("Outro"), Instant{0}), r};

    Inbox::convertInbox(d, r.id);
    ASSERT_EQ(d.tasks.size(), 2);
    const WorkTask &t = d.tasks.last();
    EXPECT_EQ(t.title, r.title);
    EXPECT_EQ(t.detail, QStringLiteral("Origem: Registo manual\nTrês caixas\nAté sexta"));
    EXPECT_EQ(t.inboxID, r.id);
    EXPECT_NE(t.id, r.id);
    EXPECT_TRUE(d.inbox[1].processed);
    EXPECT_FALSE(d.inbox[0].processed);

    // Exactly the keys of a new task plus its request.
    WorkTask expected(t.title);
    // Each new WorkTask gets its own id, so it is copied over. Any other field the conversion set
    // beyond these would show as a difference in the JSON.
    expected.id = t.id;
    expected.detail = t.detail;
    expected.inboxID = r.id;
    EXPECT_EQ(json::encode(t), json::encode(expected));

    // A second call changes nothing.
    const QByteArray after = json::encode(d);
    Inbox::convertInbox(d, r.id);
    EXPECT_EQ(json::encode(d), after);
}

// The processed mark alone is enough to stop a task being made, even when none exists. A task
// already linked to the request also stops it, archived or not, but the request is then marked
// processed all the same.
TEST(ConvertInbox, NeverMakesASecondTask)
{
    struct Case {
        const char *name;
        bool processed;
        std::optional<bool> existingTaskArchived; // absent: no task made from it yet
        qsizetype tasksAfter;
        bool processedAfter;
    } cases[] = {
        {"already processed, no task", true, std::nullopt, 0, true},
        {"task exists", false, false, 1, true},
        {"archived task exists", false, true, 1, true},
        {"fresh", false, std::nullopt, 1, true},
    };
    for (const Case &c : cases) {
        WorkspaceData d;
        WorkInbox r = request(QString());
        r.processed = c.processed;
        d.inbox = {r};
        if (c.existingTaskArchived) {
            WorkTask t(QStringLiteral("Feita à mão"));
            // The title differs from the request's on purpose or not, it plays no part: the link
            // through inboxID is what counts as a task already made.
            t.inboxID = r.id;
            t.archived = *c.existingTaskArchived;
            d.tasks = {t};
        }
        Inbox::convertInbox(d, r.id);
        EXPECT_EQ(d.tasks.size(), c.tasksAfter) << c.name;
        EXPECT_EQ(d.inbox[0].processed, c.processedAfter) << c.name;
        // Only the fresh row gets here. With no text in the request, the detail is the source line
        // and its newline, nothing more.
        if (!c.existingTaskArchived && c.tasksAfter == 1) {
            EXPECT_EQ(d.tasks[0].detail, QStringLiteral("Origem: Registo manual\n")) << c.name;
        }
    }

    WorkspaceData d;
    d.inbox = {request()};
    const QByteArray before = json::encode(d);
    // An id that matches no request leaves the data exactly as it was.
    Inbox::convertInbox(d, newId());
    EXPECT_EQ(json::encode(d), before);
}
