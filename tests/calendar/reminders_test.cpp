// Deadline reminders over a fake notification centre, a pinned clock and a
// chosen time zone.
#include "calendar/services/reminders.h"
#include "finance/book.h"
#include "platform/memory_notification_centre.h"
#include "platform/memory_preferences.h"
#include "core/product.h"
#include "world/store.h"

#include "shared_fixtures.h"
#include "store_fixtures.h"
#include "testing.h"
#include "writes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>

namespace {

// A fixed zone keeps the expected fire times independent of the zone of the machine running the
// tests.
const QTimeZone lisbon("Europe/Lisbon");

// Reads the date and time as a wall clock in the given zone, so at(2026, 6, 12, 9) is 09:00 in
// Lisbon whether or not summer time is in force.
Instant at(int y, int mo, int d, int h = 0, int mi = 0, const QTimeZone &zone = lisbon)
{
    return Instant::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi), zone));
}

// The defaults make a task that qualifies for a reminder once it has a due date; a test changes
// one argument to rule it out.
WorkTask task(std::optional<Instant> due, WorkStatus status = WorkStatus::todo, bool archived = false)
{
    WorkTask t(QStringLiteral("Tarefa"));
    t.due = due;
    t.status = status;
    t.archived = archived;
    return t;
}

// The defaults again qualify once a due date is given. The fixed January date is separate from
// due, which is what the reminders are reckoned from.
FinanceEntry entry(std::optional<Instant> due, PaymentState state = PaymentState::pending,
                   FinanceKind kind = FinanceKind::income, bool archived = false)
{
    FinanceEntry e(QStringLiteral("Fatura"), 1000, kind, at(2026, 1, 1));
    e.due = due;
    e.state = state;
    e.archived = archived;
    return e;
}

// An absent noticeDays is different from zero: the lead tests expect three days for the first and
// one for the second.
Bot watcher(std::optional<qint64> noticeDays, bool suspended = false)
{
    Bot b = fixture::agent(QStringLiteral("Financeiro"), suspended);
    b.localFunction = LocalFunction::financial;
    b.noticeDays = noticeDays;
    return b;
}

// Finance is edited only when there are entries, and before data is copied into the space; an edit
// after that copy would be lost.
CampusSpace space(QList<WorkTask> tasks, QList<FinanceEntry> entries = {}, QList<Bot> bots = {})
{
    CampusSpace s(QStringLiteral("Espaço"), QString(), QStringLiteral("building.2"), Studio());
    WorkspaceData data;
    data.tasks = std::move(tasks);
    if (!entries.isEmpty())
        FinanceBook::editFinance(data, [&](FinanceData &f) { f.entries = entries; });
    s.work = data;
    s.bots = std::move(bots);
    return s;
}

// Chooses no active space, so a test that wants the live records read sets activeSpaceID, work and
// bots itself.
World world(QList<CampusSpace> spaces)
{
    World w;
    w.spaces = std::move(spaces);
    return w;
}

// Turns the event loop until `done` holds (five seconds at most).
bool until(const std::function<bool()> &done)
{
    const QDeadlineTimer limit(5000);
    while (!done() && !limit.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    // Asks once more, so a condition met during the last turn still counts although the time is
    // up.
    return done();
}

// Each test gets a fresh clock, notification centre and preferences, with the reminders built over
// them. The reminders are declared last because their constructor takes the other three; they are
// also destroyed first.
class RemindersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An absent switch reads as off, so without this line every run would answer zero.
        reminders.setSwitchedOn(true);
        centre.setPermission(NotificationPermission::authorized);
    }

    QStringList pendingIds() const { return pluck(centre.pending(), &NotificationRequest::identifier); }
    // One run over `w`, waited for; its count.
    int run(const World &w)
    {
        std::optional<int> count;
        reminders.submit(w, [&](int n) { count = n; });
        // The answer must come later through the event loop, so the count is still empty when
        // submit returns.
        EXPECT_FALSE(count) << "answered from inside the call";
        EXPECT_TRUE(until([&] { return count.has_value(); }));
        // -1 tells a run that never answered from one that kept no reminders, which answers 0.
        return count.value_or(-1);
    }
    QList<double> fireTimes() const
    {
        return pluck(centre.pending(), [](const NotificationRequest &r) { return r.fireAt.seconds; });
    }

    // 10 June 2026, 08:00 in Lisbon: an hour before the time of day at which reminders fire, so
    // one for the same day would still be possible.
    FixedClock clock{at(2026, 6, 10, 8, 0)};
    MemoryNotificationCentre centre;
    MemoryPreferences preferences;
    TaskReminders reminders{centre, preferences, clock, lisbon};
};

TEST_F(RemindersTest, RequestsCarryTheOwnIdentifiersContentAndMinute)
{
    const WorkTask t = task(at(2026, 6, 12, 17, 45));
    const FinanceEntry e = entry(at(2026, 6, 20, 12, 0));
    const CampusSpace s = space({t}, {e}, {watcher(std::nullopt)});
    // One task and one entry make two requests. The entry counts only because the space has a
    // financial watcher.
    EXPECT_EQ(run(world({s})), 2);

    const QList<NotificationRequest> sent = centre.pending();
    ASSERT_EQ(sent.size(), 2);
    const NotificationRequest &tr = sent[0], &fr = sent[1];
    EXPECT_EQ(tr.identifier, QStringLiteral("task:") + uuidText(s.id) + QStringLiteral(":") + uuidText(t.id));
    // Five characters for "task:", two ids of 36 and the colon between them: 5 + 36 + 1 + 36 = 78.
    // The finance prefix is three longer, which gives 81 below.
    EXPECT_EQ(tr.identifier.size(), 78);
    EXPECT_EQ(tr.title, Product::name());
    EXPECT_EQ(tr.body, QStringLiteral("Tens uma tarefa com prazo hoje. Abre o Centro de comandos para consultar os detalhes."));
    EXPECT_EQ(tr.userInfo, (QMap<QString, QString>{{QStringLiteral("space"), uuidText(s.id)}, {QStringLiteral("task"), uuidText(t.id)}}));
    // The due time of 17:45 gives only the day; the reminder goes out at 09:00.
    EXPECT_EQ(tr.fireAt, at(2026, 6, 12, 9, 0));

    EXPECT_EQ(fr.identifier, QStringLiteral("finance:") + uuidText(s.id) + QStringLiteral(":") + uuidText(e.id));
    EXPECT_EQ(fr.identifier.size(), 81);
    EXPECT_EQ(fr.body, QStringLiteral("Tens um documento financeiro a vencer. Consulta o Centro de comandos."));
    EXPECT_EQ(fr.userInfo.value(QStringLiteral("finance")), uuidText(e.id));
    EXPECT_EQ(fr.fireAt, at(2026, 6, 17, 9, 0)); // three days' notice by default
}

TEST_F(RemindersTest, TaskFiresAtNineOnTheDueDayOfTheUsersZone)
{
    // The fire time must lie after now: at 08:59 the reminder for the day stands, at 09:00 exactly
    // it is gone. In the New York row the task is due on 10 June at 21:00 local time, so it fires
    // that day at 09:00 New York time.
    struct Case {
        const char *name;
        Instant now;
        Instant due;
        QTimeZone zone;
        std::optional<Instant> fire;
    } cases[] = {
        {"before nine on the day", at(2026, 6, 10, 8, 59), at(2026, 6, 10, 18), lisbon, at(2026, 6, 10, 9)},
        {"at nine on the day", at(2026, 6, 10, 9, 0), at(2026, 6, 10, 18), lisbon, std::nullopt},
        {"after nine on the day", at(2026, 6, 10, 11, 0), at(2026, 6, 10, 18), lisbon, std::nullopt},
        {"due just after midnight", at(2026, 6, 10, 8), at(2026, 6, 11, 0, 5), lisbon, at(2026, 6, 11, 9)},
        // 02:00 in Lisbon on the 11th is still the 10th in New York.
        {"the zone decides the day", at(2026, 6, 9, 12), at(2026, 6, 11, 2), QTimeZone("America/New_York"),
         at(2026, 6, 10, 9, 0, QTimeZone("America/New_York"))},
        // Summer time starts on 29 March: still 09:00 on the wall clock.
        {"across summer time", at(2026, 3, 28, 12), at(2026, 3, 29, 20), lisbon, at(2026, 3, 29, 9)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Calls the static step directly with its own now and zone, so the fixture's clock, switch
        // and permission play no part.
        const QList<NotificationRequest> found = TaskReminders::requests(world({space({task(c.due)})}), c.now, c.zone);
        ASSERT_EQ(found.size(), c.fire ? 1 : 0);
        if (c.fire) {
            EXPECT_EQ(found.first().fireAt, *c.fire);
        }
    }
}

TEST_F(RemindersTest, OnlyOpenDatedTasksOfLiveSpacesAreReminded)
{
    const Instant due = at(2026, 6, 11, 10);
    const WorkTask todo = task(due), progress = task(due, WorkStatus::progress), review = task(due, WorkStatus::review);
    CampusSpace s = space({todo, task(due, WorkStatus::done), task(due, WorkStatus::todo, true), progress,
                           task(std::nullopt), review});
    World w = world({s});
    // This task is open and dated, so only its place among the archived spaces keeps it out of the
    // count of three.
    w.archivedSpaces = QList<CampusSpace>{space({task(due)})};
    EXPECT_EQ(run(w), 3);
    const QString prefix = QStringLiteral("task:") + uuidText(s.id) + QStringLiteral(":");
    // The three fire at the same minute, so they keep the order in which the space stores them.
    EXPECT_EQ(pendingIds(), (QStringList{prefix + uuidText(todo.id), prefix + uuidText(progress.id), prefix + uuidText(review.id)}));
}

TEST_F(RemindersTest, TheActiveSpaceIsReadFromItsLiveRecords)
{
    CampusSpace s = space({task(at(2026, 6, 11))});
    const WorkTask live = task(at(2026, 6, 12));
    World w = world({s});
    // Makes the stored copy of this space stale: its task due on the 11th must give way to the one
    // in w.work. The copy has no bots either, so the finance reminder shows that w.bots is read
    // too.
    w.activeSpaceID = s.id;
    WorkspaceData data;
    data.tasks = {live};
    w.work = data;
    w.bots = {watcher(1)};
    // Due on the 13th with one day's notice, it fires on the 12th at 09:00, the same minute as the
    // live task. The task still comes first.
    const FinanceEntry e = entry(at(2026, 6, 13));
    FinanceBook::editFinance(*w.work, [&](FinanceData &f) { f.entries = {e}; });
    EXPECT_EQ(run(w), 2);
    EXPECT_TRUE(pendingIds().first().endsWith(uuidText(live.id)));
    EXPECT_TRUE(pendingIds().last().endsWith(uuidText(e.id)));
}

TEST_F(RemindersTest, FinanceLeadComesFromTheActiveWatchers)
{
    // Now: 10 June, 08:00. The entry falls due on 25 July, far enough for any lead.
    const Instant due = at(2026, 7, 25, 15);
    struct Case {
        const char *name;
        QList<Bot> bots;
        std::optional<int> leadDays; // none: no reminder
    } cases[] = {
        {"absent notice gives three", {watcher(std::nullopt)}, 3},
        {"zero gives one", {watcher(0)}, 1},
        {"negative gives one", {watcher(-4)}, 1},
        {"above thirty gives thirty", {watcher(45)}, 30},
        {"the longest notice wins", {watcher(5), watcher(10)}, 10},
        {"suspended watchers do not count", {watcher(10, true), watcher(2)}, 2},
        {"all suspended", {watcher(5, true)}, std::nullopt},
        {"no watcher", {fixture::agent(QStringLiteral("Outro"))}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<ReminderCandidate> found =
            TaskReminders::financialCandidates(world({space({}, {entry(due)}, c.bots)}), clock.now(), lisbon);
        ASSERT_EQ(found.size(), c.leadDays ? 1 : 0);
        if (c.leadDays) {
            // For the row with notices of 5 and 10 the lead is 10, so the fire day is 15 July.
            const QDate day = QDate(2026, 7, 25).addDays(-*c.leadDays);
            EXPECT_EQ(found.first().fireAt, at(day.year(), day.month(), day.day(), 9));
            EXPECT_EQ(found.first().kind, ReminderCandidate::Kind::finance);
        }
    }
}

TEST_F(RemindersTest, FinanceFireDateFallsBackToTheDueDayAndSkipsTheRest)
{
    // With nine o'clock past, today's 09:00 is no longer available as a fallback.
    clock.set(at(2026, 6, 10, 10, 0)); // after nine
    // With three days' notice, the entry due on the 15th fires on the 12th. The one due on the
    // 12th should have fired on the 9th, so it falls back to 09:00 on the 12th. The one due today
    // has missed both times and gets no reminder. The expense is treated like income and fires on
    // the 11th.
    const FinanceEntry inFive = entry(at(2026, 6, 15, 18)), inTwo = entry(at(2026, 6, 12, 8)),
                       today = entry(at(2026, 6, 10, 20)), expense = entry(at(2026, 6, 14), PaymentState::pending, FinanceKind::expense);
    const QList<FinanceEntry> entries{inFive,
                                      inTwo,
                                      today,
                                      entry(at(2026, 6, 14), PaymentState::settled),
                                      entry(at(2026, 6, 14), PaymentState::unknown),
                                      entry(at(2026, 6, 14), PaymentState::pending, FinanceKind::income, true),
                                      entry(std::nullopt),
                                      expense};
    const QList<ReminderCandidate> found =
        TaskReminders::financialCandidates(world({space({}, entries, {watcher(3)})}), clock.now(), lisbon);
    // Sorted by fire date: expense on the 11th, the one due in five on the 12th, in two on its day.
    EXPECT_EQ(pluck(found, &ReminderCandidate::record), (QList<QUuid>{expense.id, inFive.id, inTwo.id}));
    EXPECT_EQ(pluck(found, [](const ReminderCandidate &c) { return c.fireAt; }),
              (QList<Instant>{at(2026, 6, 11, 9), at(2026, 6, 12, 9), at(2026, 6, 12, 9)}));
}

TEST_F(RemindersTest, FiftyAtMostTasksFirstInFireOrderThenSpaceOrder)
{
    // 60 tasks over two spaces: 30 days of one task each in space A, and in
    // space B the same days again. Equal fire dates keep space order.
    QList<WorkTask> a, b;
    for (int day = 0; day < 30; ++day) {
        a << task(at(2026, 7, 1 + day, 12));
        b << task(at(2026, 7, 1 + day, 12));
    }
    std::reverse(b.begin(), b.end()); // stored order must not matter across dates
    QList<FinanceEntry> entries;
    // Due on 20 to 24 June; with the one day's notice of the watcher below they fire on 19 to 23
    // June, before any task.
    for (int i = 0; i < 5; ++i)
        entries << entry(at(2026, 6, 20 + i));
    const CampusSpace sa = space(a), sb = space(b), sc = space({}, entries, {watcher(1)});
    // There are 65 candidates, 60 tasks and 5 entries, and 50 are kept.
    EXPECT_EQ(run(world({sa, sb, sc})), 50);
    const QList<NotificationRequest> sent = centre.pending();
    ASSERT_EQ(sent.size(), 50);
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE(i);
        // Each day has one task from either space, A's before B's. Index 7 is therefore day 3, 4
        // July, from space B.
        const int day = i / 2;
        EXPECT_EQ(sent[i].fireAt, at(2026, 7, 1 + day, 9));
        EXPECT_EQ(sent[i].userInfo.value(QStringLiteral("space")), uuidText(i % 2 == 0 ? sa.id : sb.id));
    }
    // The finance reminders fall earlier, yet tasks come first.
    EXPECT_TRUE(pendingIds().filter(QStringLiteral("finance:")).isEmpty());

    EXPECT_EQ(centre.writes(), 1) << "one write for the whole run";

    // 48 tasks leave room for two finance reminders, no more.
    EXPECT_EQ(run(world({space(a.mid(0, 24)), space(b.mid(0, 24)), sc})), 50);
    const QStringList finance = pendingIds().filter(QStringLiteral("finance:"));
    // The two places left go to the entries that fire first, those due on 20 and 21 June.
    EXPECT_EQ(finance, (QStringList{QStringLiteral("finance:") + uuidText(sc.id) + QStringLiteral(":") + uuidText(entries[0].id),
                                    QStringLiteral("finance:") + uuidText(sc.id) + QStringLiteral(":") + uuidText(entries[1].id)}));
    EXPECT_EQ(centre.pending().size(), 50);

    // A write that cannot be kept leaves none of the program's requests.
    centre.failWrites(true);
    // The fifty requests of the run before are gone as well, so a failed write leaves no stale
    // reminders, and the count says none were kept.
    EXPECT_EQ(run(world({sa, sb, sc})), 0);
    EXPECT_TRUE(centre.pending().isEmpty());
}

TEST_F(RemindersTest, EveryRunWithdrawsOnlyTheProgramsOwnRequests)
{
    // The first two ids carry the program's prefixes and must be withdrawn. The others come close:
    // another case, no colon after "task", or the prefix further inside the id.
    auto seed = [&] {
        for (const char *id : {"task:old", "finance:old", "other:1", "Task:upper", "taskbar", "calendar:task:x"})
            centre.add(NotificationRequest{QString::fromLatin1(id), QStringLiteral("t"), QStringLiteral("b"), at(2026, 8, 1), {}});
    };
    const QStringList others{QStringLiteral("other:1"), QStringLiteral("Task:upper"), QStringLiteral("taskbar"),
                             QStringLiteral("calendar:task:x")};
    const World w = world({space({task(at(2026, 6, 11))})});

    struct Case {
        const char *name;
        bool on;
        NotificationPermission permission;
        int count;
    } cases[] = {
        {"switched on and allowed", true, NotificationPermission::authorized, 1},
        {"switched off", false, NotificationPermission::authorized, 0},
        {"not yet asked", true, NotificationPermission::notDetermined, 0},
        {"refused", true, NotificationPermission::denied, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the centre, so leftovers from the previous row cannot blur the count.
        centre.remove(pendingIds());
        seed();
        reminders.setSwitchedOn(c.on);
        centre.setPermission(c.permission);
        EXPECT_EQ(run(w), c.count);
        QStringList ids = pendingIds();
        // The foreign requests keep their places at the front; whatever the run adds comes after
        // them.
        EXPECT_EQ(ids.mid(0, 4), others);
        EXPECT_EQ(ids.size(), 4 + c.count);
    }
    // An absent switch reads as off.
    preferences.values.clear();
    // The last row left permission refused. Granting it again leaves the absent switch as the only
    // reason for zero.
    centre.setPermission(NotificationPermission::authorized);
    EXPECT_EQ(run(w), 0);
}

TEST_F(RemindersTest, ARunAskedForWhileAnotherWorksSupersedesItAndEveryCallerHearsTheCount)
{
    const WorkTask first = task(at(2026, 6, 11)), second = task(at(2026, 6, 12));
    // The worlds hold one, two and three tasks, so the count alone tells which one was written.
    const CampusSpace s1 = space({first}), s2 = space({second, task(at(2026, 6, 13))}),
                      s3 = space({task(at(2026, 6, 14)), task(at(2026, 6, 15)), task(at(2026, 6, 16))});
    QList<int> counts;
    int runs = 0;
    QObject::connect(&reminders, &TaskReminders::finished, [&] { ++runs; });
    reminders.submit(world({s1}), [&](int n) { counts << n; });
    reminders.submit(world({s2}), [&](int n) { counts << n; });
    reminders.submit(world({s3}), [&](int n) { counts << n; });
    EXPECT_TRUE(counts.isEmpty()); // never answered from inside the call
    EXPECT_TRUE(reminders.busy());
    ASSERT_TRUE(until([&] { return !reminders.busy(); }));
    // The first world was being worked out; the second was superseded while
    // it waited, and the first was dropped unwritten once the third came.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(centre.writes(), 1);
    // The callers of the superseded runs are answered too, each with the count of the run that was
    // written.
    EXPECT_EQ(counts, (QList<int>{3, 3, 3}));
    EXPECT_EQ(pendingIds().size(), 3);
    EXPECT_TRUE(pendingIds().first().contains(uuidText(s3.id)));

    // A run asked for once the last has written runs on its own.
    EXPECT_EQ(run(world({s1})), 1);
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(pendingIds().first().endsWith(uuidText(first.id)));

    // The switch is read when a run writes, not when it is asked for.
    reminders.submit(world({s1}));
    // The run was asked for while the switch was on. It still withdraws the reminder written
    // before and adds none.
    reminders.setSwitchedOn(false);
    ASSERT_TRUE(until([&] { return !reminders.busy(); }));
    EXPECT_TRUE(centre.pending().isEmpty());
}

TEST_F(RemindersTest, TheStoreRunsAtStartUpAfterCommitsAndAfterARestore)
{
    QTemporaryDir dir;
    int runs = 0;
    QObject::connect(&reminders, &TaskReminders::finished, [&] { ++runs; });
    // Until the runs asked for so far have written.
    auto settle = [&] {
        // A run the store has only queued does not show in busy() yet. These turns let it be
        // submitted, so the wait below does not end too early.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(until([&] { return !reminders.busy(); }));
    };
    Store store(Store::Options{dir.path() + QStringLiteral("/data"), &clock, &reminders});
    drive::follow(store);
    settle();
    EXPECT_EQ(runs, 1); // once at start-up
    // The store's first world may bring reminders of its own, so later counts are taken relative
    // to this one.
    const qsizetype before = centre.pending().size();

    const QString copy = dir.path() + QStringLiteral("/copia.json");
    // Must come before the two commits: the restore below relies on a copy without their tasks.
    store.exportWorld(copy);
    const WorkTask t = task(at(2026, 6, 11));
    const WorkTask u = task(at(2026, 6, 12));
    // Two commits in a row: the second one's world is the one written,
    // whether or not the first's run had started.
    ASSERT_TRUE(updated(store, [&](WorkspaceData &d) { d.tasks << t; }));
    ASSERT_TRUE(updated(store, [&](WorkspaceData &d) { d.tasks << u; }));
    const int writes = centre.writes();
    settle();
    // The start-up run makes one. The two commits add one if the second supersedes the first, or
    // two if the first had already written.
    EXPECT_GE(runs, 2);
    EXPECT_LE(runs, 3);
    EXPECT_LE(centre.writes() - writes, 2);
    EXPECT_EQ(centre.pending().size(), before + 2);

    // The restored world has neither task: their reminders go.
    const int runsBefore = runs;
    restoreAndWait(store, copy);
    settle();
    // A restore asks for a single run, which withdraws both tasks' reminders.
    EXPECT_EQ(runs, runsBefore + 1);
    EXPECT_EQ(centre.pending().size(), before);
    EXPECT_TRUE(pendingIds().filter(uuidText(t.id)).isEmpty());

    // Switched off, the store starts no runs at all.
    reminders.setSwitchedOn(false);
    Store quiet(Store::Options{dir.path() + QStringLiteral("/data"), &clock, &reminders});
    drive::follow(quiet);
    updated(quiet, [&](WorkspaceData &d) { d.tasks << t; });
    settle();
    // finished is not emitted again, neither for the start of the second store nor for its commit.
    EXPECT_EQ(runs, runsBefore + 1);
}

} // namespace
