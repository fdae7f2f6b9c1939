/*
 * Checks how a calendar item's chosen project, client and task settle into one link, which refusal
 * comes back when a record is missing, and how the label is put together. Each test builds its own
 * Space, whose constructor links the records and then copies them into the WorkspaceData handed to
 * CalendarLinks. Expected values are read from the ids of the Space members, which the copies
 * share.
 */
#include "testing.h"
#include "calendar/relation.h"

#include "core/error.h"
#include "world/workspace.h"

namespace {
// Clients C1 (archived), C2, C3 "Ana"; projects P1 (client C1), P2 (client
// C2), P3 without client, "Site" (client Ana), an archived P4; tasks: one in
// P1, one without project, one in a project that no longer exists,
// "Rever textos" (archived, in Site).
struct Space {
    WorkspaceData data;
    WorkClient c1{QStringLiteral("Antiga")}, c2{QStringLiteral("Beta")}, ana{QStringLiteral("Ana")};
    WorkProject p1{QStringLiteral("P1")}, p2{QStringLiteral("P2")}, p3{QStringLiteral("P3")},
        site{QStringLiteral("Site")}, p4{QStringLiteral("P4")};
    WorkTask inP1{QStringLiteral("No P1")}, loose{QStringLiteral("Solta")}, orphan{QStringLiteral("Órfã")},
        rever{QStringLiteral("Rever textos")};

    Space()
    {
        c1.archived = true;
        p1.clientID = c1.id;
        p2.clientID = c2.id;
        site.clientID = ana.id;
        p4.archived = true;
        inP1.projectID = p1.id;
        // A fresh id matches no project in the list, so the task points at a project that does not
        // exist.
        orphan.projectID = newId();
        rever.projectID = site.id;
        rever.archived = true;
        // The lists take copies, so every archived flag and link has to be set above this line. A
        // later change to a member such as c1 would not reach data.
        data.clients = QList<WorkClient>{c1, c2, ana};
        data.projects = {p1, p2, p3, site, p4};
        data.tasks = {inP1, loose, orphan, rever};
    }
};

using Id = std::optional<QUuid>;

QString failure(const WorkspaceData &d, Id project, Id client, Id task)
{
    // The link itself is dropped; only the refusal's text is compared.
    return refusal([&] { CalendarLinks::relation(d, project, client, task); });
}
} // namespace

TEST(Relation, TheTaskDecidesTheProjectAndTheProjectTheClient)
{
    const Space s;
    // Second row traced: P2, C2 and the task in P1 go in. The task replaces P2 with P1, and P1's
    // own client C1 then replaces C2.
    struct Case {
        const char *what;
        Id project, client, task;
        Id wantProject, wantClient;
    } cases[] = {
        {"nothing chosen", {}, {}, {}, {}, {}},
        {"task in P1 overrides P2 and C2", s.p2.id, s.c2.id, s.inP1.id, s.p1.id, s.c1.id},
        {"task without project keeps P2, whose client wins", s.p2.id, s.ana.id, s.loose.id, s.p2.id, s.c2.id},
        {"project without client keeps the chosen client", s.p3.id, s.ana.id, {}, s.p3.id, s.ana.id},
        {"only a client", {}, s.c2.id, {}, {}, s.c2.id},
        {"archived records count", s.p4.id, s.c1.id, s.rever.id, s.site.id, s.ana.id},
    };
    for (const Case &c : cases) {
        const CalendarLink link = CalendarLinks::relation(s.data, c.project, c.client, c.task);
        // The relation fills in only the three record ids; the link's own id is left empty.
        EXPECT_TRUE(link.id.isEmpty()) << c.what;
        EXPECT_EQ(link.projectID, c.wantProject) << c.what;
        EXPECT_EQ(link.clientID, c.wantClient) << c.what;
        EXPECT_EQ(link.taskID, c.task) << c.what;
    }
}

TEST(Relation, ReportsTheFirstMissingRecordFromTaskToClient)
{
    const Space s;
    const QString task = QStringLiteral("A tarefa associada já não está disponível neste espaço.");
    const QString project = QStringLiteral("O projeto associado já não está disponível neste espaço.");
    const QString client = QStringLiteral("O cliente associado já não está disponível neste espaço.");
    EXPECT_EQ(failure(s.data, s.p2.id, s.c2.id, newId()), task);         // valid project and client
    EXPECT_EQ(failure(s.data, newId(), newId(), {}), project);           // before the client
    EXPECT_EQ(failure(s.data, {}, {}, s.orphan.id), project);            // the task's project is gone
    EXPECT_EQ(failure(s.data, s.p3.id, newId(), {}), client);
    WorkspaceData noClients = s.data;
    // The client list is optional. With no list at all, an id that was valid before is refused
    // like an unknown one.
    noClients.clients.reset();
    EXPECT_EQ(failure(noClients, {}, s.c2.id, {}), client);
}

TEST(Relation, TheLabelNamesWhatItFindsWithoutPrecedence)
{
    const Space s;
    EXPECT_EQ(CalendarLinks::relationLabel(s.data, s.site.id, s.ana.id, s.rever.id), QStringLiteral("Ana · Site · Rever textos"));
    // Unlike relation, the label passes over an id it cannot find and adds no separator for it.
    EXPECT_EQ(CalendarLinks::relationLabel(s.data, newId(), s.ana.id, s.rever.id), QStringLiteral("Ana · Rever textos"));
    // The task's project is not brought in; an archived client is named.
    EXPECT_EQ(CalendarLinks::relationLabel(s.data, {}, s.c1.id, s.inP1.id), QStringLiteral("Antiga · No P1"));
    EXPECT_EQ(CalendarLinks::relationLabel(s.data, {}, {}, {}), QString());
    WorkspaceData blank = s.data;
    // Index 1 is P2. A record that is found but has a blank title keeps its place, hence two
    // separators with nothing between them.
    blank.projects[1].title.clear();
    EXPECT_EQ(CalendarLinks::relationLabel(blank, s.p2.id, s.c2.id, s.loose.id), QStringLiteral("Beta ·  · Solta"));
}
