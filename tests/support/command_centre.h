#pragma once
// A command centre over a store in a temporary folder (the seeded personal
// office, active), with the dashboard's own sections registered and a
// calendar bridge whose store is in memory and unauthorized until a test
// says otherwise. A test's fixture adds its world and its sections in its
// SetUp, after this one's, and opens the frame when it is ready.
#include "drive.h"

#include "agents/services/runner.h"
#include "calendar/services/bridge.h"
#include "core/instant.h"
#include "dashboard/views/dashboard_sections.h"
#include "dashboard/views/dashboard_view.h"
#include "finance/views/finance_screens.h"
#include "shared/views/workspace_editor.h"
#include "platform/memory_calendar_store.h"
#include "world/store.h"
#include "writes.h"

#include <QLabel>
#include <QSize>
#include <QTemporaryDir>
#include <memory>

struct CommandCentreFixture : ::testing::Test, Lookups<> {
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 12, 13, 10)};
    std::unique_ptr<Store> store;
    AgentRunner runner;
    MemoryCalendarStore calendars;
    CalendarBridge calendar{calendars, clock};
    ScreenRegistry screens;
    std::unique_ptr<DashboardView> frame;
    QUuid office;   // the personal office, active at the start
    QSize frameSize{1180, 1500};
    int chats = 0;  // how often the frame asked for the chat

    void SetUp() override
    {
        openStore();
        if (HasFatalFailure())
            return;
        office = *store->world().activeSpaceID;
        DashboardSections::registerAll(screens);
        FinanceViews::registerScreens(screens); // the briefing's finance summary
    }
    void TearDown() override
    {
        frame.reset();
        drive::settle();
    }
    // A store over the fixture's folder, as a fresh start of the program
    // would open it.
    void openStore()
    {
        store = std::make_unique<Store>(Store::Options{dir.path() + QStringLiteral("/data"), &clock});
        drive::follow(*store);
        ASSERT_FALSE(store->error());
    }
    DashboardView *open(SectionId section = SectionId::today)
    {
        frame = std::make_unique<DashboardView>(Services{*store, clock, runner, calendar}, screens,
                                                [this] { ++chats; }, section);
        frame->resize(frameSize);
        frame->show();
        drive::settle();
        return frame.get();
    }
    const QObject *lookIn() const override { return frame.get(); }
    // The text of the label `name`, or the end of the test.
    QString text(const QString &name, Here at = {}) const { return find<QLabel>(name, at)->text(); }
    // Whether the widget `name` is there and shown: a state the frame is in.
    bool has(const QString &name) const
    {
        const QList<QWidget *> found = every(frame.get(), name);
        return !found.isEmpty() && found.first()->isVisibleTo(frame.get());
    }
    // The record editor, open, or the end of the test; whether it is open.
    WorkspaceEditor *editorSheet(Here at = {}) const
    {
        return findShown<WorkspaceEditor>(QStringLiteral("workspaceEditor"), at);
    }
    bool editorOpen() const { return shownNow<WorkspaceEditor>(QStringLiteral("workspaceEditor")); }
    // Saves a picture of the frame (or of `what`) when OMBREL_SHOT_DIR
    // names a folder.
    void shoot(const QString &file, QWidget *what = nullptr) const
    {
        const QString folder = qEnvironmentVariable("OMBREL_SHOT_DIR");
        if (!folder.isEmpty())
            (what ? what : frame.get())->grab().save(folder + QLatin1Char('/') + file);
    }
};
