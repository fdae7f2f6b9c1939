/*
 * Builds small worlds in memory, runs the dashboard's calculations over them and compares counts,
 * order and wording with values written out by hand. A test usually fills a Campus, adds other
 * spaces to the active one's briefingSpaces, and passes the world through shownSources to
 * taskCounts, priorities or perSpace; capacity, dueDocuments, todayReports and calendarIDs take
 * the world itself. The moment is handed in wherever a result depends on it, so the day the tests
 * run does not matter. The active space's records sit in world.work and the others' in their own
 * space, and a test that changes the active space has to change both.
 */
#include "testing.h"

#include "core/identity.h"
#include "dashboard/briefing.h"

namespace {

using namespace Dashboard;

// A campus of three spaces: the personal office (active), a shop and a
// studio, each with its own records; the office includes the ones a test
// asks for.
struct Campus {
    World world;
    QUuid office = newId(), shop = newId(), studio = newId();

    // The ids are set by their member initialisers before this body runs, so the spaces can be
    // built with them. Only the shop and the studio are given work here; the office, being active,
    // has its records in world.work.
    Campus()
    {
        CampusSpace o(QStringLiteral("Escritório pessoal"), {}, {}, Studio(), office);
        o.personal = true;
        CampusSpace s(QStringLiteral("Loja"), {}, {}, Studio(), shop);
        s.work = WorkspaceData();
        CampusSpace t(QStringLiteral("Estúdio"), {}, {}, Studio(), studio);
        t.work = WorkspaceData();
        world.spaces = QList<CampusSpace>{o, s, t};
        world.activeSpaceID = office;
        world.spaceName = o.name;
        world.work = WorkspaceData();
    }
    // Follows world.work, not activeSpaceID: after a change of the id alone it still gives the
    // records of the space that was active before.
    WorkspaceData &own() { return *world.work; }
    // For the shop and the studio. It dereferences both the lookup and the space's work, and the
    // constructor gives the office no work of its own.
    WorkspaceData &of(const QUuid &id) { return *world.space(id)->work; }
    // Appends without looking for the id first, and writes to whichever records are in world.work
    // at the time.
    void include(const QUuid &id) { own().briefingSpaces.append(id); }
};

Instant at(int day, int hour, int minute = 0) { return Days::local(2026, 12, day, hour, minute); }
// A Sunday at ten in the morning. The tests lean on the hour: something due on the 13th at 9:00 is
// already past and still due today.
const Instant now = at(13, 10);

WorkTask task(const QString &title, WorkStatus status = WorkStatus::todo, std::optional<Instant> due = std::nullopt,
              WorkPriority priority = WorkPriority::normal)
{
    WorkTask t(title);
    t.status = status;
    t.due = due;
    t.priority = priority;
    return t;
}

TEST(Dashboard, SectionsAreTheFourteenInOrder)
{
    const QList<SectionId> &all = Sections::all();
    ASSERT_EQ(all.size(), 14);
    EXPECT_EQ(pluck(all, &Sections::title),
              (QList<QString>{"Hoje", "Tarefas", "Projetos", "Clientes", "Agenda", "Caixa de entrada", "Biblioteca",
                              "Tabelas", "Pesquisa", "Aprovações", "Financeiro", "Equipa", "Ligações", "Agentes"}));
    EXPECT_EQ(all.first(), SectionId::today);
    EXPECT_EQ(all.last(), SectionId::agents);
    EXPECT_EQ(Sections::symbol(all.first()), QStringLiteral("sun.max"));
    EXPECT_EQ(Sections::symbol(all.last()), QStringLiteral("person.2.wave.2"));
    // Compared for every section, so a search field that turns up in one of the other ten fails as
    // surely as one that goes missing.
    for (SectionId s : all)
        EXPECT_EQ(hasSearch(s), s == SectionId::tasks || s == SectionId::projects || s == SectionId::inbox ||
                                    s == SectionId::approvals)
            << Sections::title(s).toStdString();
}

// The query may stand anywhere in the text. Only case and the way an accent is composed are evened
// out: the last row's text has five code units and its query four, so folding case alone would not
// make them meet.
TEST(Dashboard, SearchIgnoresCaseButKeepsAccentsAndBlanks)
{
    struct Case {
        QString text, query;
        bool match;
    } cases[] = {
        {"Orçamento da Ana", "", true},
        {"", "", true},
        {"Orçamento da Ana", "orçamento", true},
        {"ORÇAMENTO", "orçamento", true},
        {"Orçamento", "orcamento", false},  // accents count
        {"Café", "CAFÉ", true},
        {"Café", "cafe", false},
        {"Orçamento da Ana", " ", true},      // a blank matches only texts with one
        {"Orçamento", " ", false},
        {"Orçamento da Ana", "da ", true},
        {"Orçamento", "Orçamento ", false},   // not trimmed
        {QStringLiteral("Cafe\u0301"), QStringLiteral("CAF\u00C9"), true}, // composed or not, the same letter
    };
    for (const Case &c : cases)
        EXPECT_EQ(matches(c.text, c.query), c.match) << c.text.toStdString() << " / '" << c.query.toStdString() << "'";
}

TEST(Dashboard, NewRecordsCarryTheSectionsDefaults)
{
    EXPECT_EQ(newLabel(SectionId::tasks), QStringLiteral("Nova tarefa"));
    EXPECT_EQ(newLabel(SectionId::projects), QStringLiteral("Novo projeto"));
    EXPECT_EQ(newLabel(SectionId::agenda), QStringLiteral("Novo compromisso"));
    EXPECT_EQ(newLabel(SectionId::inbox), QStringLiteral("Registar pedido"));
    // The label and the record go together: a section that offers one without the other would show
    // a button that makes nothing, or make a record no button asks for.
    for (SectionId s : Sections::all())
        EXPECT_EQ(newLabel(s).has_value(), newRecord(s, now).has_value()) << Sections::title(s).toStdString();
    EXPECT_FALSE(newLabel(SectionId::today));

    const WorkspaceRecord t = *newRecord(SectionId::tasks, now);
    ASSERT_TRUE(t.isTask());
    // From here to the end of the test this pointer hides the helper function of the same name.
    const WorkTask *task = t.task();
    EXPECT_EQ(task->title, QString());
    EXPECT_EQ(task->owner, QStringLiteral("Tu"));
    EXPECT_EQ(task->status, WorkStatus::todo);
    EXPECT_EQ(task->priority, WorkPriority::normal);
    EXPECT_FALSE(task->due);
    EXPECT_FALSE(task->projectID);
    EXPECT_FALSE(task->agentID);
    EXPECT_FALSE(task->archived);

    // A moment off the full minute, with a fraction of a second: a start rounded to the minute,
    // the hour or even the second would fail.
    const Instant pressed = now.addSeconds(12.345);
    const WorkspaceRecord e = *newRecord(SectionId::agenda, pressed);
    ASSERT_TRUE(e.isEvent());
    EXPECT_EQ(e.event()->date, pressed);
    EXPECT_FALSE(e.event()->endDate);
    EXPECT_FALSE(e.event()->recurrence);
    EXPECT_FALSE(e.event()->allDay);

    const WorkspaceRecord r = *newRecord(SectionId::inbox, now);
    ASSERT_TRUE(r.isInbox());
    EXPECT_EQ(r.inbox()->source, QStringLiteral("Registo manual"));
    EXPECT_EQ(r.inbox()->created, now);
    EXPECT_FALSE(r.inbox()->processed);

    const WorkspaceRecord p = *newRecord(SectionId::projects, now);
    ASSERT_TRUE(p.isProject());
    EXPECT_FALSE(p.project()->spaceID);
    EXPECT_FALSE(p.project()->clientID);

    // Two calls with the same arguments must give different ids, or two records made at the same
    // moment could not be told apart.
    EXPECT_NE(newRecord(SectionId::tasks, now)->id(), newRecord(SectionId::tasks, now)->id());
}

// The rows stand on both sides of each change: the afternoon begins at 12:00 and the evening at
// 19:00, while half past midnight already counts as morning.
TEST(Dashboard, GreetingFollowsTheHourAndTheName)
{
    World w;
    struct Case {
        int hour, minute;
        const char *expected;
    } cases[] = {{0, 30, "Bom dia"}, {11, 59, "Bom dia"}, {12, 0, "Boa tarde"},
                 {18, 59, "Boa tarde"}, {19, 0, "Boa noite"}, {23, 59, "Boa noite"}};
    for (const Case &c : cases) {
        w.userName = std::nullopt;
        EXPECT_EQ(greeting(w, at(13, c.hour, c.minute)), QString(QString::fromUtf8(c.expected) + QLatin1Char('.'))) << c.hour;
        w.userName = QStringLiteral("Ana");
        EXPECT_EQ(greeting(w, at(13, c.hour, c.minute)), QString(QString::fromUtf8(c.expected) + QStringLiteral(", Ana."))) << c.hour;
    }
    // An empty name greets like no name at all, but a name of blanks is kept as it is: the two
    // blanks follow the one after the comma, which makes three before the full stop.
    w.userName = QString();
    EXPECT_EQ(greeting(w, now), QStringLiteral("Bom dia."));
    w.userName = QStringLiteral("  ");
    EXPECT_EQ(greeting(w, now), QStringLiteral("Bom dia,   ."));
    // Summer time: the wall clock decides, not the offset.
    EXPECT_EQ(greeting(World(), Days::local(2026, 7, 1, 11, 59)), QStringLiteral("Bom dia."));
    EXPECT_EQ(longDate(now), QStringLiteral("domingo, 13 de dezembro de 2026"));
}

TEST(Dashboard, SentenceCountsTodayLateAndReview)
{
    struct Case {
        const char *name;
        QList<WorkTask> tasks;
        TaskCounts expected;
    };
    WorkTask archived = task("arquivada", WorkStatus::todo, at(12, 9));
    archived.archived = true;
    // The four numbers are included, due today, overdue and for review. Done tasks count as
    // included and in nothing else; archived ones count nowhere. Lateness goes by the calendar
    // day: midnight on the 13th is due today at ten o'clock, and 23:59 on the 12th is late.
    const QList<Case> cases = {
        {"nothing", {}, {0, 0, 0, 0}},
        {"only archived", {archived}, {0, 0, 0, 0}},
        {"only done", {task("a", WorkStatus::done, at(13, 9)), task("b", WorkStatus::done, at(10, 9))}, {2, 0, 0, 0}},
        {"review due today", {task("r", WorkStatus::review, at(13, 23, 59))}, {1, 1, 0, 1}},
        {"late in progress", {task("l", WorkStatus::progress, at(12, 23, 59))}, {1, 0, 1, 0}},
        {"earlier today is not late", {task("e", WorkStatus::todo, at(13, 0))}, {1, 1, 0, 0}},
        {"no due date", {task("n")}, {1, 0, 0, 0}},
        {"tomorrow", {task("t", WorkStatus::todo, at(14, 0))}, {1, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        Campus campus;
        campus.own().tasks = c.tasks;
        const TaskCounts n = taskCounts(shownSources(campus.world, {}), now);
        EXPECT_EQ(n.included, c.expected.included) << c.name;
        EXPECT_EQ(n.dueToday, c.expected.dueToday) << c.name;
        EXPECT_EQ(n.overdue, c.expected.overdue) << c.name;
        EXPECT_EQ(n.review, c.expected.review) << c.name;
    }
    // The advice to begin appears only when no task is included. Two done tasks give {2, 0, 0, 0},
    // which gets the ordinary sentence with its zeros.
    EXPECT_EQ(sentence({}), QStringLiteral("Começa por registar tarefas e compromissos. O resumo será construído a partir "
                                           "desses dados."));
    EXPECT_EQ(sentence({2, 0, 0, 0}),
              QStringLiteral("Tens 0 tarefas com prazo hoje, 0 em atraso e 0 para aprovação nos espaços incluídos."));
    EXPECT_EQ(sentence({9, 3, 2, 1}),
              QStringLiteral("Tens 3 tarefas com prazo hoje, 2 em atraso e 1 para aprovação nos espaços incluídos."));
}

TEST(Dashboard, SourcesFollowTheInclusionAndTheFilter)
{
    Campus c;
    c.of(c.shop).tasks = {task("loja", WorkStatus::todo, at(13, 18))};
    c.of(c.studio).tasks = {task("estúdio", WorkStatus::review)};
    EXPECT_EQ(pluck(shownSources(c.world, {}), &BriefingSource::id), QList<QUuid>{c.office});

    // Included in the opposite order to the one they have in the world, so the check below can
    // tell the two orders apart.
    c.include(c.studio);
    c.include(c.shop);
    // Campus order, not the order of inclusion.
    EXPECT_EQ(pluck(shownSources(c.world, {}), &BriefingSource::id), (QList<QUuid>{c.office, c.shop, c.studio}));
    EXPECT_EQ(taskCounts(shownSources(c.world, {}), now).review, 1);
    EXPECT_EQ(pluck(shownSources(c.world, filterValue(c.shop)), &BriefingSource::id), QList<QUuid>{c.shop});
    EXPECT_EQ(taskCounts(shownSources(c.world, filterValue(c.shop)), now).review, 0);
    EXPECT_EQ(filterValue(c.shop), c.shop.toString(QUuid::WithoutBraces).toUpper());
    // A space no longer among the sources: nothing passes.
    EXPECT_TRUE(shownSources(c.world, filterValue(newId())).isEmpty());
    // With no source left the counts are all zero, so a filter on a space that is gone ends in the
    // same advice as an empty world.
    EXPECT_EQ(sentence(taskCounts(shownSources(c.world, filterValue(newId())), now)).left(8), QStringLiteral("Começa p"));

    // An ordinary space reads only itself, whatever its own list says.
    c.world.activeSpaceID = c.shop;
    // Changing the active space takes both steps, the id and its records. From here own() is this
    // copy, so the list set next belongs to the shop as the active space.
    c.world.work = c.of(c.shop);
    c.own().briefingSpaces = {c.studio};
    EXPECT_EQ(pluck(shownSources(c.world, {}), &BriefingSource::id), QList<QUuid>{c.shop});
}

TEST(Dashboard, PrioritiesRankLatenessThenPriorityThenDate)
{
    using P = WorkPriority;
    using S = WorkStatus;
    Campus c;
    c.include(c.shop);
    WorkTask archived = task("arquivada", S::todo, at(1, 9), P::urgent);
    archived.archived = true;
    // The titles say what each task tests. The late urgent one is due on the 12th, after the two
    // late high ones, and still comes first: priority goes before date. The done and the archived
    // tasks are urgent and long overdue, so they would lead the list if they were not left out.
    c.own().tasks = {
        task("urgente sem data", S::todo, std::nullopt, P::urgent),
        task("normal atrasada", S::todo, at(12, 9), P::normal),
        task("feita", S::done, at(1, 9), P::urgent),
        archived,
        task("urgente amanhã", S::progress, at(14, 9), P::urgent),
        task("alta atrasada cedo", S::todo, at(5, 9), P::high),
        task("alta atrasada tarde", S::todo, at(11, 9), P::high),
        task("urgente atrasada", S::review, at(12, 20), P::urgent),
        task("hoje normal", S::todo, at(13, 8), P::normal),
    };
    c.of(c.shop).tasks = {task("loja sem data", S::todo), task("loja urgente sem data", S::todo, std::nullopt, P::urgent)};
    // Added after the shop's tasks but expected before the shop's undated normal one: between
    // equals the order of the sources decides.
    c.own().tasks.append(task("escritório sem data", S::todo));

    // The full ranking has ten proposals, eight from the office and two from the shop. It is also
    // the measure for the limited calls below, where a limit of 20 must simply give all ten.
    const QList<Proposal> ranked = priorities(shownSources(c.world, {}), now);
    EXPECT_EQ(pluck(ranked, [](const Proposal &p) { return p.task.title; }),
              (QList<QString>{"urgente atrasada", "alta atrasada cedo", "alta atrasada tarde", "normal atrasada",
                              "urgente amanhã", "urgente sem data", "loja urgente sem data", "hoje normal",
                              "escritório sem data", "loja sem data"}));
    EXPECT_EQ(ranked[6].spaceName, QStringLiteral("Loja"));
    EXPECT_EQ(ranked[6].spaceID, c.shop);
    // The first few alone, as the card shows them: the same, in the same order.
    for (qsizetype most : {0, 1, 7, 20})
        EXPECT_EQ(pluck(priorities(shownSources(c.world, {}), now, most), [](const Proposal &p) { return p.task.title; }),
                  pluck(ranked, [](const Proposal &p) { return p.task.title; }).mid(0, most));
    // Filtered to one space, only its tasks are ranked.
    EXPECT_EQ(priorities(shownSources(c.world, filterValue(c.shop)), now).size(), 2);
    // Only closed tasks: nothing to propose.
    c.own().tasks = {task("feita", S::done)};
    EXPECT_TRUE(priorities(shownSources(c.world, filterValue(c.office)), now).isEmpty());
}

TEST(Dashboard, PerSpaceCountsPendingTasksAndOpenRequests)
{
    Campus c;
    c.include(c.shop);
    WorkTask archived = task("arquivada");
    archived.archived = true;
    c.own().tasks = {task("a"), task("b", WorkStatus::review), task("c", WorkStatus::done), archived,
                     task("d", WorkStatus::progress)};
    WorkInbox done(QStringLiteral("feito"), now);
    done.processed = true;
    WorkInbox mail(QStringLiteral("mail"), now, {}, WorkInbox::mailSource());
    // Of three requests only the processed one drops out, since one that came by mail counts like
    // one entered by hand. Of the five tasks, the done and the archived drop out and the one in
    // review stays, which gives 3 and 2.
    c.own().inbox = {WorkInbox(QStringLiteral("pedido"), now), done, mail};
    const QList<SpaceSummary> rows = perSpace(shownSources(c.world, {}));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].counts(), QStringLiteral("3 pendentes · 2 pedidos"));
    EXPECT_EQ(rows[1].name, QStringLiteral("Loja"));
    EXPECT_EQ(rows[1].counts(), QStringLiteral("0 pendentes · 0 pedidos"));
    c.of(c.shop).tasks = {task("uma")};
    c.of(c.shop).inbox = {WorkInbox(QStringLiteral("um"), now)};
    EXPECT_EQ(perSpace(shownSources(c.world, {}))[1].counts(), QStringLiteral("1 pendentes · 1 pedidos"));
    EXPECT_EQ(unprocessedRequests(c.own()), 2);
}

TEST(Dashboard, CapacityCountsTheActiveSpacesTasksPerAgent)
{
    Campus c;
    // The shop is included so that Inês's task there could be counted by mistake: capacity reads
    // the active space alone, and her row must stay at zero.
    c.include(c.shop);
    Bot marta(QStringLiteral("Marta"), {}, {}, {}, {}), rui(QStringLiteral("Rui"), {}, {}, {}, {}),
        ines(QStringLiteral("Inês"), {}, {}, {}, {});
    rui.suspended = true;
    c.world.bots = {marta, rui, ines};
    // Takes the task by value, so the agent is set on a copy and the caller's task is left as it
    // was.
    const auto of = [](const Bot &b, WorkTask t) {
        t.agentID = b.id;
        return t;
    };
    WorkTask archived = of(marta, task("arquivada", WorkStatus::todo, at(1, 9)));
    archived.archived = true;
    c.own().tasks = {
        of(marta, task("hoje", WorkStatus::todo, at(13, 9))),
        of(marta, task("ontem", WorkStatus::progress, at(12, 9))),
        of(marta, task("aprovação atrasada", WorkStatus::review, at(2, 9))),
        of(marta, task("feita atrasada", WorkStatus::done, at(1, 9))),
        archived,
        of(rui, task("sem data")),
        task("sem agente", WorkStatus::todo, at(1, 9)),
    };
    c.of(c.shop).tasks = {of(ines, task("noutro espaço", WorkStatus::todo, at(1, 9)))};
    const QList<AgentLoad> rows = capacity(c.world, now);
    // Agents keep the order of world.bots, and neither being suspended nor having no tasks removes
    // a row. Marta has three pending, of which the one due today at 9:00 is not late, so two are.
    EXPECT_EQ(pluck(rows, &AgentLoad::name), (QList<QString>{"Marta", "Rui", "Inês"}));
    EXPECT_EQ(pluck(rows, &AgentLoad::counts),
              (QList<QString>{"3 pendentes · 2 em atraso", "1 pendentes · 0 em atraso", "0 pendentes · 0 em atraso"}));
    c.world.bots.clear();
    EXPECT_TRUE(capacity(c.world, now).isEmpty());
}

// The window is open at its far end, so exactly four days ahead is already out, and it has no near
// end: last month's document is still listed. A flat 96 hours would lose the one due on 27 October
// at 9:30, which is 96 and a half hours away.
TEST(Dashboard, DueDocumentsLookFourCalendarDaysAhead)
{
    // Summer time ends on 25 October 2026 in Lisbon: four days from the
    // 23rd at 10:00 is the 27th at 10:00, 97 hours later.
    struct Case {
        const char *name;
        Instant now, due;
        bool listed;
    } cases[] = {
        {"three days 23 hours", at(13, 10), Days::local(2026, 12, 17, 9, 0), true},
        {"four days and a minute", at(13, 10), Days::local(2026, 12, 17, 10, 1), false},
        {"exactly four days", at(13, 10), Days::local(2026, 12, 17, 10, 0), false},
        {"last month", at(13, 10), Days::local(2026, 11, 2, 10, 0), true},
        {"across DST, 96h30 later", Days::local(2026, 10, 23, 10), Days::local(2026, 10, 27, 9, 30), true},
        {"across DST, 97h later", Days::local(2026, 10, 23, 10), Days::local(2026, 10, 27, 10, 0), false},
        {"across spring DST, 95h later", Days::local(2026, 3, 27, 10), Days::local(2026, 3, 31, 9, 30), true},
        {"across spring DST, 95h30 later", Days::local(2026, 3, 27, 10), Days::local(2026, 3, 31, 10, 0), false},
    };
    for (const Case &c : cases) {
        Campus campus;
        FinanceEntry e(QStringLiteral("Fatura"), 1250, FinanceKind::expense, c.now);
        e.due = c.due;
        // finance is optional and has to be created before it can hold entries; emplace would
        // replace one already there.
        campus.own().finance.emplace().entries = {e};
        EXPECT_EQ(dueDocuments(campus.world, c.now).size(), c.listed ? 1 : 0) << c.name;
    }
}

TEST(Dashboard, DueDocumentsSkipSettledArchivedAndUndated)
{
    Campus c;
    c.include(c.shop);
    const auto entry = [](const char *title, FinanceKind kind, PaymentState state, std::optional<Instant> due) {
        FinanceEntry e(QString::fromUtf8(title), 1000, kind, now);
        e.state = state;
        e.due = due;
        return e;
    };
    FinanceEntry archived = entry("arquivada", FinanceKind::income, PaymentState::pending, at(12, 9));
    archived.archived = true;
    // Every date given here falls inside the four days, so an entry that is missing from the
    // result was left out for its state, its archiving or its lack of a date. Only pending entries
    // pass; unknown is treated like settled.
    c.own().finance.emplace().entries = {entry("paga", FinanceKind::expense, PaymentState::settled, at(12, 9)),
                                         entry("incerta", FinanceKind::expense, PaymentState::unknown, at(12, 9)),
                                         entry("sem data", FinanceKind::expense, PaymentState::pending, std::nullopt),
                                         archived, entry("renda", FinanceKind::expense, PaymentState::pending, at(14, 9)),
                                         entry("a", FinanceKind::income, PaymentState::pending, at(10, 9)),
                                         entry("b", FinanceKind::income, PaymentState::pending, at(10, 9)),
                                         entry("c", FinanceKind::income, PaymentState::pending, at(10, 9))};
    c.of(c.shop).finance.emplace().entries = {entry("loja 1", FinanceKind::income, PaymentState::pending, at(11, 9)),
                                              entry("loja 2", FinanceKind::expense, PaymentState::pending, at(11, 9))};
    // The order is that of the entries, space by space, and not that of their dates: renda, due on
    // the 14th, comes before three due on the 10th.
    const QList<DueDocument> docs = dueDocuments(c.world, now);
    EXPECT_EQ(pluck(docs, [](const DueDocument &d) { return d.entry.title; }),
              (QList<QString>{"renda", "a", "b", "c", "loja 1", "loja 2"}));
    EXPECT_EQ(docs[0].direction(), QStringLiteral("A pagar"));
    EXPECT_EQ(docs[1].direction(), QStringLiteral("A receber"));
    EXPECT_EQ(docs[4].spaceName, QStringLiteral("Loja"));
}

TEST(Dashboard, TodaysReportsAreTheActiveSpacesWithTheirAuthors)
{
    Campus c;
    c.include(c.shop);
    Bot marta(QStringLiteral("Marta"), {}, {}, {}, {});
    c.world.bots = {marta};
    // The id of no bot in the world, as when an agent is removed after writing a report. The
    // report stays in the list and is signed with the team's name instead.
    const QUuid removed = newId();
    // The day runs from midnight: 0:00 on the 13th is today's, 23:59 on the 12th is not.
    c.own().localReports = QList<LocalReport>{
        LocalReport(marta.id, LocalFunction::briefing, at(13, 9), QStringLiteral("hoje 1")),
        LocalReport(removed, LocalFunction::deadlines, at(13, 0), QStringLiteral("hoje 2")),
        LocalReport(marta.id, LocalFunction::financial, at(12, 23, 59), QStringLiteral("ontem")),
    };
    c.of(c.shop).localReports = QList<LocalReport>{LocalReport(marta.id, LocalFunction::briefing, at(13, 9), "loja")};
    const QList<LocalReport> today = todayReports(c.world, now);
    EXPECT_EQ(pluck(today, &LocalReport::text), (QList<QString>{"hoje 1", "hoje 2"}));
    EXPECT_EQ(reportAuthor(c.world, today[0]), QStringLiteral("Marta"));
    EXPECT_EQ(reportAuthor(c.world, today[1]), QStringLiteral("Equipa"));
    EXPECT_EQ(reportsTitle(3), QStringLiteral("Trabalho da equipa · 3 resultados locais hoje"));
}

TEST(Dashboard, HiddenCardsKeepTheirOrderAndForeignNames)
{
    WorkspaceData d;
    for (const QString &w : widgetNames())
        EXPECT_TRUE(visible(d, w));
    setVisible(d, "Agenda", false);
    setVisible(d, "Indicadores", false);
    EXPECT_EQ(d.hiddenWidgets, (QList<QString>{"Agenda", "Indicadores"}));
    EXPECT_FALSE(visible(d, "Agenda"));
    EXPECT_TRUE(visible(d, "agenda")); // exact names
    // Hiding a hidden card again takes its name out and puts it at the end, which is why the order
    // below is reversed.
    setVisible(d, "Agenda", false);   // no duplicate
    EXPECT_EQ(d.hiddenWidgets, (QList<QString>{"Indicadores", "Agenda"}));
    // A name set from outside must survive while the other two are shown again: only the name
    // asked for is taken out.
    d.hiddenWidgets->prepend("Antigo");
    setVisible(d, "Agenda", true);
    setVisible(d, "Indicadores", true);
    EXPECT_EQ(d.hiddenWidgets, QList<QString>{"Antigo"});
    d.hiddenWidgets = QList<QString>{};
    EXPECT_TRUE(d.hiddenWidgets.has_value());

    // Hiding a card and showing it again does not bring back the first state: the list was created
    // on the way and stays, empty, where there was none.
    WorkspaceData fresh;
    setVisible(fresh, "Capacidade", false);
    setVisible(fresh, "Capacidade", true);
    ASSERT_TRUE(fresh.hiddenWidgets); // present, empty
    EXPECT_TRUE(fresh.hiddenWidgets->isEmpty());
}

TEST(Dashboard, IncludedSpacesAndCalendars)
{
    Campus c;
    // The active space is not offered, since it is a source in any case.
    EXPECT_EQ(pluck(includableSpaces(c.world), [](const CampusSpace *s) { return s->id; }),
              (QList<QUuid>{c.shop, c.studio}));
    setIncluded(c.own(), c.studio, true);
    setIncluded(c.own(), c.shop, true);
    // Including a space twice does not list it twice; it moves to the end, so the shop now comes
    // first.
    setIncluded(c.own(), c.studio, true);
    EXPECT_EQ(c.own().briefingSpaces, (QList<QUuid>{c.shop, c.studio}));
    setIncluded(c.own(), c.shop, false);
    EXPECT_EQ(c.own().briefingSpaces, QList<QUuid>{c.studio});

    // Puts the shop back, so that both lists of calendars are read. The id they share is kept
    // once, at its first place, which gives casa and then loja.
    c.include(c.shop);
    c.own().calendarIDs = QList<QString>{"casa"};
    c.of(c.shop).calendarIDs = QList<QString>{"loja", "casa"};
    EXPECT_EQ(calendarIDs(c.world), (QList<QString>{"casa", "loja"}));
    // The studio has no calendars, and those of the office and the shop must not show through once
    // it is active. Its records go into world.work in the next line to complete the change.
    c.world.activeSpaceID = c.studio;
    c.world.work = c.of(c.studio);
    EXPECT_TRUE(calendarIDs(c.world).isEmpty());
}

} // namespace
