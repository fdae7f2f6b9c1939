/*
 * Checks Monthly::generateMonthly, which adds one project and a chain of seven tasks to a
 * WorkspaceData for a client's routine and a given month. The fixture supplies a space with one
 * active client and a routine with an agent; the tests call the generator with different moments
 * and compare keys, titles and local due dates. The routineKey stored on the project is what ties
 * later calls to earlier ones. Expected dates are in Lisbon time, except where ZoneGuard changes
 * the zone.
 */
#include "testing.h"
#include "records/monthly.h"

#include "core/error.h"
#include "core/json_impl.h"
#include "world/workspace.h"

#include <ctime>

namespace {
struct MonthlyFixture : ::testing::Test {
    WorkspaceData space;
    WorkClient client{QStringLiteral("Loja Aurora")};
    QUuid agent = newId();
    MonthlyRoutine routine;

    // The space takes a copy of the client, so the brief has to be set before the list is built.
    void SetUp() override
    {
        client.brief = QStringLiteral("Cosmética natural, tom próximo.");
        space.clients = QList<WorkClient>{client};
        routine = MonthlyRoutine(client.id, agent);
    }

    // The month has no leading zero: March 2026 gives the routine's id followed by ":2026-3".
    QString key(const char *month) const { return uuidText(routine.id) + QLatin1Char(':') + QLatin1String(month); }
};

QString local(Instant i) { return i.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")); }

// A dash stands in for a missing due, which keeps positions in step with the tasks.
QStringList dues(const QList<WorkTask> &tasks)
{
    QStringList out;
    for (const WorkTask &t : tasks)
        out << (t.due ? local(*t.due) : QStringLiteral("-"));
    return out;
}

// Runs a block with another local time zone, then restores Lisbon.
struct ZoneGuard {
    // tzset makes the C library read TZ again after the variable changes. Both act on the whole
    // process, not just on this block.
    explicit ZoneGuard(const char *zone)
    {
        qputenv("TZ", zone);
        tzset();
    }
    // Restores a fixed zone rather than the earlier value, so it relies on the tests running in
    // Lisbon time. Being a destructor, it also runs when a failed ASSERT returns early.
    ~ZoneGuard()
    {
        qputenv("TZ", "Europe/Lisbon");
        tzset();
    }
};
} // namespace

TEST_F(MonthlyFixture, MakesTheMonthsProjectAndAChainOfSevenTasks)
{
    // An unrelated task already present shows that the new ones are appended: one plus seven gives
    // eight, and mid(1) skips it.
    space.tasks.append(WorkTask(QStringLiteral("Anterior")));
    Monthly::generateMonthly(space, routine, Days::local(2026, 3, 17, 15, 40));

    ASSERT_EQ(space.projects.size(), 1);
    const WorkProject &p = space.projects[0];
    EXPECT_EQ(p.title, QStringLiteral("Loja Aurora · março de 2026"));
    EXPECT_EQ(p.routineKey, key("2026-3"));
    EXPECT_EQ(p.clientID, client.id);
    EXPECT_FALSE(p.spaceID);
    EXPECT_EQ(p.detail, QString());
    EXPECT_FALSE(p.archived);
    EXPECT_FALSE(p.id.isNull());

    ASSERT_EQ(space.tasks.size(), 8);
    const QList<WorkTask> made = space.tasks.mid(1);
    QStringList titles;
    for (int i = 0; i < made.size(); ++i) {
        const WorkTask &t = made[i];
        titles << t.title;
        EXPECT_EQ(t.detail, QStringLiteral("Cliente: Loja Aurora\nCosmética natural, tom próximo."));
        EXPECT_EQ(t.projectID, p.id);
        EXPECT_EQ(t.owner, QStringLiteral("Tu"));
        EXPECT_EQ(t.agentID, agent);
        EXPECT_EQ(t.status, WorkStatus::todo);
        EXPECT_EQ(t.priority, WorkPriority::normal);
        EXPECT_FALSE(t.archived);
        EXPECT_FALSE(t.receptionRequested || t.inboxID || t.parentID || t.checks || t.blockedReason || t.comments);
        // The head of the chain has its dependencies unset, not an empty list; each later task
        // waits for the one just before it.
        if (i == 0)
            EXPECT_FALSE(t.dependencyIDs);
        else
            EXPECT_EQ(t.dependencyIDs, QList<QUuid>{made[i - 1].id});
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Recolher briefing e objetivos"), QStringLiteral("Propor planeamento mensal"),
                                   QStringLiteral("Preparar textos"), QStringLiteral("Produzir design"),
                                   QStringLiteral("Rever internamente"), QStringLiteral("Pedir aprovação ao cliente"),
                                   QStringLiteral("Preparar publicação")}));
    // Due dates start on the first and step by three days, so the seventh falls on 1 + 6 * 3 = 19.
    // The day of the call, the 17th, plays no part.
    EXPECT_EQ(dues(made), (QStringList{QStringLiteral("2026-03-01 00:00"), QStringLiteral("2026-03-04 00:00"),
                                       QStringLiteral("2026-03-07 00:00"), QStringLiteral("2026-03-10 00:00"),
                                       QStringLiteral("2026-03-13 00:00"), QStringLiteral("2026-03-16 00:00"),
                                       QStringLiteral("2026-03-19 00:00")}));
}

TEST_F(MonthlyFixture, TheMonthIsTheLocalOneOnEitherSideOfDaylightSavingChanges)
{
    // 00:30 on the 1st of April and of November is still the previous day in UTC.
    struct Case {
        Instant month;
        const char *key;
        const char *first;
        const char *title;
    };
    const Case cases[] = {
        {Days::local(2026, 4, 1, 0, 30), "2026-4", "2026-04-01 00:00", "Loja Aurora · abril de 2026"},
        {Days::local(2026, 3, 31, 23, 59), "2026-3", "2026-03-01 00:00", "Loja Aurora · março de 2026"},
        {Days::local(2026, 11, 1, 0, 30), "2026-11", "2026-11-01 00:00", "Loja Aurora · novembro de 2026"},
        {Days::local(2026, 10, 31, 23, 0), "2026-10", "2026-10-01 00:00", "Loja Aurora · outubro de 2026"},
    };
    for (const Case &c : cases) {
        // A fresh copy per case keeps the project count at one and the first task at index 0.
        WorkspaceData s = space;
        Monthly::generateMonthly(s, routine, c.month);
        ASSERT_EQ(s.projects.size(), 1);
        EXPECT_EQ(s.projects[0].routineKey, key(c.key));
        EXPECT_EQ(s.projects[0].title, QString::fromUtf8(c.title));
        EXPECT_EQ(local(*s.tasks[0].due), QLatin1String(c.first));
        for (const WorkTask &t : s.tasks)
            EXPECT_EQ(t.due->toDateTime().time(), QTime(0, 0));
    }
}

TEST_F(MonthlyFixture, DuesAreCalendarDaysWhenTheClocksChangeInsideTheChain)
{
    // New York moves its clocks on 8 March 2026, between the third and fourth due.
    ZoneGuard zone("America/New_York");
    Monthly::generateMonthly(space, routine, Days::local(2026, 3, 20, 12));
    EXPECT_EQ(dues(space.tasks), (QStringList{QStringLiteral("2026-03-01 00:00"), QStringLiteral("2026-03-04 00:00"),
                                              QStringLiteral("2026-03-07 00:00"), QStringLiteral("2026-03-10 00:00"),
                                              QStringLiteral("2026-03-13 00:00"), QStringLiteral("2026-03-16 00:00"),
                                              QStringLiteral("2026-03-19 00:00")}));
    // Three calendar days lose one hour to the clock change, so the gap is 259200 - 3600 = 255600
    // seconds. Adding fixed days of 86400 seconds to 7 March 00:00 would land on 10 March 01:00.
    EXPECT_EQ(space.tasks[3].due->seconds - space.tasks[2].due->seconds, 3 * 86400 - 3600);
}

TEST_F(MonthlyFixture, AtMostOneProjectPerRoutineAndMonth)
{
    Monthly::generateMonthly(space, routine, Days::local(2026, 3, 2, 9));
    // Same month, so the same key: the second call finds the project and adds nothing.
    Monthly::generateMonthly(space, routine, Days::local(2026, 3, 30, 22));
    EXPECT_EQ(space.projects.size(), 1);
    EXPECT_EQ(space.tasks.size(), 7);

    Monthly::generateMonthly(space, routine, Days::local(2026, 4, 3));
    ASSERT_EQ(space.projects.size(), 2);
    EXPECT_EQ(space.tasks.size(), 14);
    EXPECT_EQ(space.projects[1].routineKey, key("2026-4"));

    // Archived or renamed, the project still holds its month; removed, it does not.
    space.projects[0].archived = true;
    // The lookup goes by routineKey, so neither the flag nor the title frees the month.
    space.projects[0].title = QStringLiteral("Outro nome");
    Monthly::generateMonthly(space, routine, Days::local(2026, 3, 15));
    EXPECT_EQ(space.projects.size(), 2);
    // Removing the March project leaves its tasks behind, hence 14 + 7 = 21 below, and April moves
    // to index 0.
    space.projects.removeFirst();
    Monthly::generateMonthly(space, routine, Days::local(2026, 3, 15));
    ASSERT_EQ(space.projects.size(), 2);
    EXPECT_EQ(space.projects[1].routineKey, key("2026-3"));
    EXPECT_EQ(space.tasks.size(), 21);

    // Another routine of the same client has its own key.
    Monthly::generateMonthly(space, MonthlyRoutine(client.id), Days::local(2026, 3, 15));
    EXPECT_EQ(space.projects.size(), 3);
}

TEST_F(MonthlyFixture, RefusesWithoutAnActiveClientBeforeChangingAnything)
{
    Monthly::generateMonthly(space, routine, Days::local(2026, 3, 2));
    const QByteArray before = json::encode(space);

    // Works on a copy and compares encodings after the throw, so a partial change would show even
    // when the error message is right.
    const auto refused = [&](const MonthlyRoutine &r, const WorkspaceData &s) {
        WorkspaceData copy = s;
        try {
            Monthly::generateMonthly(copy, r, Days::local(2026, 3, 2));
            ADD_FAILURE() << "no error";
        } catch (const WorkspaceError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Escolhe um cliente ativo para esta rotina."));
        }
        EXPECT_EQ(json::encode(copy), json::encode(s));
    };

    // The routine has to be checked before the existing project is looked up; otherwise this call
    // would return quietly.
    MonthlyRoutine disabled = routine;
    disabled.enabled = false;
    refused(disabled, space); // even though the month's project exists
    refused(MonthlyRoutine(newId(), agent), space);

    WorkspaceData archived = space;
    (*archived.clients)[0].archived = true;
    refused(routine, archived);
    // Another month as well: nothing is added.
    WorkspaceData noClients = space;
    // Here the client list itself is absent, not merely empty.
    noClients.clients.reset();
    refused(routine, noClients);
    EXPECT_EQ(json::encode(space), before);
}

TEST_F(MonthlyFixture, ARoutineWithoutAgentAndAClientWithoutBrief)
{
    // An archived entry with the same id comes first: the active one is used.
    WorkClient second(QStringLiteral("Padaria Sol"));
    WorkClient archivedTwin = second;
    // A lookup that stopped at the first matching id would find this entry and refuse.
    archivedTwin.name = QStringLiteral("Padaria Antiga");
    archivedTwin.archived = true;
    space.clients = QList<WorkClient>{client, archivedTwin, second};
    Monthly::generateMonthly(space, MonthlyRoutine(second.id), Days::local(2026, 12, 31, 23, 59));
    ASSERT_EQ(space.tasks.size(), 7);
    for (const WorkTask &t : space.tasks) {
        EXPECT_FALSE(t.agentID);
        EXPECT_EQ(t.owner, QStringLiteral("Tu"));
        // A client without a brief still gets the line break after the name.
        EXPECT_EQ(t.detail, QStringLiteral("Cliente: Padaria Sol\n"));
    }
    EXPECT_EQ(space.projects[0].title, QStringLiteral("Padaria Sol · dezembro de 2026"));
    EXPECT_EQ(local(*space.tasks.last().due), QStringLiteral("2026-12-19 00:00"));
}
