/*
 * Counts the accessibility events the agenda sends when it turns from day to month and back, and
 * expects the same number for a light and a heavy calendar. BusyAgenda builds the real screen over
 * an in-memory calendar and waits for fetching to end after each click, so that late updates fall
 * inside the count. The test runs it with 4 and with 40 events a day and compares the totals.
 */
#include "testing.h"
#include "assistive.h"
#include "calendar_fixtures.h"
#include "drive.h"

#include "agents/services/runner.h"
#include "calendar/services/bridge.h"
#include "calendar/views/calendar_screens.h"
#include "platform/memory_calendar_store.h"
#include "ui/screens.h"
#include "world/store.h"
#include "writes.h"

#include <QAbstractButton>
#include <QTemporaryDir>
#include <memory>

namespace {

// The agenda over a desktop calendar with `perDay` events on every day of
// its window but today, the selected day, shown in "Dia".
struct BusyAgenda {
    // Declared first so that the folder outlives the store that writes in it.
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 3, 16, 10)};
    Store store{Store::Options{dir.path(), &clock}};
    drive::Following following{store};
    AgentRunner runner;
    MemoryCalendarStore desktop;
    CalendarBridge calendar{desktop, clock};
    std::unique_ptr<QWidget> window;

    explicit BusyAgenda(int perDay)
    {
        desktop.setAuthorized(true);
        desktop.setCalendars({CalendarInfo{QStringLiteral("trabalho"), QStringLiteral("Trabalho"), true}});
        QList<CalendarEvent> events;
        // Day 0 is left empty, so the day view looks the same for any perDay and only the month's
        // cells differ in load.
        for (int day = -CalendarBridge::windowDays; day <= CalendarBridge::windowDays; ++day)
            for (int i = 0; day != 0 && i < perDay; ++i) {
                CalendarEvent e;
                e.calendarID = QStringLiteral("trabalho");
                e.calendarTitle = QStringLiteral("Trabalho");
                e.itemID = QStringLiteral("reuniao-%1-%2").arg(day).arg(i);
                e.title = QStringLiteral("Reunião %1").arg(i);
                // Start hours run from 8 to 17 and then repeat, so with 40 events four share each
                // start.
                e.start = Days::addDays(Days::local(2026, 3, 16, 8 + i % 10), day);
                e.end = e.start.addSeconds(1800);
                events.append(e);
            }
        desktop.setEvents(events);
        updated(store, [](WorkspaceData &d) { d.calendarIDs = QList<QString>{QStringLiteral("trabalho")}; });
        ScreenRegistry registry;
        CalendarViews::registerScreens(registry);
        const SectionEntry *section = registry.section(SectionId::agenda);
        window = std::make_unique<QWidget>();
        window->resize(1200, 900);
        section->make(Services{store, clock, runner, calendar}, window.get())->resize(window->size());
        window->show();
        drive::settle();
        EXPECT_TRUE(fixture::fetched(calendar));
        drive::settle();
        // Starts in the day view, so the first click a test measures is a real change of mode.
        click(QStringLiteral("modeDia"));
    }
    ~BusyAgenda()
    {
        // The screen uses the store, clock, runner and calendar, so it goes while they still
        // exist. The settling after it handles what its removal left queued.
        window.reset();
        drive::settle();
    }
    void click(const QString &name, Here at = {})
    {
        need<QAbstractButton>(window, name, at)->click();
        drive::settle();
        EXPECT_TRUE(fixture::fetched(calendar));
        drive::settle();
    }
};

// The month's cells show a day's first items and a count of the rest: ten
// times the events of a day send a screen reader no more events when the
// agenda turns from day to month and back.
TEST(AssistiveEvents, AgendaModesSendAsManyEventsForTenTimesTheEvents)
{
    // Without an accessibility bridge there is nothing to count, and the test ends without
    // checking anything.
    if (!assistive::bridged())
        return;
    std::map<int, std::pair<int, std::string>> toMonth, toDay;
    for (const int perDay : {4, 40}) {
        BusyAgenda agenda(perDay);
        {
            // Lives only in this block, so its count ends before the one for the way back begins.
            assistive::Events events;
            agenda.click(QStringLiteral("modeMês"));
            toMonth[perDay] = {events.total(), events.said()};
        }
        assistive::Events events;
        agenda.click(QStringLiteral("modeDia"));
        toDay[perDay] = {events.total(), events.said()};
    }
    // The recorded events are printed on a mismatch, to show which ones came in addition.
    EXPECT_EQ(toMonth[4].first, toMonth[40].first) << toMonth[4].second << "| " << toMonth[40].second;
    EXPECT_EQ(toDay[4].first, toDay[40].first) << toDay[4].second << "| " << toDay[40].second;
}

} // namespace
