// The team without AI: one card per agent, suspended ones included, the
// agent's function and newest report, and "Executar agora" that runs the
// function again even when today's report exists.
#include "runner_fixture.h"
#include "drive.h"

#include "agents/local_function.h"
#include "agents/views/local_routines_view.h"

#include <QLabel>
#include <QPushButton>

namespace {

struct LocalRoutinesTest : RunnerFixture {
    std::unique_ptr<LocalRoutinesView> view;
    void SetUp() override
    {
        // The base goes first because the view is built on the store and clock that the fixture
        // provides.
        RunnerFixture::SetUp();
        view = std::make_unique<LocalRoutinesView>(*store, clock);
        view->resize(700, 600);
        view->show();
        drive::settle();
    }
    void TearDown() override
    {
        // The view was handed the fixture's store and clock, so it goes before the base takes its
        // own state down.
        view.reset();
        RunnerFixture::TearDown();
    }
    QWidget *card(Here at = {})
    {
        // Looked up by the agent's id at every call, so a test never keeps a card across an edit
        // that may replace it.
        return need(view, QStringLiteral("localCard_") + marta.id.toString(QUuid::WithoutBraces), at);
    }
    QPushButton *runNow(Here at = {})
    {
        return need<QPushButton>(card(at), QStringLiteral("localRunNow"), at);
    }
    QString badge(Here at = {})
    {
        return need<QLabel>(card(at), QStringLiteral("localBadge"), at)->text();
    }
    // An unset report list reads as empty, so a test can check the size without asking first
    // whether a run took place.
    QList<LocalReport> reports() const { return studioData().localReports.value_or(QList<LocalReport>()); }
};

} // namespace

TEST_F(LocalRoutinesTest, TheBadgeAndTheRunButtonFollowTheAgent)
{
    struct Case {
        std::optional<LocalFunction> function;
        std::optional<bool> suspended;
        const char *badge;
        bool runnable;
    };
    // The rows run in order on the same agent. The third keeps the function of the second and only
    // adds the suspension, which changes the badge and disables the button.
    const Case cases[] = {
        {std::nullopt, std::nullopt, "Sem IA", false},
        {LocalFunction::deadlines, std::nullopt, "Sem IA", true},
        {LocalFunction::deadlines, true, "Suspenso", false},
        {LocalFunction::none, false, "Sem IA", false},
    };
    for (const Case &c : cases) {
        // Both fields are written for every row, an unset value included, so nothing carries over
        // from the row before.
        editAgent([&](Bot &b) {
            b.localFunction = c.function;
            b.suspended = c.suspended;
        });
        drive::settle();
        ASSERT_TRUE(card());
        EXPECT_EQ(badge(), QString::fromUtf8(c.badge));
        EXPECT_EQ(runNow()->isEnabled(), c.runnable);
        // One matching label is enough, wherever it sits in the card. An agent with no function
        // set must show the same title as one set to none.
        bool titled = false;
        for (QLabel *l : needAll<QLabel>(card(), {}))
            titled |= l->text() == LocalFunctions::title(c.function.value_or(LocalFunction::none));
        EXPECT_TRUE(titled);
    }
    // No report yet, no report line; the first run brings one.
    EXPECT_TRUE(absent<QLabel>(card(), QStringLiteral("localReport")));
    // The last row left the function at none with the button disabled, so the click below needs a
    // function set again.
    editAgent([](Bot &b) { b.localFunction = LocalFunction::deadlines; });
    drive::settle();
    drive::click(runNow());
    EXPECT_TRUE(need<QLabel>(card(), QStringLiteral("localReport")));
}

TEST_F(LocalRoutinesTest, RunNowRunsAgainAndTheCardShowsTheNewestReport)
{
    editAgent([](Bot &b) { b.localFunction = LocalFunction::deadlines; });
    drive::settle();
    drive::click(runNow());
    ASSERT_EQ(reports().size(), 1);
    // Kept before the second run, because the list has one report either way and only the id tells
    // a replacement from a run that did nothing.
    const QUuid first = reports().first().id;
    clock.advance(60);
    drive::click(runNow());
    ASSERT_FALSE(store->error());
    // Forced: today's report does not stop it; the new one takes its place.
    ASSERT_EQ(reports().size(), 1);
    EXPECT_NE(reports().first().id, first);
    EXPECT_EQ(reports().first().date, clock.now());
    QLabel *shown = need<QLabel>(card(), QStringLiteral("localReport"));
    EXPECT_EQ(shown->text(), reports().first().text);
    // Plain text keeps QLabel from reading anything in a report as markup.
    EXPECT_EQ(shown->textFormat(), Qt::PlainText);
    EXPECT_EQ(needAll<QLabel>(card(), QStringLiteral("localReport")).size(), 1);
    if (const QByteArray dir = qgetenv("OMBREL_SHOTS"); !dir.isEmpty())
        view->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/agents-local.png"));
}
