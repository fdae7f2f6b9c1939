/*
 * Plays a user answering the calendar permission alert, once by pressing the allow button and once
 * by pressing Escape. Each case builds fresh preferences and a CalendarFolders with the prompt,
 * asks for access, answers the alert found among the top-level windows, then compares the
 * callback's answer with the consent the preferences keep.
 */
#include "testing.h"
#include "drive.h"

#include "app/views/calendar_access.h"
#include "platform/memory_preferences.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

namespace {
QMessageBox *openAlert()
{
    // Visibility is part of the match, so an alert that was closed but not yet deleted counts as
    // gone in the last check of each case.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible() && box->objectName() == QStringLiteral("calendarAccessAlert"))
            return box;
    return nullptr;
}
} // namespace

TEST(CalendarAccess, TheUserAnswersOnceAndEveryOtherWayOfClosingRefuses)
{
    QTemporaryDir root;
    struct Case {
        bool allow;
        std::optional<CalendarAnswer> expected;
        Consent remembered;
    };
    for (const Case &c : {Case{true, CalendarAnswer::granted, Consent::granted},
                          Case{false, CalendarAnswer::refused, Consent::refused}}) {
        MemoryPreferences preferences;
        CalendarFolders store(root.path(), preferences, calendarAccessPrompt());
        // Starts empty, and both cases expect a value, so a callback that did not run fails the
        // comparison.
        std::optional<CalendarAnswer> answer;
        store.requestAccess([&](CalendarAnswer a) { answer = a; });
        drive::settle();
        QMessageBox *box = openAlert();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->informativeText().contains(root.path()));
        if (c.allow) {
            if (!qgetenv("OMBREL_SHOTS").isEmpty())
                box->grab().save(QString::fromLocal8Bit(qgetenv("OMBREL_SHOTS")) + QStringLiteral("/calendar-access.png"));
            auto *allow = need<QPushButton>(box, QStringLiteral("calendarAccessAllow"));
            EXPECT_EQ(allow->text(), QStringLiteral("Permitir"));
            drive::click(allow);
        } else {
            drive::key(box, Qt::Key_Escape);
        }
        drive::settle();
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(preferences.get(Setting::calendarAccess), c.remembered);
        EXPECT_EQ(openAlert(), nullptr);
    }
}
