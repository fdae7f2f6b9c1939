/*
 * Counts the accessibility events sent while the task section changes view or takes a commit, and
 * requires the same count for 40 tasks as for 400. A TaskSection holds the store, services and
 * visible view for one size. The steps run in order on that one section, so each starts from the
 * view and the data the previous one left. Totals are kept per size and compared step by step once
 * both runs are done.
 */
#include "testing.h"
#include "assistive.h"
#include "drive.h"

#include "agents/services/runner.h"
#include "calendar/services/bridge.h"
#include "dashboard/views/dashboard_sections.h"
#include "dashboard/views/dashboard_view.h"
#include "platform/memory_calendar_store.h"
#include "world/store.h"

#include <QAbstractButton>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace {

// The task section of a command centre over `count` tasks, shown.
struct TaskSection {
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 12, 13, 10)};
    // Declared after the directory and the clock because it uses both; members are built in this
    // order and destroyed in reverse.
    Store store{Store::Options{dir.path() + QStringLiteral("/data"), &clock}};
    AgentRunner runner;
    MemoryCalendarStore calendars;
    CalendarBridge calendar{calendars, clock};
    ScreenRegistry screens;
    std::unique_ptr<DashboardView> frame;

    explicit TaskSection(int count)
    {
        store.updateWorkspace([&](WorkspaceData &d) {
            for (int i = 0; i < count; ++i) {
                WorkTask t(QStringLiteral("Tarefa %1").arg(i));
                // Cycles through the four statuses, so each gets an equal share: 10 tasks of 40,
                // or 100 of 400.
                t.status = WorkStatus(i % 4);
                d.tasks.append(t);
            }
        });
        DashboardSections::registerAll(screens);
        frame = std::make_unique<DashboardView>(Services{store, clock, runner, calendar}, screens, [] {},
                                                QStringLiteral("Tarefas"));
        frame->resize(1180, 900);
        frame->show();
        drive::settle();
    }
    ~TaskSection()
    {
        // The view goes first, while the store and services it refers to are still alive.
        frame.reset();
        drive::settle();
    }
    void click(const QString &name)
    {
        auto *button = frame->findChild<QAbstractButton *>(name);
        // A fatal assertion leaves only this function; the calling step and the test carry on.
        ASSERT_TRUE(button) << name.toStdString();
        button->click();
        drive::settle();
    }
};

// A screen reader hears of a rebuild as a whole: ten times the tasks send
// no more events for the board, the grid or a commit.
TEST(AssistiveEvents, TaskRebuildsSendAsManyEventsForTenTimesTheTasks)
{
    if (!assistive::bridged())
        return;
    const std::vector<std::pair<std::string, std::function<void(TaskSection &)>>> steps = {
        {"board to grid", [](TaskSection &s) { s.click(QStringLiteral("taskGridToggle")); }},
        {"a commit under the grid",
         [](TaskSection &s) {
             // Needs a task to remove. With the later commit, 40 tasks become 38 and 400 become
             // 398.
             s.store.updateWorkspace([](WorkspaceData &d) { d.tasks.removeLast(); });
             drive::settle();
         }},
        {"grid to board", [](TaskSection &s) { s.click(QStringLiteral("taskGridToggle")); }},
        {"a commit under the board",
         [](TaskSection &s) {
             s.store.updateWorkspace([](WorkspaceData &d) { d.tasks.removeLast(); });
             drive::settle();
         }},
        {"board to list", [](TaskSection &s) { s.click(QStringLiteral("taskViewList")); }},
    };
    std::map<int, std::vector<std::pair<int, std::string>>> sent;
    for (const int count : {40, 400}) {
        TaskSection section(count);
        for (const auto &[name, step] : steps) {
            // Created after the section is shown and anew for each step, so building the view is
            // not counted and steps do not add up.
            assistive::Events events;
            step(section);
            sent[count].push_back({events.total(), events.said()});
        }
    }
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(sent[40][i].first, sent[400][i].first)
            << steps[i].first << ": " << sent[40][i].second << "| " << sent[400][i].second;
}

} // namespace
