/*
 * Exercises turning a project template into a live project with Templates::instantiate. Each test
 * wraps WorkTask values in a ProjectTemplate with an anchor instant, or has saveTemplate build
 * one, instantiates it into a WorkspaceData and inspects the project and tasks that were added.
 * The arguments after the template are the title, an optional client, the start instant, the space
 * id and the ids of agents that may still be assigned.
 */
#include "campus_fixture.h"
#include "records/templates.h"

#include <QHash>

using fixture::refusal;
using fixture::task;

namespace {
const QString kChooseClient = QStringLiteral("Escolhe um cliente ativo deste espaço.");

WorkTask due(const QString &title, std::optional<Instant> at)
{
    WorkTask t = task(title);
    t.due = at;
    return t;
}

// Titles are the keys, so tasks sharing a title would collapse into the one inserted last. Callers
// need distinct titles.
QHash<QString, WorkTask> byTitle(const QList<WorkTask> &tasks)
{
    QHash<QString, WorkTask> map;
    for (const WorkTask &t : tasks)
        map.insert(t.title, t);
    return map;
}
} // namespace

// The distance from anchor to due is counted in calendar dates and added to the start's date,
// while the clock time comes from the start. In the second case 10 March 09:00 to 14 March 08:00
// is 95 hours, yet four dates apart, so 2 June 15:30 becomes 6 June 15:30 and the 08:00 is
// dropped.
TEST(Instantiate, DueDatesMoveByWholeCalendarDaysAtTheStartsTimeOfDay)
{
    // A gap of 90 minutes that crosses midnight counts as one day. A due two dates before the
    // anchor moves the other way: 2 June minus two days is 31 May.
    struct Case {
        const char *name;
        Instant anchor;
        Instant taskDue;
        Instant start;
        Instant expected;
    } cases[] = {
        {"same day takes start itself", Days::local(2026, 3, 10, 9, 0), Days::local(2026, 3, 10, 17, 0),
         Days::local(2026, 6, 2, 15, 30), Days::local(2026, 6, 2, 15, 30)},
        {"four days later", Days::local(2026, 3, 10, 9, 0), Days::local(2026, 3, 14, 8, 0),
         Days::local(2026, 6, 2, 15, 30), Days::local(2026, 6, 6, 15, 30)},
        // 70 hours between the instants, but three calendar days across the spring change.
        {"across both changes", Days::local(2026, 3, 27, 9, 0), Days::local(2026, 3, 30, 8, 0),
         Days::local(2026, 10, 23, 15, 30), Days::local(2026, 10, 26, 15, 30)},
        {"summer to winter", Days::local(2026, 10, 24, 23, 0), Days::local(2026, 10, 25, 0, 30),
         Days::local(2026, 3, 28, 12, 0), Days::local(2026, 3, 29, 12, 0)},
        {"before the anchor", Days::local(2026, 3, 10, 9, 0), Days::local(2026, 3, 8, 9, 0),
         Days::local(2026, 6, 2, 15, 30), Days::local(2026, 5, 31, 15, 30)},
    };
    for (const Case &c : cases) {
        ProjectTemplate templ(QStringLiteral("Modelo"), {due(QStringLiteral("T"), c.taskDue)}, c.anchor);
        WorkspaceData d;
        Templates::instantiate(d, templ, QStringLiteral("Novo"), std::nullopt, c.start, newId(), {});
        ASSERT_EQ(d.tasks.size(), 1) << c.name;
        EXPECT_EQ(d.tasks[0].due, c.expected) << c.name << " got " << d.tasks[0].due->toDateTime().toString(Qt::ISODate).toStdString();
    }

    ProjectTemplate undated(QStringLiteral("Modelo"), {due(QStringLiteral("Sem prazo"), std::nullopt)}, Instant{0});
    WorkspaceData d;
    Templates::instantiate(d, undated, QStringLiteral("Novo"), std::nullopt, Days::local(2026, 6, 2), newId(), {});
    EXPECT_FALSE(d.tasks[0].due.has_value());
}

TEST(Instantiate, FreshTasksWithLinksOnlyInsideTheNewProject)
{
    const Bot active = fixture::agent(QStringLiteral("Ana"));
    const QUuid gone = newId();
    // Belongs to no task in the template, so a link to it has nothing to be remapped to.
    const QUuid outside = newId();

    // Starts as finished work with ticked checks, a comment and a blocked reason. The copy must
    // shed that progress but keep the check titles, the agent and the owner.
    WorkTask parent = task(QStringLiteral("Pai"), WorkStatus::done);
    parent.checks = QList<WorkCheck>{WorkCheck(QStringLiteral("Ler"), true), WorkCheck(QStringLiteral("Assinar"), true)};
    parent.agentID = active.id;
    parent.owner = QStringLiteral("Ana");
    parent.comments = QList<WorkComment>{WorkComment(QStringLiteral("ok"), Instant{0})};
    parent.blockedReason = QStringLiteral("x");
    WorkTask child = task(QStringLiteral("Filho"), WorkStatus::review);
    child.parentID = parent.id;
    // One link leads out of the template and one to the parent: the first must vanish, the second
    // must follow the parent's new id.
    child.dependencyIDs = QList<QUuid>{outside, parent.id};
    child.agentID = gone;
    child.owner = QStringLiteral("Rui");
    child.detail = QStringLiteral("Detalhe");
    child.priority = WorkPriority::high;
    // No agent is set here, so the owner is a plain name that has to be kept, unlike the child's.
    WorkTask orphan = task(QStringLiteral("Órfão"));
    orphan.parentID = outside;
    orphan.owner = QStringLiteral("Receção");
    const ProjectTemplate templ(QStringLiteral("Modelo"), {parent, child, orphan}, Instant{0});
    const QByteArray templBefore = json::encode(templ);

    WorkspaceData d;
    WorkClient client(QStringLiteral("Padaria"));
    d.clients = QList<WorkClient>{client};
    const WorkTask existing = task(QStringLiteral("Existente"));
    d.tasks = {existing};
    const QUuid space = newId();
    const QString title = QStringLiteral("  Novo projeto ");
    // Running the same template twice shows that ids are made afresh per call, since shared ids
    // would shrink the set below.
    for (int round = 0; round < 2; ++round)
        Templates::instantiate(d, templ, title, client.id, Instant{0}, space, {active.id});

    ASSERT_EQ(d.projects.size(), 2);
    ASSERT_EQ(d.tasks.size(), 7);
    EXPECT_EQ(d.tasks[0].id, existing.id);
    EXPECT_NE(d.projects[0].id, d.projects[1].id);
    QSet<QUuid> ids;
    for (const WorkTask &t : d.tasks)
        ids.insert(t.id);
    EXPECT_EQ(ids.size(), 7);

    for (int round = 0; round < 2; ++round) {
        const WorkProject &p = d.projects[round];
        EXPECT_EQ(p.title, title);
        EXPECT_EQ(p.spaceID, space);
        EXPECT_EQ(p.clientID, client.id);
        EXPECT_EQ(p.detail, QString());
        EXPECT_FALSE(p.archived || p.routineKey);

        // New tasks follow the existing one in blocks of three: round 0 takes indexes 1 to 3,
        // round 1 takes 4 to 6. The lookup by title avoids relying on the order inside a block.
        const QHash<QString, WorkTask> made = byTitle(d.tasks.mid(1 + 3 * round, 3));
        const WorkTask &np = made[QStringLiteral("Pai")];
        const WorkTask &nc = made[QStringLiteral("Filho")];
        const WorkTask &no = made[QStringLiteral("Órfão")];
        for (const WorkTask &t : {np, nc, no}) {
            EXPECT_EQ(t.projectID, p.id);
            EXPECT_EQ(t.status, WorkStatus::todo);
            EXPECT_FALSE(t.inboxID || t.blockedReason);
            // The encoded text tells an empty list from an absent one: these keys must be written
            // even where there is nothing to list.
            const QByteArray text = json::encode(t);
            EXPECT_TRUE(text.contains("\"comments\":[]")) << text.constData();
            EXPECT_TRUE(text.contains("\"checks\":")) << text.constData();
            EXPECT_TRUE(text.contains("\"dependencyIDs\":")) << text.constData();
        }
        EXPECT_NE(np.id, parent.id);
        EXPECT_EQ(nc.parentID, np.id);
        EXPECT_EQ(nc.dependencyIDs, QList<QUuid>{np.id});
        EXPECT_FALSE(no.parentID.has_value());
        EXPECT_EQ(no.dependencyIDs, QList<QUuid>());
        EXPECT_TRUE(no.checks && no.checks->isEmpty());
        EXPECT_EQ(no.owner, QStringLiteral("Receção"));

        ASSERT_EQ(np.checks->size(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(np.checks->at(i).title, parent.checks->at(i).title);
            EXPECT_FALSE(np.checks->at(i).done);
            EXPECT_NE(np.checks->at(i).id, parent.checks->at(i).id);
        }
        EXPECT_EQ(np.agentID, active.id);
        EXPECT_EQ(np.owner, QStringLiteral("Ana"));
        EXPECT_FALSE(nc.agentID.has_value());
        // The child's agent is not among the active ids, so the owner name is reset along with the
        // cleared agent.
        EXPECT_EQ(nc.owner, QStringLiteral("Tu"));
        EXPECT_EQ(nc.detail, QStringLiteral("Detalhe"));
        EXPECT_EQ(nc.priority, WorkPriority::high);
    }
    EXPECT_EQ(json::encode(templ), templBefore);
}

TEST(Instantiate, ClientMustBeAnActiveClientOfTheSpace)
{
    WorkClient archived(QStringLiteral("Talho"));
    archived.archived = true;
    const ProjectTemplate templ(QStringLiteral("Modelo"), {task(QStringLiteral("T"))}, Instant{0});
    // An archived client that is in the list and an id that is not in it meet the same refusal.
    for (const std::optional<QUuid> &client : {std::optional<QUuid>(archived.id), std::optional<QUuid>(newId())}) {
        WorkspaceData d;
        d.clients = QList<WorkClient>{archived};
        const QByteArray before = json::encode(d);
        EXPECT_EQ(refusal([&] { Templates::instantiate(d, templ, QStringLiteral("Novo"), client, Instant{0}, newId(), {}); }),
                  kChooseClient);
        // The client has to be checked before the first change, or a refused call would leave a
        // project behind.
        EXPECT_EQ(json::encode(d), before);
    }
}

TEST(Instantiate, RepeatedIdsInAnEditedTemplateStillGiveDistinctTasks)
{
    WorkTask a = task(QStringLiteral("A"));
    WorkTask twin = task(QStringLiteral("A bis"));
    // Both tasks now carry one id, so a map from old to new ids cannot hold an entry for each.
    twin.id = a.id;
    WorkTask b = task(QStringLiteral("B"));
    b.dependencyIDs = QList<QUuid>{a.id};
    const ProjectTemplate templ(QStringLiteral("Editado"), {a, twin, b}, Instant{0});

    WorkspaceData d;
    Templates::instantiate(d, templ, QStringLiteral("Novo"), std::nullopt, Instant{0}, newId(), {});
    ASSERT_EQ(d.tasks.size(), 3);
    EXPECT_NE(d.tasks[0].id, d.tasks[1].id);
    // The dependency resolves to the first task with the repeated id, not to its twin.
    EXPECT_EQ(d.tasks[2].dependencyIDs, QList<QUuid>{d.tasks[0].id});
}

TEST(Instantiate, SavedTemplateRoundTrip)
{
    fixture::Campus campus;
    WorkspaceData &d = campus.records();
    const WorkProject project(QStringLiteral("Catálogo"));
    const WorkProject other(QStringLiteral("Outro"));
    WorkTask archivedParent = task(QStringLiteral("Arquivada"));
    archivedParent.projectID = project.id;
    archivedParent.archived = true;
    WorkTask foreign = task(QStringLiteral("De outro projeto"));
    foreign.projectID = other.id;
    WorkTask sub = task(QStringLiteral("Sub"));
    sub.projectID = project.id;
    sub.parentID = archivedParent.id;
    // Neither link can be kept: the parent is archived and the dependency sits in another project.
    sub.dependencyIDs = QList<QUuid>{foreign.id};
    d.projects = {project, other};
    d.tasks = {archivedParent, foreign, sub};

    Templates::saveTemplate(d, project, Instant{0});
    const ProjectTemplate templ = d.templates->first();
    campus.world.editWorkspace(campus.active, [&](WorkspaceData &w) {
        Templates::instantiate(w, templ, QStringLiteral("Catálogo 2"), std::nullopt, Instant{0}, campus.active, {});
    });
    const WorkTask made = campus.records().tasks.last();
    EXPECT_EQ(made.title, QStringLiteral("Sub"));
    EXPECT_FALSE(made.parentID.has_value());
    EXPECT_EQ(made.dependencyIDs, QList<QUuid>());
    EXPECT_EQ(campus.records().projects.last().spaceID, campus.active);
}
