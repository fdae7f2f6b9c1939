#include "testing.h"
#include "calendar_fixtures.h"

#include "calendar/agenda.h"
#include "calendar/services/bridge.h"
#include "platform/memory_calendar_store.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimeZone>
#include <QTimer>

namespace {
CalendarEvent event(const QString &calendar, const QString &item, Instant start, double minutes = 60)
{
    CalendarEvent e;
    e.calendarID = calendar;
    e.calendarTitle = calendar.toUpper();
    e.itemID = item;
    e.title = item;
    e.start = start;
    e.end = start.addSeconds(minutes * 60);
    return e;
}

CalendarInfo calendar(const QString &id) { return CalendarInfo{id, id.toUpper(), true}; }

void settle()
{
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.setCalendars({calendar(QStringLiteral("a")), calendar(QStringLiteral("b"))});
        store.setEvents({event(QStringLiteral("b"), QStringLiteral("b1"), Days::local(2026, 1, 3, 9)),
                         event(QStringLiteral("a"), QStringLiteral("a1"), Days::local(2026, 1, 2, 9)),
                         event(QStringLiteral("a"), QStringLiteral("a2"), Days::local(2026, 6, 1, 9))});
    }
    MemoryCalendarStore store;
    FixedClock clock{Days::local(2026, 1, 1, 12)};
    CalendarBridge bridge{store, clock};
};
} // namespace

TEST_F(BridgeTest, ConnectEndsInOneOfItsThreeStatusesAndIsBusyMeanwhile)
{
    EXPECT_EQ(bridge.status(), QStringLiteral("Calendários do computador por ligar"));
    struct Case {
        CalendarAnswer answer;
        QString status;
        bool listsCalendars;
    };
    const Case cases[] = {
        {CalendarAnswer::refused,
         QStringLiteral("Acesso não autorizado. Podes permiti-lo em «Autorizar / testar calendários do computador»."),
         false},
        {CalendarAnswer::failed, QStringLiteral("Não foi possível obter acesso aos calendários do computador."), false},
        {CalendarAnswer::granted, QStringLiteral("Autorizado · escolhe os calendários deste espaço"), true},
    };
    for (const Case &c : cases) {
        store.setAnswer(c.answer);
        bool done = false;
        bridge.connect([&] { done = true; });
        EXPECT_TRUE(bridge.busy());
        settle();
        ASSERT_TRUE(done);
        EXPECT_FALSE(bridge.busy());
        EXPECT_EQ(bridge.status(), c.status);
        EXPECT_EQ(bridge.calendars().size(), c.listsCalendars ? 2 : 0);
        EXPECT_TRUE(bridge.items().isEmpty()) << "connecting fetches no events";
        EXPECT_FALSE(bridge.updated());
    }
    EXPECT_EQ(store.queries(), 0);

    // Without a store a connection can only fail.
    CalendarBridge none;
    none.connect();
    EXPECT_TRUE(none.busy());
    settle();
    EXPECT_FALSE(none.busy());
    EXPECT_EQ(none.status(), QStringLiteral("Não foi possível obter acesso aos calendários do computador."));
    EXPECT_FALSE(none.authorized());
}

TEST_F(BridgeTest, RefreshFetchesTheChosenCalendarsAroundTheDateOrSaysWhatIsMissing)
{
    store.setAuthorized(true);
    const Instant around = Days::local(2026, 3, 1, 15, 30);
    bridge.refresh({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("apagado")}, around);
    EXPECT_EQ(bridge.status(), QStringLiteral("Ligado · calendários selecionados"));
    ASSERT_TRUE(fixture::fetched(bridge));
    EXPECT_EQ(bridge.updated(), clock.now());
    // 45 calendar days either side, at the same wall-clock time across the
    // change to summer time on 29 March.
    EXPECT_EQ(store.lastFrom(), Days::local(2026, 1, 15, 15, 30));
    EXPECT_EQ(store.lastTo(), Days::local(2026, 4, 15, 15, 30));
    EXPECT_TRUE(bridge.items().isEmpty()) << "the events lie before the window";

    // The files of the fetched calendars whose events are missing come
    // with the events; those of other calendars do not.
    const CalendarFileProblem large{QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("grande.ics"),
                                    CalendarFileProblem::Kind::tooLarge, qint64(80) << 20, qint64(64) << 20};
    store.setProblems({large, CalendarFileProblem{QStringLiteral("c"), QStringLiteral("C"), QStringLiteral("outro.ics")}});
    bridge.refresh({QStringLiteral("a"), QStringLiteral("b")}, Days::local(2026, 1, 1));
    EXPECT_TRUE(bridge.problems().isEmpty()) << "before the fetch arrives";
    ASSERT_TRUE(fixture::fetched(bridge));
    EXPECT_EQ(pluck(bridge.items(), &CalendarEvent::itemID), (QList<QString>{QStringLiteral("a1"), QStringLiteral("b1")}))
        << "sorted by start, whatever order the store gives";
    EXPECT_EQ(bridge.problems(), QList<CalendarFileProblem>{large});

    // Nothing chosen, or only calendars that no longer exist: no query.
    const int queries = store.queries();
    for (const QList<QString> &ids : {QList<QString>{}, QList<QString>{QStringLiteral("apagado")}}) {
        clock.advance(60);
        bridge.refresh(ids, around);
        EXPECT_FALSE(bridge.loading());
        EXPECT_EQ(bridge.status(), QStringLiteral("Escolhe os calendários a consultar"));
        EXPECT_TRUE(bridge.items().isEmpty());
        EXPECT_TRUE(bridge.problems().isEmpty());
        EXPECT_EQ(bridge.calendars().size(), 2);
        EXPECT_EQ(bridge.updated(), clock.now());
    }
    EXPECT_EQ(store.queries(), queries);

    // Access withdrawn: everything fetched before goes, at once.
    bridge.refresh({QStringLiteral("a")}, Days::local(2026, 1, 1));
    ASSERT_TRUE(fixture::fetched(bridge));
    ASSERT_FALSE(bridge.items().isEmpty());
    store.setAuthorized(false);
    bridge.refresh({QStringLiteral("a")}, Days::local(2026, 1, 1));
    EXPECT_FALSE(bridge.loading());
    EXPECT_EQ(bridge.status(), QStringLiteral("Calendário sem autorização"));
    EXPECT_TRUE(bridge.items().isEmpty());
    EXPECT_TRUE(bridge.problems().isEmpty());
    EXPECT_TRUE(bridge.calendars().isEmpty());
    EXPECT_FALSE(bridge.updated());
}

TEST_F(BridgeTest, EventsArriveLaterOnTheMainThreadAndTheWindowKeepsTurningMeanwhile)
{
    store.setAuthorized(true);
    store.setFetchTime(300);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    std::optional<int> ticksWhenFetched;
    QThread *arrivedOn = nullptr;
    QObject::connect(&bridge, &CalendarBridge::fetched, [&] {
        ticksWhenFetched = ticks;
        arrivedOn = QThread::currentThread();
    });

    bridge.refresh({QStringLiteral("a")}, Days::local(2026, 1, 1));
    EXPECT_TRUE(bridge.loading());
    EXPECT_TRUE(bridge.items().isEmpty()) << "nothing is read on the caller's thread";
    EXPECT_EQ(bridge.status(), QStringLiteral("Ligado · calendários selecionados"));
    ASSERT_TRUE(fixture::fetched(bridge));
    ASSERT_TRUE(ticksWhenFetched);
    // The 10 ms timer kept firing while the 300 ms fetch ran.
    EXPECT_GE(*ticksWhenFetched, 10);
    EXPECT_EQ(arrivedOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(pluck(bridge.items(), &CalendarEvent::itemID), QList<QString>{QStringLiteral("a1")});
}

TEST_F(BridgeTest, ANewerRefreshSupersedesAFetchStillRunning)
{
    store.setAuthorized(true);
    store.setFetchTime(200);
    int arrivals = 0;
    QObject::connect(&bridge, &CalendarBridge::fetched, [&] { ++arrivals; });
    bridge.refresh({QStringLiteral("a")}, Days::local(2026, 1, 1));
    store.setFetchTime(0);
    bridge.refresh({QStringLiteral("b")}, Days::local(2026, 1, 1));
    ASSERT_TRUE(fixture::fetched(bridge));
    // Give the first fetch every chance to come back late.
    drive::runFor(300);
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(pluck(bridge.items(), &CalendarEvent::itemID), QList<QString>{QStringLiteral("b1")});

    // Access withdrawn while a fetch runs: its events never show.
    store.setFetchTime(100);
    bridge.refresh({QStringLiteral("a")}, Days::local(2026, 1, 1));
    store.setAuthorized(false);
    bridge.refresh({QStringLiteral("a")}, Days::local(2026, 1, 1));
    drive::runFor(300);
    EXPECT_TRUE(bridge.items().isEmpty());
    EXPECT_EQ(arrivals, 1);

    // A bridge that goes while its fetch runs waits for it, and nothing
    // arrives afterwards.
    store.setAuthorized(true);
    auto gone = std::make_unique<CalendarBridge>(store, clock);
    gone->refresh({QStringLiteral("a")}, Days::local(2026, 1, 1));
    gone.reset();
    QCoreApplication::processEvents();
}

TEST_F(BridgeTest, AnnouncesItsChangesAndTheStoresOwn)
{
    int changed = 0, outside = 0;
    QObject::connect(&bridge, &CalendarBridge::changed, [&] { ++changed; });
    QObject::connect(&bridge, &CalendarBridge::storeChanged, [&] { ++outside; });
    bridge.refresh({}, clock.now());
    EXPECT_EQ(changed, 1);
    store.touch();
    EXPECT_EQ(outside, 1);

    // Without access, the first refresh says so; the next ones find nothing
    // changed and say nothing (each screen shown asks for one).
    store.setAuthorized(true);
    bridge.refresh({QStringLiteral("a")}, clock.now());
    ASSERT_TRUE(fixture::fetched(bridge));
    store.setAuthorized(false);
    changed = 0;
    for (int i = 0; i < 3; ++i)
        bridge.refresh({QStringLiteral("a")}, clock.now());
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(bridge.status(), QStringLiteral("Calendário sem autorização"));
}

TEST(BridgeIdentifiers, OccurrencesDifferByTheirStartSecondsAndShareTheSeriesLink)
{
    // 2026-01-01T00:00:00Z is 1767225600 seconds after 1970.
    const Instant newYear = Instant::fromDateTime(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
    CalendarEvent first = event(QStringLiteral("cal:1"), QStringLiteral("item@x"), newYear);
    CalendarEvent next = first;
    next.start = Days::addDays(newYear, 7);
    CalendarEvent half = first;
    half.start = newYear.addSeconds(0.5);

    EXPECT_EQ(CalendarLogic::eventIdentifier(first), QStringLiteral("mac:cal:1:item@x:1767225600.0"));
    EXPECT_EQ(CalendarLogic::eventIdentifier(next), QStringLiteral("mac:cal:1:item@x:1767830400.0"));
    EXPECT_EQ(CalendarLogic::eventIdentifier(half), QStringLiteral("mac:cal:1:item@x:1767225600.5"));
    EXPECT_EQ(CalendarLogic::linkIdentifier(first), QStringLiteral("cal:1:item@x"));
    EXPECT_EQ(CalendarLogic::linkIdentifier(next), CalendarLogic::linkIdentifier(first));
}

namespace {
// A calendar folder with one ordinary event and, once the first load is
// over, a file libical takes seconds to parse.
class SlowFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folders.grant();
        folders.calendar(QStringLiteral("c"));
        folders.write(QStringLiteral("c"), QStringLiteral("normal.ics"),
                      fixture::ics(fixture::vevent(QStringLiteral("normal@teste"),
                                                   {QStringLiteral("SUMMARY:Normal"), QStringLiteral("DTSTART:20260105T100000Z"),
                                                    QStringLiteral("DTEND:20260105T110000Z")})));
    }

    CalendarReader::Options reading(int budgetMs)
    {
        CalendarReader::Options out;
        out.budgetMs = budgetMs;
        return out;
    }

    fixture::CalendarFolders folders;
    FixedClock clock{Days::local(2026, 1, 1, 12)};
    const QList<QString> ids{QStringLiteral("c")};
};
} // namespace

TEST_F(SlowFileTest, ASaveDuringALoadDoesNotWaitForItAndTheOtherEventsArrive)
{
    FolderCalendarStore calendars(folders.root, folders.preferences, {}, clock, nullptr, reading(1500));
    CalendarBridge bridge(calendars, clock);
    bridge.refresh(ids, clock.now());
    ASSERT_TRUE(fixture::fetched(bridge));
    ASSERT_EQ(bridge.items().size(), 1);
    const CalendarEvent normal = bridge.items().first();

    folders.write(QStringLiteral("c"), QStringLiteral("lento.ics"), fixture::slowToParse());
    bridge.refresh(ids, clock.now());
    ASSERT_TRUE(bridge.loading());
    QThread::msleep(100); // the load is in the slow file by now
    const EventSave saved = bridge.saveOccurrence(
        normal, EventValues{QStringLiteral("Normal mudado"), QString(), QString(), normal.start, normal.end});
    EXPECT_EQ(saved.outcome, EventSave::Outcome::saved);
    // Saved while the load still runs: the save never waited for it.
    EXPECT_TRUE(bridge.loading());

    // The load ends past the slow file's budget (of processor time: on a
    // busy machine, later), with the other events.
    ASSERT_TRUE(fixture::fetched(bridge, 60000));
    ASSERT_EQ(bridge.items().size(), 1);
    EXPECT_EQ(bridge.items().first().itemID, QStringLiteral("normal@teste"));
    // The next one reads the saved file, and not the slow one again.
    bridge.refresh(ids, clock.now());
    ASSERT_TRUE(fixture::fetched(bridge));
    ASSERT_EQ(bridge.items().size(), 1);
    EXPECT_EQ(bridge.items().first().title, QStringLiteral("Normal mudado"));
}

// A settled change in the calendars, another window or a save's own
// refresh asks for the same calendars again while a load runs: the load is
// left to finish what it reads and the newer one takes over from there,
// instead of starting the reading helper again and paying each slow
// file's budget twice.
TEST_F(SlowFileTest, ARefreshOfTheSameCalendarsTakesOverALoadInsteadOfStartingAgain)
{
    folders.write(QStringLiteral("c"), QStringLiteral("z-lento-1.ics"), fixture::slowToParse());
    folders.write(QStringLiteral("c"), QStringLiteral("z-lento-2.ics"), fixture::slowToParse() + "\r\n");
    // The reading helper, through a script that counts its starts.
    const QString starts = folders.dir.path() + QStringLiteral("/starts");
    CalendarReader::Options counted = reading(300);
    counted.program = folders.dir.path() + QStringLiteral("/helper.sh");
    {
        QFile script(counted.program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho >> '" + QFile::encodeName(starts) + "'\nexec '"
                     + QFile::encodeName(ConfinedProcess::locate(QString::fromLatin1(CalendarReader::helperName))) + "' \"$@\"\n");
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    FolderCalendarStore calendars(folders.root, folders.preferences, {}, clock, nullptr, counted);
    CalendarBridge bridge(calendars, clock);
    bridge.refresh(ids, clock.now());
    // On the second slow file (the first given up on, which ends its
    // helper): the same calendars asked for around another date.
    const QDeadlineTimer limit(20000);
    while (calendars.parseCount() < 2 && !limit.hasExpired())
        QThread::msleep(1);
    bridge.refresh(ids, Days::addDays(clock.now(), 30));
    ASSERT_TRUE(fixture::fetched(bridge, 60000));
    EXPECT_EQ(pluck(bridge.items(), &CalendarEvent::itemID), QList<QString>{QStringLiteral("normal@teste")});
    EXPECT_EQ(calendars.parseCount(), 3);
    QFile counter(starts);
    ASSERT_TRUE(counter.open(QIODevice::ReadOnly));
    EXPECT_EQ(counter.readAll().count('\n'), 2); // one for the first two files, one for the last
}

TEST_F(SlowFileTest, ClosingTheBridgeDoesNotWaitForALoad)
{
    folders.write(QStringLiteral("c"), QStringLiteral("lento.ics"), fixture::slowToParse());
    FolderCalendarStore calendars(folders.root, folders.preferences, {}, clock, nullptr, reading(60000));
    QElapsedTimer took;
    {
        CalendarBridge bridge(calendars, clock);
        bridge.refresh(ids, clock.now());
        QThread::msleep(100);
        ASSERT_TRUE(bridge.loading());
        took.start();
    }
    // The slow file alone takes seconds.
    EXPECT_LT(took.elapsed(), 1000);
}
