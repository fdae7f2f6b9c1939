/*
 * Runs LocalWork::executeLocal on a workspace held in memory and checks the report it stores for
 * each local function. The first tests cover when a run happens at all: once per agent, function
 * and calendar day unless forced, with the newest report first and at most a hundred kept. The
 * rest compare whole report texts for briefing, deadlines, finance and monthly planning. Dates are
 * fixed around one Monday and read as local time, so the tests of clock changes need a local zone
 * that has them.
 */
#include "testing.h"
#include "agents/local_execution.h"
#include "finance/book.h"

#include "core/json_impl.h"
#include "world/workspace.h"

namespace {
// Local calendar time, with midnight as the default hour. Several cases depend on that: a date
// alone means the very start of the day.
Instant at(int y, int mo, int d, int h = 0, int mi = 0) { return Days::local(y, mo, d, h, mi); }

// Monday 23 March 2026, mid-morning.
const Instant kMonday = at(2026, 3, 23, 10);

// GoogleTest makes a new fixture for each test, so every test starts with an empty space and an
// agent without a function.
struct LocalExecution : ::testing::Test {
    WorkspaceData space;
    Bot agent{QStringLiteral("Ana"), QStringLiteral("Assistente"), QStringLiteral("Gestão"), QStringLiteral("azul"),
              QStringLiteral("Resumo diário")};

    // The copy keeps the agent's id, so runs with different functions count as the same agent and
    // replace each other's report of the day.
    Bot with(LocalFunction f) const
    {
        Bot b = agent;
        b.localFunction = f;
        return b;
    }

    // Runs the function and gives the text of the report it stored.
    QString run(const Bot &b, Instant when = kMonday)
    {
        // Forced, so a test can call run several times for the same day and still get a report
        // written by the latest call.
        LocalWork::executeLocal(space, b, when, true);
        EXPECT_TRUE(space.localReports && !space.localReports->isEmpty());
        // The latest report sits at the front. value(0) yields a default report instead of failing
        // when the list is empty, after the expectation above has recorded the failure.
        return space.localReports ? space.localReports->value(0).text : QString();
    }

    // Adds a task and returns a reference into space.tasks. The next append may move the list's
    // storage, so finish with the reference, or copy the id out of it, before adding another task.
    WorkTask &task(const QString &title, std::optional<Instant> due = std::nullopt)
    {
        WorkTask t(title);
        t.due = due;
        space.tasks.append(t);
        return space.tasks.last();
    }
};

QByteArray encoded(const WorkspaceData &s) { return json::encode(s); }
} // namespace

TEST_F(LocalExecution, SuspendedAgentsAndAgentsWithoutFunctionChangeNothing)
{
    task(QStringLiteral("Aberta"));
    // Comparing the encoded space catches a change anywhere in it, not only in the reports. All
    // three runs are forced, so force does not override suspension or a missing function.
    const QByteArray before = encoded(space);

    Bot suspended = with(LocalFunction::briefing);
    suspended.suspended = true;
    LocalWork::executeLocal(space, suspended, kMonday, true);
    LocalWork::executeLocal(space, with(LocalFunction::none), kMonday, true);
    LocalWork::executeLocal(space, agent, kMonday, true); // no function at all
    EXPECT_EQ(encoded(space), before);
    EXPECT_FALSE(space.localReports);
}

TEST_F(LocalExecution, RunsOncePerAgentAndDayUnlessForced)
{
    const Bot b = with(LocalFunction::briefing);
    LocalWork::executeLocal(space, b, kMonday);
    ASSERT_EQ(space.localReports->size(), 1);
    const LocalReport first = space.localReports->at(0);
    EXPECT_EQ(first.agentID, agent.id);
    EXPECT_EQ(first.function, LocalFunction::briefing);
    EXPECT_EQ(first.date, kMonday);

    // The new task would change the text, so an unforced run later that day has something
    // different to say and must still leave the first report alone.
    task(QStringLiteral("Nova"));
    LocalWork::executeLocal(space, b, at(2026, 3, 23, 23, 59));
    ASSERT_EQ(space.localReports->size(), 1);
    EXPECT_EQ(space.localReports->at(0).id, first.id);

    // Force replaces the day's report rather than adding one: still one entry, with a new id, and
    // its text now counts the added task.
    LocalWork::executeLocal(space, b, at(2026, 3, 23, 18), true);
    ASSERT_EQ(space.localReports->size(), 1);
    EXPECT_NE(space.localReports->at(0).id, first.id);
    EXPECT_EQ(space.localReports->at(0).date, at(2026, 3, 23, 18));
    EXPECT_TRUE(space.localReports->at(0).text.startsWith(QStringLiteral("1 tarefas pendentes")));

    // One minute past midnight is a new day, so no force is needed. Yesterday's report is kept
    // behind the new one.
    LocalWork::executeLocal(space, b, at(2026, 3, 24, 0, 1));
    ASSERT_EQ(space.localReports->size(), 2);
    EXPECT_EQ(space.localReports->at(0).date, at(2026, 3, 24, 0, 1));
}

TEST_F(LocalExecution, TheDayIsTheLocalCalendarDayOnDaylightSavingChanges)
{
    // 29 March lasts 23 hours and 25 October 25 hours: one day each.
    const Bot b = with(LocalFunction::deadlines);
    // On 25 October the two runs lie 24 elapsed hours apart, on 29 March only 22, yet neither
    // second run may add a report. A rule based on 24 hours passing would fail in October.
    for (const auto &[morning, night] : {std::pair{at(2026, 3, 29, 0, 30), at(2026, 3, 29, 23, 30)},
                                         std::pair{at(2026, 10, 25, 0, 30), at(2026, 10, 25, 23, 30)}}) {
        WorkspaceData s;
        LocalWork::executeLocal(s, b, morning);
        LocalWork::executeLocal(s, b, night);
        ASSERT_EQ(s.localReports->size(), 1);
        EXPECT_EQ(s.localReports->at(0).date, morning);
        LocalWork::executeLocal(s, b, Days::addDays(morning, 1));
        EXPECT_EQ(s.localReports->size(), 2);
    }
}

TEST_F(LocalExecution, ANewFunctionRunsTheSameDayAndReplacesOnlyThatAgentsReportOfTheDay)
{
    const Bot other(QStringLiteral("Rui"), {}, {}, {}, {});
    const LocalReport othersToday(other.id, LocalFunction::briefing, kMonday, QStringLiteral("dele"));
    const LocalReport mineYesterday(agent.id, LocalFunction::briefing, at(2026, 3, 22, 9), QStringLiteral("ontem"));
    space.localReports = QList<LocalReport>{othersToday, mineYesterday};

    // The second run is not forced, yet it happens because the function differs from the
    // morning's. It takes the place of the morning briefing, so three reports remain, not four.
    // The other agent's report and yesterday's keep their order behind it.
    LocalWork::executeLocal(space, with(LocalFunction::briefing), at(2026, 3, 23, 8));
    LocalWork::executeLocal(space, with(LocalFunction::deadlines), kMonday);
    ASSERT_EQ(space.localReports->size(), 3);
    EXPECT_EQ(space.localReports->at(0).function, LocalFunction::deadlines);
    EXPECT_EQ(space.localReports->at(1).id, othersToday.id);
    EXPECT_EQ(space.localReports->at(2).id, mineYesterday.id);
}

TEST_F(LocalExecution, KeepsTheNewestHundredReports)
{
    QList<LocalReport> reports;
    // One report for each earlier day, newest first, with its age in days as text. The new run
    // makes 101, so the report marked 100 drops off the end and 99 becomes the last.
    for (int i = 1; i <= 100; ++i)
        reports.append(LocalReport(agent.id, LocalFunction::briefing, Days::addDays(kMonday, -i), QString::number(i)));
    space.localReports = reports;

    LocalWork::executeLocal(space, with(LocalFunction::briefing), kMonday);
    ASSERT_EQ(space.localReports->size(), 100);
    EXPECT_EQ(space.localReports->at(0).date, kMonday);
    EXPECT_EQ(space.localReports->at(1).text, QStringLiteral("1"));
    EXPECT_EQ(space.localReports->at(99).text, QStringLiteral("99"));
}

TEST_F(LocalExecution, ReportsOverAnEmptySpace)
{
    const Bot b = with(LocalFunction::briefing);
    // Headings and counts remain when there is nothing to list. In the deadlines and finance texts
    // an empty list leaves a blank line where its bullets would stand.
    EXPECT_EQ(run(b), QStringLiteral("0 tarefas pendentes · 0 em atraso · 0 para aprovação.\n"
                                     "0 pedidos por tratar · 0 compromissos locais hoje.\n"
                                     "\n"
                                     "0 encomendas locais em curso.\n"));
    EXPECT_EQ(run(with(LocalFunction::deadlines)), QStringLiteral("0 tarefas em atraso ou com prazo nos próximos 3 dias.\n"
                                                                  "\n"
                                                                  "0 tarefas bloqueadas.\n"));
    EXPECT_EQ(run(with(LocalFunction::financial)),
              QStringLiteral("0 documentos vencidos ou a vencer nos próximos 3 dias.\n"
                             "\n"
                             "0 documentos por confirmar. Não inclui saldo bancário ou apuramento contabilístico."));
    EXPECT_EQ(run(with(LocalFunction::monthlyPlanning)),
              QStringLiteral("0 novos planeamentos criados. 0 rotinas atribuídas ou gerais. Os planeamentos existentes "
                             "são preservados. Configura as rotinas na área Clientes."));
    EXPECT_TRUE(space.projects.isEmpty());
}

TEST_F(LocalExecution, BriefingCountsTheWholeSpaceAndListsTheFirstEightOpenTasks)
{
    WorkTask &done = task(QStringLiteral("Feita"), at(2026, 1, 5));
    done.status = WorkStatus::done;
    // Like the finished task before it, this one is long overdue, yet it must not count as pending
    // or late.
    task(QStringLiteral("Arquivada"), at(2026, 1, 5)).archived = true;
    for (int i = 1; i <= 12; ++i)
        task(QStringLiteral("Tarefa %1").arg(i));
    // The two tasks added first take indexes 0 and 1, so task number n is at index n + 1. Numbers
    // 2 and 4 are late. Number 3 was due at midnight, ten hours before the run, but a task due
    // today is not late. Numbers 5 and 11 await approval, and they count as pending too.
    space.tasks[3].due = at(2026, 3, 22, 18); // Tarefa 2: yesterday
    space.tasks[4].due = at(2026, 3, 23);     // Tarefa 3: today is not late
    space.tasks[5].due = at(2026, 3, 9, 12);  // Tarefa 4
    space.tasks[6].status = WorkStatus::review;
    space.tasks[12].status = WorkStatus::review;
    space.tasks[7].status = WorkStatus::progress;

    WorkInbox handled(QStringLiteral("Tratado"), Instant{0});
    handled.processed = true;
    space.inbox = {WorkInbox(QStringLiteral("Pedido 1"), Instant{0}), handled, WorkInbox(QStringLiteral("Pedido 2"), Instant{0})};

    // Builds an appointment; an empty recurrence leaves the field unset.
    const auto appointment = [](Instant start, std::optional<Instant> end = std::nullopt, QString recurrence = {}) {
        WorkEvent e(QStringLiteral("Compromisso"), start);
        e.endDate = end;
        if (!recurrence.isEmpty())
            e.recurrence = recurrence;
        return e;
    };
    WorkEvent archived = appointment(at(2026, 3, 23, 15));
    archived.archived = true;
    // Four of these fall on 23 March: the daily one, the one at 15:00, the one running past
    // midnight, and the weekly one, which began on the Monday before. The archived one,
    // tomorrow's, and the one that ends exactly at midnight do not count.
    space.events = {
        appointment(at(2026, 3, 1, 9), std::nullopt, QStringLiteral("Diária")),
        appointment(at(2026, 3, 23, 15)),
        archived,
        appointment(at(2026, 3, 24, 9)),
        appointment(at(2026, 3, 22, 23), at(2026, 3, 23, 1)), // runs past midnight
        appointment(at(2026, 3, 16, 8), std::nullopt, QStringLiteral("Semanal")),
        appointment(at(2026, 3, 22, 23), at(2026, 3, 23)), // ends as the day starts
    };

    QList<LocalOrder> orders;
    // Seven orders that differ only in status, of which the report counts 4 as under way.
    for (const char *status : {"Por tratar", "Entregue", "Cancelada", "Processada", "Em preparação", "Enviada", "entregue"}) {
        LocalOrder o(QStringLiteral("Encomenda"), QStringLiteral("#1"), kMonday);
        o.status = QString::fromUtf8(status);
        orders.append(o);
    }
    space.orders = orders;

    // The counts cover all twelve tasks, but the list stops at eight and follows the stored order,
    // not the due date or status.
    EXPECT_EQ(run(with(LocalFunction::briefing)),
              QStringLiteral("12 tarefas pendentes · 2 em atraso · 2 para aprovação.\n"
                             "2 pedidos por tratar · 4 compromissos locais hoje.\n"
                             "\n"
                             "4 encomendas locais em curso.\n"
                             "• Tarefa 1\n• Tarefa 2\n• Tarefa 3\n• Tarefa 4\n• Tarefa 5\n• Tarefa 6\n• Tarefa 7\n• Tarefa 8"));
}

TEST_F(LocalExecution, DeadlinesListUrgentAndBlockedTasks)
{
    // Three days from Monday 23 March reach to the end of Thursday the 26th: 23:00 that evening is
    // inside, and Friday at midnight is outside.
    task(QStringLiteral("Quinta à noite"), at(2026, 3, 26, 23));
    // The Friday task is left open so that others can depend on it. Its id is copied at once,
    // because later tasks may move the list.
    const QUuid friday = task(QStringLiteral("Sexta"), at(2026, 3, 27)).id;
    task(QStringLiteral("Antiga"), at(2026, 3, 2, 9));
    task(QStringLiteral("Sem prazo"));
    // Two tasks with the same due time must stay in the order they were added.
    task(QStringLiteral("Mesmo prazo A"), at(2026, 3, 24, 12));
    task(QStringLiteral("Mesmo prazo B"), at(2026, 3, 24, 12));
    WorkTask &doneOpenDep = task(QStringLiteral("Concluída"), at(2026, 3, 24));
    doneOpenDep.status = WorkStatus::done;
    // An open dependency does not put a finished task on the blocked list, nor does its due date
    // put it on the urgent one.
    doneOpenDep.dependencyIDs = QList<QUuid>{friday};
    task(QStringLiteral("Arquivada"), at(2026, 3, 24)).archived = true;

    WorkTask &archivedDone = task(QStringLiteral("Feita e arquivada"));
    archivedDone.status = WorkStatus::done;
    archivedDone.archived = true;
    const QUuid archivedDoneID = archivedDone.id;
    WorkTask &finished = task(QStringLiteral("Feita"));
    finished.status = WorkStatus::done;
    const QUuid finishedID = finished.id;

    // A dependency that is done but archived still blocks.
    task(QStringLiteral("Dependência arquivada")).dependencyIDs = QList<QUuid>{archivedDoneID};
    WorkTask &clear = task(QStringLiteral("Dependências feitas"));
    // Not blocked: the same finished dependency twice is harmless, and an empty reason is no
    // reason.
    clear.dependencyIDs = QList<QUuid>{finishedID, finishedID};
    clear.blockedReason = QString();
    task(QStringLiteral("Motivo em branco")).blockedReason = QStringLiteral("  ");
    // An id that matches no task does not block, unlike one that points to an archived task.
    task(QStringLiteral("Dependência desconhecida")).dependencyIDs = QList<QUuid>{newId()};
    // Appears in both lists: it is due on Wednesday, inside the window, and one of its two
    // dependencies is still open.
    WorkTask &both = task(QStringLiteral("Dependência aberta"), at(2026, 3, 25, 8));
    both.dependencyIDs = QList<QUuid>{finishedID, friday};

    // Urgent tasks are sorted by due date and show it; blocked tasks keep the stored order and
    // show only the title.
    EXPECT_EQ(run(with(LocalFunction::deadlines)),
              QStringLiteral("5 tarefas em atraso ou com prazo nos próximos 3 dias.\n"
                             "• Antiga · 2 de mar. de 2026\n"
                             "• Mesmo prazo A · 24 de mar. de 2026\n"
                             "• Mesmo prazo B · 24 de mar. de 2026\n"
                             "• Dependência aberta · 25 de mar. de 2026\n"
                             "• Quinta à noite · 26 de mar. de 2026\n"
                             "3 tarefas bloqueadas.\n"
                             "• Dependência arquivada\n"
                             "• Motivo em branco\n"
                             "• Dependência aberta"));
}

TEST_F(LocalExecution, NoticeWindowIsClampedAndCountsCalendarDays)
{
    // One row per notice setting: the moment of the run, a due time that must be listed, one that
    // must not, and the number of days the text names.
    struct Case {
        std::optional<qint64> notice;
        Instant at, inside, outside;
        const char *days;
    };
    // An unset notice means 3 days, and values are held between 1 and 30: 0 and -4 act as 1, and
    // 45 acts as 30, so 23 March reaches to 22 April. Counting hours would miss on the clock
    // changes: 96 hours from the start of 22 October end at 23:00 on the 25th, losing 23:30, while
    // 96 hours from the start of 26 March run into the 30th.
    const Case cases[] = {
        {std::nullopt, at(2026, 3, 26, 10), at(2026, 3, 29, 23, 30), at(2026, 3, 30), "3"},    // 23-hour Sunday
        {3, at(2026, 10, 22, 10), at(2026, 10, 25, 23, 30), at(2026, 10, 26), "3"},            // 25-hour Sunday
        {0, kMonday, at(2026, 3, 24, 23, 59), at(2026, 3, 25), "1"},
        {-4, kMonday, at(2026, 3, 24, 23, 59), at(2026, 3, 25), "1"},
        {45, kMonday, at(2026, 4, 22, 23, 59), at(2026, 4, 23), "30"},
    };
    for (const Case &c : cases) {
        // Reports are not cleared between rows, and the rows step back from October to March.
        // Since run reads the front report, the latest one written has to go first whatever its
        // date.
        space.tasks.clear();
        task(QStringLiteral("Dentro"), c.inside);
        task(QStringLiteral("Fora"), c.outside);
        Bot b = with(LocalFunction::deadlines);
        b.noticeDays = c.notice;
        EXPECT_TRUE(run(b, c.at).startsWith(QStringLiteral("1 tarefas em atraso ou com prazo nos próximos %1 dias.\n• Dentro · ")
                                                .arg(QLatin1String(c.days))))
            << space.localReports->at(0).text.toStdString();
    }
}

TEST_F(LocalExecution, FinanceWatchListsPendingDocumentsDueInTheWindow)
{
    // Amounts are given in cents: 4599 is printed as 45,99 and 123456 as 1234,56, with no
    // thousands separator.
    const auto entry = [](const char *title, qint64 cents, FinanceKind kind, PaymentState state, std::optional<Instant> due) {
        FinanceEntry e(QString::fromUtf8(title), cents, kind, at(2026, 3, 1));
        e.state = state;
        e.due = due;
        return e;
    };
    FinanceEntry archived = entry("Arquivada", 100, FinanceKind::expense, PaymentState::pending, at(2026, 3, 22));
    archived.archived = true;
    FinanceBook::editFinance(space, [&](FinanceData &book) {
        // Only pending, unarchived entries due by the end of 26 March are listed. The settled one,
        // the archived one, the one without a due date and the one due on the 27th stay out. The
        // two in state unknown are counted on the last line, and the overdue one among them is not
        // listed either.
        book.entries = {
            entry("Renda", 85000, FinanceKind::expense, PaymentState::pending, at(2026, 3, 22)),
            entry("Avença Aurora", 123456, FinanceKind::income, PaymentState::pending, at(2026, 3, 26, 23, 59)),
            entry("Luz", 4599, FinanceKind::expense, PaymentState::pending, at(2026, 3, 20)),
            entry("Seguro", 30000, FinanceKind::expense, PaymentState::settled, at(2026, 3, 21)),
            entry("Fatura importada", 5000, FinanceKind::income, PaymentState::unknown, at(2026, 3, 1)),
            archived,
            entry("Sem prazo", 700, FinanceKind::expense, PaymentState::pending, std::nullopt),
            entry("Longe", 1234567, FinanceKind::income, PaymentState::pending, at(2026, 3, 27)),
            entry("Outra por confirmar", 1, FinanceKind::expense, PaymentState::unknown, std::nullopt),
        };
    });
    // Sorted by due date, not by stored order: the 20th, the 22nd, then the 26th. Expenses are
    // marked as to pay and income as to receive. A no-break space keeps the amount and the euro
    // sign together.
    EXPECT_EQ(run(with(LocalFunction::financial)),
              QStringLiteral("3 documentos vencidos ou a vencer nos próximos 3 dias.\n"
                             "• A pagar · Luz · 45,99\u00A0€\n"
                             "• A pagar · Renda · 850,00\u00A0€\n"
                             "• A receber · Avença Aurora · 1234,56\u00A0€\n"
                             "2 documentos por confirmar. Não inclui saldo bancário ou apuramento contabilístico."));
}

TEST_F(LocalExecution, MonthlyPlanningGeneratesTheAgentsRoutinesOnce)
{
    WorkClient active(QStringLiteral("Loja Aurora"));
    WorkClient gone(QStringLiteral("Antiga"));
    gone.archived = true;
    space.clients = QList<WorkClient>{active, gone};
    MonthlyRoutine disabled(active.id, agent.id, false);
    // Five routines that differ in agent, client and the last flag: this agent's, one with no
    // agent, another agent's, one for the archived client, and a disabled one.
    space.routines = QList<MonthlyRoutine>{
        MonthlyRoutine(active.id, agent.id), MonthlyRoutine(active.id), MonthlyRoutine(active.id, newId()),
        MonthlyRoutine(gone.id, agent.id), disabled,
    };
    const QString tail = QStringLiteral(" rotinas atribuídas ou gerais. Os planeamentos existentes são preservados. "
                                        "Configura as rotinas na área Clientes.");

    // With creation switched off the report says so instead of giving counts, and no project
    // appears.
    Bot forbidden = with(LocalFunction::monthlyPlanning);
    forbidden.allowLocalCreation = false;
    EXPECT_EQ(run(forbidden), QStringLiteral("Criação de planeamentos desativada. Ativa a opção no perfil para gerar "
                                             "projetos e tarefas a partir dos modelos configurados."));
    EXPECT_TRUE(space.projects.isEmpty());

    Bot allowed = with(LocalFunction::monthlyPlanning);
    allowed.allowLocalCreation = true;
    // The number of routines reported is wider than the number of plans made: 3 are counted but
    // only 2 give a project, both for the active client, with 14 tasks between them.
    EXPECT_EQ(run(allowed), QStringLiteral("2 novos planeamentos criados. 3") + tail);
    EXPECT_EQ(space.projects.size(), 2);
    EXPECT_EQ(space.tasks.size(), 14);
    for (const WorkProject &p : space.projects)
        EXPECT_EQ(p.clientID, active.id);

    // Later the same month: the existing plans are kept and nothing is new.
    EXPECT_EQ(run(with(LocalFunction::monthlyPlanning), at(2026, 3, 30, 9)), QStringLiteral("0 novos planeamentos criados. 3") + tail);
    EXPECT_EQ(space.projects.size(), 2);
    // The two runs of 23 March share one report, the second having replaced the first; the run of
    // the 30th adds the other.
    EXPECT_EQ(space.localReports->size(), 2);
}
