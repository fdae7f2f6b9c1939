/*
 * Checks what a client's dossier shows and how the monthly routine creates its projects, both
 * against a real store filled by the campus fixture. Dossier tests commit their data through
 * change(), then build the dossier from a fresh copy of the workspace and compare lists, texts and
 * sums. Routine tests run generate(), which commits through the same store, and then read back the
 * routine, its projects and their tasks. Since both paths write to one store, each test depends on
 * the order of its own steps, and anything read before a commit is out of date after it.
 */
#include "campus_fixture.h"

#include "clients/dossier.h"
#include "clients/routine.h"
#include "finance/book.h"
#include "world/world_codec.h"
#include "writes.h"

#include <algorithm>

namespace {

// The studio of the campus fixture, with Ana's dossier filled in: projects
// with tasks in every state, appointments around the 30-day window and
// finance entries of every kind of link.
struct DossierTest : CampusFixture {
    // The fixture's clock, never the system's: the 30-day window and the year figures depend on
    // it, so the dates written in the tests hold on whatever day they run.
    Instant now() const { return clock.now(); }
    // Returns a copy, so a value taken from it does not follow later commits; call it again after
    // each change.
    WorkspaceData data() const { return store->world().workspace(); }
    ClientDossier::Dossier dossier(const WorkClient &who) const
    {
        return ClientDossier::build(data(), {}, who, now());
    }
    // An ASSERT in a helper leaves only the helper: if the commit fails, the test is marked failed
    // but its next lines still run.
    void change(const std::function<void(WorkspaceData &)> &body) { ASSERT_TRUE(updated(*store, body)); }
    // Links the task through its project alone; the client is reached only by way of that project.
    WorkTask task(const QString &title, const WorkProject &p, WorkStatus status = WorkStatus::todo, bool archived = false)
    {
        WorkTask t(title);
        t.projectID = p.id;
        t.status = status;
        t.archived = archived;
        return t;
    }
};

TEST_F(DossierTest, ProjectsCountTheirUnarchivedTasksAndTasksListEveryStatus)
{
    WorkProject old(QStringLiteral("Antigo"));
    old.clientID = ana.id;
    old.archived = true;
    // Not archived itself, so its absence from the list below can only come from its project.
    const WorkTask oldTask = task(QStringLiteral("Do antigo"), old);
    change([&](WorkspaceData &d) {
        d.projects.append(old);
        d.tasks.append(oldTask);
        // T0 and T1 are done, T2 and T3 in progress. With the fixture's own task A, which is not
        // done, that makes 2 of 5.
        for (int i = 0; i < 4; ++i)
            d.tasks.append(task(QStringLiteral("T%1").arg(i), site, i < 2 ? WorkStatus::done : WorkStatus::progress));
        // Done as well as archived, so counting it by mistake would show in both figures: 3 of 6
        // instead of 2 of 5.
        d.tasks.append(task(QStringLiteral("Arquivada"), site, WorkStatus::done, true));
    });

    const ClientDossier::Dossier d = dossier(ana);
    ASSERT_EQ(d.projects.size(), 1); // the archived one is no project of the dossier
    EXPECT_EQ(d.projects[0].project.id, site.id);
    EXPECT_EQ(d.projects[0].done, 2);
    EXPECT_EQ(d.projects[0].total, 5); // A and T0..T3
    EXPECT_EQ(pluck(d.tasks, &WorkTask::title),
              (QList<QString>{QStringLiteral("A"), QStringLiteral("T0"), QStringLiteral("T1"), QStringLiteral("T2"),
                              QStringLiteral("T3")}));

    // A client without projects: nothing, and no stray task.
    const ClientDossier::Dossier none = dossier(velha);
    EXPECT_TRUE(none.projects.isEmpty());
    EXPECT_TRUE(none.tasks.isEmpty());
}

TEST_F(DossierTest, ContactLineAndFigures)
{
    struct Case {
        QString contact, email, line;
    } cases[] = {
        {QStringLiteral("Ana Lopes"), QStringLiteral("ana@exemplo.pt"), QStringLiteral("Ana Lopes · ana@exemplo.pt")},
        {QString(), QStringLiteral("ana@exemplo.pt"), QStringLiteral("ana@exemplo.pt")},
        {QStringLiteral("Ana Lopes"), QString(), QStringLiteral("Ana Lopes")},
        {QStringLiteral(" "), QString(), QStringLiteral(" ")}, // spaces are text
        {QString(), QString(), QString()},
    };
    for (const Case &c : cases) {
        // The edited copy is never stored. The dossier takes the contact, goals, voice and
        // frequency from the client it is handed, not from the stored one with the same id.
        WorkClient who = ana;
        who.contact = c.contact;
        who.email = c.email;
        EXPECT_EQ(dossier(who).contactLine, c.line) << c.contact.toStdString() << "|" << c.email.toStdString();
    }
    WorkClient who = ana;
    who.goals = QStringLiteral("Vender mais");
    who.voice = QStringLiteral("Próximo");
    // Zero is a frequency like any other and is printed; only an unset one, as below, reads "por
    // definir".
    who.frequency = 0;
    EXPECT_EQ(dossier(who).figures,
              QStringLiteral("Objetivos: Vender mais\nTom de voz: Próximo\nPublicações por semana: 0"));
    who.frequency.reset();
    EXPECT_TRUE(dossier(who).figures.endsWith(QStringLiteral("\nPublicações por semana: por definir")));
}

TEST_F(DossierTest, AppointmentsOfTheNext30DaysLinkedToTheClientOrItsProjects)
{
    auto event = [](const QString &title, Instant at, std::optional<QUuid> client, std::optional<QUuid> project) {
        WorkEvent e(title, at);
        e.clientID = client;
        e.projectID = project;
        return e;
    };
    // Starts before the window. Stepping by seven days from 1 December gives the 8th, already
    // past, then the 15th, 22nd, 29th and 5 January; the next, 12 January at 15:00, falls after
    // the end.
    WorkEvent weekly = event(QStringLiteral("Semanal"), Days::local(2026, 12, 1, 15), ana.id, std::nullopt);
    weekly.recurrence = QStringLiteral("Semanal");
    change([&](WorkspaceData &d) {
        // Replaces the fixture's events, so the expected list is complete. "Cedo hoje" at 08:00 is
        // kept although the clock already stands at 10:00, while "Ontem" is out: the window does
        // not open at the current time. "Fora da janela" lies one hour past its end.
        d.events = {
            event(QStringLiteral("Cedo hoje"), Days::local(2026, 12, 13, 8), ana.id, std::nullopt),
            event(QStringLiteral("Do projeto"), Days::local(2026, 12, 20, 9), std::nullopt, site.id),
            event(QStringLiteral("Fora da janela"), Days::addDays(now(), 30).addSeconds(3600), ana.id, std::nullopt),
            event(QStringLiteral("Ontem"), Days::local(2026, 12, 12, 9), ana.id, std::nullopt),
            event(QStringLiteral("De outro"), Days::local(2026, 12, 14, 9), velha.id, std::nullopt),
            event(QStringLiteral("Projeto arquivado"), Days::local(2026, 12, 14, 9), std::nullopt, arquivo.id),
            weekly,
        };
    });
    // The window ends at 10:00 on 12 January: that day's 15:00 is out.
    const QList<CalendarItem> items = ClientDossier::upcoming(data(), {}, ana.id, now());
    // Title and day together check the order too: the weekly series is stored last, yet its
    // occurrences must come interleaved by date with the single events.
    QStringList titles;
    for (const CalendarItem &i : items)
        titles << i.title + QLatin1Char(' ') + Days::localDate(i.start).toString(Qt::ISODate);
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Cedo hoje 2026-12-13"), QStringLiteral("Semanal 2026-12-15"),
                                   QStringLiteral("Do projeto 2026-12-20"), QStringLiteral("Semanal 2026-12-22"),
                                   QStringLiteral("Semanal 2026-12-29"), QStringLiteral("Semanal 2027-01-05")}));
    // Every occurrence of the series carries the series itself.
    EXPECT_EQ(items[1].local->id, weekly.id);
}

TEST_F(DossierTest, YearFiguresOfTheClientsEntries)
{
    auto entry = [](qint64 cents, FinanceKind kind, PaymentState state, Instant date) {
        FinanceEntry e(QStringLiteral("Movimento"), cents, kind, date);
        e.state = state;
        return e;
    };
    const Instant thisYear = Days::local(2026, 3, 1);
    // Dated in 2025 but paid in January 2026. It is the whole of the 10000 received below, so a
    // settled entry counts in the year it was paid.
    FinanceEntry paidLate = entry(10000, FinanceKind::income, PaymentState::settled, Days::local(2025, 12, 1));
    paidLate.paidDate = Days::local(2026, 1, 10);
    paidLate.clientID = ana.id;
    FinanceEntry viaProject = entry(2000, FinanceKind::income, PaymentState::pending, thisYear);
    viaProject.projectID = site.id;
    FinanceEntry unknownIncome = entry(300, FinanceKind::income, PaymentState::unknown, thisYear);
    unknownIncome.clientID = ana.id;
    // An expense beside an income of unknown state: the two are added without sign, 300 + 40 =
    // 340.
    FinanceEntry unknownExpense = entry(40, FinanceKind::expense, PaymentState::unknown, thisYear);
    unknownExpense.projectID = site.id;
    // The amounts of the entries that must not count are large and distinct, so a wrong total
    // tells which one slipped in.
    FinanceEntry archivedEntry = entry(99999, FinanceKind::income, PaymentState::settled, thisYear);
    archivedEntry.clientID = ana.id;
    archivedEntry.archived = true;
    FinanceEntry archivedProject = entry(77777, FinanceKind::income, PaymentState::settled, thisYear);
    archivedProject.projectID = arquivo.id;
    WorkProject old(QStringLiteral("Antigo"));
    old.clientID = ana.id;
    old.archived = true;
    FinanceEntry viaArchived = entry(5555, FinanceKind::income, PaymentState::settled, thisYear);
    viaArchived.projectID = old.id;
    change([&](WorkspaceData &d) {
        d.projects.append(old);
        FinanceBook::editFinance(d, [&](FinanceData &book) {
            book.entries = {paidLate, viaProject, unknownIncome, unknownExpense, archivedEntry, archivedProject, viaArchived};
        });
    });

    const FinanceSummary year = dossier(ana).year;
    EXPECT_EQ(year.received, 10000);
    EXPECT_EQ(year.receivable, 2000);
    EXPECT_EQ(year.unknown, 340);
    // The five are paidLate, viaProject, unknownIncome, unknownExpense and archivedEntry. The
    // entries tied only to arquivo or to the archived old project are not among them.
    EXPECT_EQ(ClientDossier::entries(data(), ana.id).size(), 5); // the archived entry is still the client's

    // A space without a finance book gives zeros.
    EXPECT_EQ(dossier(velha).year, FinanceSummary());
}

// ---- Monthly routine -------------------------------------------------------

struct RoutineTest : DossierTest {
    bool generate(const QUuid &client, Instant month, const QString &agent, bool keep)
    {
        // False means the commit was refused, with the reason in the store's error. The space is
        // fixed to studio, so the test of a space that is gone calls ClientRoutine directly. An
        // empty agent text means no agent.
        return committed(*store, [&](World &w) { ClientRoutine::generate(w, studio, client, month, agent, keep); });
    }
    QList<WorkProject> routineProjects() const
    {
        QList<WorkProject> out;
        // Looping over a member of the returned temporary keeps the whole copy alive until the
        // loop ends.
        for (const WorkProject &p : data().projects)
            if (p.routineKey)
                out.append(p);
        return out;
    }
    QList<WorkTask> tasksOf(const QUuid &projectID) const
    {
        QList<WorkTask> out;
        for (const WorkTask &t : data().tasks)
            if (t.projectID == projectID)
                out.append(t);
        return out;
    }
};

TEST_F(RoutineTest, GeneratesAMonthOnceAndKeepsOrDisablesTheRoutine)
{
    // The list of routines is an optional, unset until the first one is generated; the later reads
    // through -> rely on that first commit.
    ASSERT_FALSE(data().routines);
    ASSERT_TRUE(generate(ana.id, Days::local(2026, 12, 20, 17), QString(), true));
    ASSERT_EQ(data().routines->size(), 1);
    const MonthlyRoutine first = data().routines->first();
    EXPECT_TRUE(first.enabled);
    EXPECT_FALSE(first.agentID);
    ASSERT_EQ(routineProjects().size(), 1);
    const WorkProject month = routineProjects().first();
    EXPECT_EQ(month.spaceID, studio);
    EXPECT_EQ(month.clientID, ana.id);
    const QList<WorkTask> chain = tasksOf(month.id);
    ASSERT_EQ(chain.size(), 7);
    // Seven default-made optionals, that is, seven tasks without an agent.
    EXPECT_EQ(pluck(chain, &WorkTask::agentID), QList<std::optional<QUuid>>(7));
    // The first step is due on the first of the month, whatever day was chosen.
    const auto briefing = std::find_if(chain.cbegin(), chain.cend(), [](const WorkTask &t) {
        // Found by title, so the check does not depend on the order in which the steps are stored.
        return t.title == QStringLiteral("Recolher briefing e objetivos");
    });
    ASSERT_NE(briefing, chain.cend());
    EXPECT_EQ(briefing->due, Days::local(2026, 12, 1));

    // The same month again with an agent: nothing added, the agent stored;
    // "Criar planeamento deste mês" leaves the routine disabled.
    const qsizetype tasks = data().tasks.size();
    // The 2nd instead of the 20th: a month is recognised as already generated whatever day or hour
    // is passed.
    ASSERT_TRUE(generate(ana.id, Days::local(2026, 12, 2), uuidText(marta.id), false));
    EXPECT_EQ(routineProjects().size(), 1);
    EXPECT_EQ(data().tasks.size(), tasks);
    ASSERT_EQ(data().routines->size(), 1);
    // The same id shows the routine was updated in place, not removed and made again.
    EXPECT_EQ(data().routines->first().id, first.id);
    EXPECT_EQ(data().routines->first().agentID, marta.id);
    EXPECT_FALSE(data().routines->first().enabled);

    // Another month is another project, its tasks given to the agent.
    ASSERT_TRUE(generate(ana.id, Days::local(2027, 1, 15), uuidText(marta.id), true));
    ASSERT_EQ(routineProjects().size(), 2);
    const QList<WorkTask> next = tasksOf(routineProjects().last().id);
    ASSERT_EQ(next.size(), 7);
    EXPECT_EQ(pluck(next, &WorkTask::agentID), QList<std::optional<QUuid>>(7, marta.id));
    EXPECT_TRUE(data().routines->first().enabled);
}

TEST_F(RoutineTest, ProjectsWithoutASpaceGetTheActiveOne)
{
    // The loop below covers this project as well as the one just generated, so both must end up in
    // studio.
    change([](WorkspaceData &d) { d.projects.first().spaceID.reset(); });
    ASSERT_TRUE(generate(ana.id, now(), QString(), true));
    for (const WorkProject &p : data().projects)
        EXPECT_EQ(p.spaceID, studio) << p.title.toStdString();
}

TEST_F(RoutineTest, RefusalsStoreNothing)
{
    // Comparing the whole encoded world catches any partial write, such as a project left behind
    // without its routine. It also lets the cases share one starting state.
    const QByteArray before = WorldCodec::encode(store->world());
    struct Case {
        const char *why;
        QUuid client;
        QString agent;
        QString message;
    } cases[] = {
        {"archived client", velha.id, QString(), QStringLiteral("Escolhe um cliente ativo para esta rotina.")},
        {"unknown client", newId(), QString(), QStringLiteral("Escolhe um cliente ativo para esta rotina.")},
        // A choice made before the agent left the space, or of another space.
        {"stale agent", ana.id, uuidText(newId()), QStringLiteral("O agente não pertence ao espaço escolhido.")},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(generate(c.client, now(), c.agent, true)) << c.why;
        EXPECT_EQ(store->error(), c.message) << c.why;
        EXPECT_EQ(WorldCodec::encode(store->world()), before) << c.why;
    }
    // A suspended agent of the space may still receive the routine.
    EXPECT_TRUE(generate(ana.id, now(), uuidText(rui.id), true));
    // Stored although Rui is missing from agentOptions: the options offered are narrower than what
    // generate accepts.
    EXPECT_EQ(data().routines->first().agentID, rui.id);
    // A space that is gone.
    EXPECT_FALSE(committed(*store, [&](World &w) { ClientRoutine::generate(w, newId(), ana.id, now(), QString(), true); }));
    EXPECT_EQ(store->error(), QStringLiteral("O espaço de destino já não existe."));
}

TEST_F(RoutineTest, AgentOptionsSkipSuspendedAgentsAndToggleSetsTheFlag)
{
    const QList<std::pair<QString, QString>> options = ClientRoutine::agentOptions(store->world());
    ASSERT_EQ(options.size(), 2);
    // The empty text beside "Eu" is the same value generate takes for no agent, so an option's
    // second half can be passed on as it is.
    EXPECT_EQ(options[0], std::make_pair(QStringLiteral("Eu"), QString()));
    EXPECT_EQ(options[1], std::make_pair(QStringLiteral("Marta"), uuidText(marta.id)));

    ASSERT_TRUE(generate(ana.id, now(), QString(), true));
    const QUuid id = data().routines->first().id;
    change([&](WorkspaceData &d) { ClientRoutine::setEnabled(d, id, false); });
    EXPECT_FALSE(data().routines->first().enabled);
    // An unknown id is ignored, not refused: change() still requires the commit to succeed, and
    // the existing routine keeps its flag.
    change([&](WorkspaceData &d) { ClientRoutine::setEnabled(d, newId(), true); }); // no such routine
    EXPECT_FALSE(data().routines->first().enabled);
}

} // namespace
