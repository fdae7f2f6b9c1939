// The reminders panel driven as a user would, as the connections hub will
// host it: the switch, the authorisation, "Atualizar lembretes" and the
// status line, over a fake notification centre.
#include "testing.h"
#include "drive.h"
#include "focus_trail.h"

#include "agents/services/runner.h"
#include "calendar/services/bridge.h"
#include "calendar/services/reminders.h"
#include "calendar/views/reminder_settings.h"
#include "platform/memory_notification_centre.h"
#include "platform/memory_preferences.h"
#include "world/store.h"
#include "writes.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

namespace {

const QString refused = QStringLiteral("Notificações não autorizadas. Podes alterar em «Autorizar lembretes».");

struct ReminderPanel : ::testing::Test {
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 4, 20, 8)};
    MemoryNotificationCentre centre;
    MemoryPreferences preferences;
    TaskReminders reminders{centre, preferences, clock};
    std::unique_ptr<Store> store;
    AgentRunner runner;
    CalendarBridge calendar;
    std::unique_ptr<ReminderSettings> panel;
    WorkTask due{QStringLiteral("Entregar proposta")};

    void SetUp() override
    {
        store = std::make_unique<Store>(Store::Options{dir.path(), &clock, &reminders});
        drive::follow(*store);
        due.due = Days::local(2026, 4, 22, 15);
        updated(*store, [&](WorkspaceData &d) { d.tasks << due; });
        centre.add(NotificationRequest{QStringLiteral("other:1"), QStringLiteral("t"), QStringLiteral("b"), clock.now(), {}});
        centre.add(NotificationRequest{QStringLiteral("task:old"), QStringLiteral("t"), QStringLiteral("b"), clock.now(), {}});
        open();
    }
    void TearDown() override
    {
        panel.reset();
        drive::settle();
    }
    void open()
    {
        panel = std::make_unique<ReminderSettings>(Services{*store, clock, runner, calendar, nullptr, nullptr, &centre, &reminders});
        panel->resize(560, panel->sizeHint().height());
        panel->show();
        drive::settle();
    }
    // The texts of the buttons shown, of the three the panel has.
    QStringList shown(Here at = {}) const
    {
        QStringList out;
        for (const char *n : {"remindersAuthorize", "remindersDisable", "remindersRefresh"})
            if (QPushButton *b = need<QPushButton>(panel, QString::fromLatin1(n), at); b->isVisible())
                out << b->text();
        return out;
    }
    // The status shown, or none while it is hidden.
    QString status(Here at = {}) const
    {
        auto *label = need<QLabel>(panel, QStringLiteral("remindersStatus"), at);
        return label->isVisible() ? label->text() : QString();
    }
    // Clicks and waits for the action to write its status.
    void press(const char *name, Here at = {})
    {
        QPushButton *pressed = need<QPushButton>(panel, QString::fromLatin1(name), at);
        bool ended = false;
        QObject scope; // ends the connection however the wait ends
        QObject::connect(panel.get(), &ReminderSettings::statusChanged, &scope, [&] { ended = true; });
        drive::click(pressed, at);
        // The run works on a thread of its own: waited for, within reason.
        drive::until([&] { return ended; }, 5000, std::string("the status after ") + name, at);
        drive::settle();
    }
    QStringList pending() const { return pluck(centre.pending(), &NotificationRequest::identifier); }
    void shoot(const QString &file) const
    {
        const QString shots = qEnvironmentVariable("OMBREL_SHOT_DIR");
        if (shots.isEmpty())
            return;
        // As a hosting layout would: the width given, the height it needs.
        const int height = panel->heightForWidth(560);
        panel->resize(560, height > 0 ? height : panel->sizeHint().height());
        drive::settle();
        panel->grab().save(shots + QLatin1Char('/') + file);
    }
};

TEST_F(ReminderPanel, RefusalOrFailureLeavesTheSwitchOff)
{
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Autorizar lembretes")});
    EXPECT_EQ(status(), QString());
    shoot(QStringLiteral("reminders-off.png"));

    centre.setAnswer(NotificationAnswer::failed);
    press("remindersAuthorize");
    EXPECT_EQ(status(), QStringLiteral("Não foi possível autorizar notificações."));
    EXPECT_FALSE(panel->enabled());
    EXPECT_TRUE(pending().contains(QStringLiteral("task:old"))); // nothing removed

    centre.setAnswer(NotificationAnswer::refused);
    press("remindersAuthorize");
    EXPECT_EQ(status(), refused);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Autorizar lembretes")});
    EXPECT_EQ(pending(), QStringList{QStringLiteral("other:1")}); // ours withdrawn, others kept
}

TEST_F(ReminderPanel, GrantRefreshAndDisable)
{
    centre.setAnswer(NotificationAnswer::granted);
    press("remindersAuthorize");
    EXPECT_TRUE(panel->enabled());
    EXPECT_EQ(status(), QStringLiteral("1 lembretes agendados."));
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Desativar lembretes"), QStringLiteral("Atualizar lembretes")}));
    ASSERT_EQ(pending().size(), 2);
    EXPECT_TRUE(pending().last().endsWith(uuidText(due.id)));
    shoot(QStringLiteral("reminders-on.png"));

    // A commit with the switch on reschedules by itself.
    WorkTask second(QStringLiteral("Pagar renda"));
    second.due = Days::local(2026, 4, 23);
    updated(*store, [&](WorkspaceData &d) { d.tasks << second; });
    drive::settle();
    drive::until([&] { return !reminders.busy(); }, 5000, "the reminders to be rescheduled");
    drive::settle();
    EXPECT_EQ(pending().size(), 3);

    press("remindersRefresh");
    EXPECT_EQ(status(), QStringLiteral("2 lembretes agendados."));

    // Leave withdrawn on the desktop: the refresh says so instead of "0".
    centre.setPermission(NotificationPermission::denied);
    press("remindersRefresh");
    EXPECT_EQ(status(), refused);
    EXPECT_EQ(pending(), QStringList{QStringLiteral("other:1")});
    shoot(QStringLiteral("reminders-refused.png"));

    centre.setPermission(NotificationPermission::authorized);
    press("remindersRefresh");
    EXPECT_EQ(pending().size(), 3);
    press("remindersDisable");
    EXPECT_EQ(status(), QStringLiteral("Lembretes removidos."));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Autorizar lembretes")});
    EXPECT_EQ(pending(), QStringList{QStringLiteral("other:1")});
    EXPECT_EQ(preferences.values.value(Setting::reminders.key()), false);

    // Reopened: no status line, the switch as left.
    preferences.values.insert(Setting::reminders.key(), QStringLiteral("true")); // as a settings file gives it back
    open();
    EXPECT_EQ(status(), QString());
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Desativar lembretes"), QStringLiteral("Atualizar lembretes")}));
}

TEST_F(ReminderPanel, AGrantWithNothingDueSaysZero)
{
    updated(*store, [](WorkspaceData &d) { d.tasks.clear(); });
    centre.setAnswer(NotificationAnswer::granted);
    press("remindersAuthorize");
    EXPECT_EQ(status(), QStringLiteral("0 lembretes agendados."));
    EXPECT_EQ(pending(), QStringList{QStringLiteral("other:1")});
}

// Each action's outcome is said where the keyboard is, and the button that
// takes the place of the one pressed takes the keyboard from it.
TEST_F(ReminderPanel, EachOutcomeIsHeardOnTheButtonThatTakesTheKeyboard)
{
    updated(*store, [](WorkspaceData &d) { d.tasks.clear(); });
    centre.setAnswer(NotificationAnswer::granted);
    drive::activate(panel.get());
    const auto heard = [] {
        QWidget *w = QApplication::focusWidget();
        return w ? w->objectName() + QStringLiteral(": ") + drive::heard() : QStringLiteral("(nothing has the keyboard)");
    };
    const struct {
        const char *pressed;
        QString heard;
    } steps[] = {
        {"remindersAuthorize", QStringLiteral("remindersDisable: 0 lembretes agendados.")},
        {"remindersRefresh", QStringLiteral("remindersRefresh: 0 lembretes agendados.")},
        {"remindersDisable", QStringLiteral("remindersAuthorize: Lembretes removidos.")},
    };
    for (const auto &step : steps) {
        need<QPushButton>(panel, QString::fromLatin1(step.pressed))->setFocus(Qt::TabFocusReason);
        FocusTrail trail(panel.get());
        press(step.pressed);
        EXPECT_EQ(heard(), step.heard) << step.pressed;
        // Straight to the button that takes the place of the one pressed.
        EXPECT_EQ(trail.lost(), QStringList()) << step.pressed << ": " << trail.names().join(u' ').toStdString();
        EXPECT_EQ(trail.gone(), QStringList()) << step.pressed << ": " << trail.names().join(u' ').toStdString();
    }
}

} // namespace
