/*
 * Builds project templates from task lists and checks what the copy keeps, what it drops and which
 * date it is anchored on. Each test fills a WorkspaceData by hand, calls saveTemplate with a fixed
 * moment and then reads the template added to the same data. The copies are compared through their
 * JSON, which also catches a change in a field that no line here names.
 */
#include "campus_fixture.h"
#include "records/templates.h"

using fixture::refusal;
using fixture::task;

namespace {
const QString kNoTasks = QStringLiteral("Adiciona tarefas antes de guardar um modelo.");
const Instant kNow = Days::local(2026, 5, 4, 11, 0);

// The project id is the one link between a task and its project, and saveTemplate picks tasks by
// it.
WorkTask of(const WorkProject &p, const QString &title)
{
    WorkTask t = task(title);
    t.projectID = p.id;
    return t;
}
} // namespace

TEST(SaveTemplate, CopiesTheOpenTasksOfTheProjectWithoutTheirHistory)
{
    // The two rounds differ in the project's client alone, which decides whether the detail text
    // survives in the copies.
    for (bool withClient : {false, true}) {
        WorkProject project(QStringLiteral("Lançamento"));
        if (withClient)
            project.clientID = newId();
        const WorkProject otherProject(QStringLiteral("Outro"));

        WorkTask first = of(project, QStringLiteral("Briefing"));
        first.detail = QStringLiteral("Notas do cliente");
        // A finished task is still copied, and its status stays done: what leaves a task out is
        // being archived or belonging to another project.
        first.status = WorkStatus::done;
        first.priority = WorkPriority::urgent;
        first.agentID = newId();
        first.owner = QStringLiteral("Ana");
        first.due = Days::local(2026, 3, 14, 8, 0);
        first.checks = QList<WorkCheck>{WorkCheck(QStringLiteral("Ler"), true)};
        first.comments = QList<WorkComment>{WorkComment(QStringLiteral("Feito"), kNow)};
        first.blockedReason = QStringLiteral("Falta o logótipo");
        first.inboxID = newId();
        WorkTask archived = of(project, QStringLiteral("Arquivada"));
        archived.archived = true;
        // The earliest date of all. If archived tasks counted, the anchor would be 1 January and
        // not 10 March, the earlier of the two dates that remain.
        archived.due = Days::local(2026, 1, 1);
        WorkTask second = of(project, QStringLiteral("Maquete"));
        // Both links name the first task by id. The copies keep their ids, so the links still hold
        // inside the template.
        second.parentID = first.id;
        second.dependencyIDs = QList<QUuid>{first.id};
        second.due = Days::local(2026, 3, 10, 17, 0);

        WorkspaceData d;
        d.tasks = {of(otherProject, QStringLiteral("Alheia")), first, archived, second};
        Templates::saveTemplate(d, project, kNow);

        ASSERT_TRUE(d.templates.has_value());
        ASSERT_EQ(d.templates->size(), 1);
        const ProjectTemplate &t = d.templates->first();
        EXPECT_FALSE(t.id.isNull());
        EXPECT_EQ(t.name, project.title);
        EXPECT_EQ(t.anchor, *second.due);
        ASSERT_EQ(t.tasks.size(), 2);

        // Only the history goes: comments (kept as an empty list), block, request, and a client's details.
        WorkTask expected = first;
        // Starting from the original and undoing just the dropped fields means that everything
        // else must come through unchanged, agent, dates and ticked steps included.
        expected.comments = QList<WorkComment>();
        expected.blockedReason.reset();
        expected.inboxID.reset();
        if (withClient)
            expected.detail.clear();
        EXPECT_EQ(json::encode(t.tasks[0]), json::encode(expected)) << withClient;
        EXPECT_TRUE(json::encode(t.tasks[0]).contains("\"comments\":[]"));
        WorkTask expectedSecond = second;
        expectedSecond.comments = QList<WorkComment>();
        EXPECT_EQ(json::encode(t.tasks[1]), json::encode(expectedSecond));
    }
}

TEST(SaveTemplate, NeedsAnOpenTaskAndAnchorsOnTheMomentWithoutDueDates)
{
    const WorkProject project(QStringLiteral("Feira"));
    WorkspaceData d;
    WorkTask gone = of(project, QStringLiteral("Arquivada"));
    gone.archived = true;
    d.tasks = {gone};
    EXPECT_EQ(refusal([&] { Templates::saveTemplate(d, project, kNow); }), kNoTasks);
    // The refusal comes before the list is created, so it stays absent and not merely empty.
    EXPECT_FALSE(d.templates.has_value());

    d.tasks.append(of(project, QStringLiteral("Stand")));
    Templates::saveTemplate(d, project, kNow);
    // Saving the same project again adds a second template with its own id; an equal name does not
    // replace the first. Neither has a due date to use, so each takes the moment passed in as its
    // anchor.
    Templates::saveTemplate(d, project, kNow.addSeconds(60));
    ASSERT_EQ(d.templates->size(), 2);
    EXPECT_EQ(d.templates->at(0).anchor, kNow);
    EXPECT_EQ(d.templates->at(1).anchor, kNow.addSeconds(60));
    EXPECT_EQ(d.templates->at(0).name, d.templates->at(1).name);
    EXPECT_NE(d.templates->at(0).id, d.templates->at(1).id);

    const QByteArray before = json::encode(d);
    EXPECT_EQ(refusal([&] { Templates::saveTemplate(d, WorkProject(QStringLiteral("Vazio")), kNow); }), kNoTasks);
    EXPECT_EQ(json::encode(d), before);
}
