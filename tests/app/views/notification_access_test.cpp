/*
 * Asks for notification permission through a real message box and answers it twice, once with the
 * allow button and once with Escape. Each time the callback's answer and the centre's own
 * permission must agree, and the box must be gone.
 */
#include "testing.h"
#include "drive.h"

#include "app/views/notification_access.h"
#include "platform/memory_preferences.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

namespace {
// The centre opens the box itself, so it is searched for among the top-level windows. A hidden box
// does not count: null means that no alert is on screen.
QMessageBox *openNotificationAlert()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w);
            box && box->isVisible() && box->objectName() == QStringLiteral("notificationAccessAlert"))
            return box;
    return nullptr;
}
} // namespace

TEST(NotificationAccess, TheUserAnswersAndEveryOtherWayOfClosingRefuses)
{
    QTemporaryDir folder;
    for (const bool allow : {true, false}) {
        // Each round gets fresh preferences and a fresh centre, so the grant of the first cannot
        // answer the second.
        MemoryPreferences preferences;
        DesktopNotificationCentre centre(preferences, {folder.path(), nullptr, notificationAccessPrompt()});
        std::optional<NotificationAnswer> answer;
        centre.requestPermission([&](NotificationAnswer a) { answer = a; });
        drive::settle();
        QMessageBox *box = openNotificationAlert();
        ASSERT_NE(box, nullptr);
        if (allow) {
            if (!qgetenv("OMBREL_SHOTS").isEmpty())
                box->grab().save(QString::fromLocal8Bit(qgetenv("OMBREL_SHOTS")) + QStringLiteral("/notification-access.png"));
            auto *button = need<QPushButton>(box, QStringLiteral("notificationAccessAllow"));
            drive::click(button);
        } else {
            drive::key(box, Qt::Key_Escape);
        }
        drive::settle();
        EXPECT_EQ(answer, allow ? NotificationAnswer::granted : NotificationAnswer::refused);
        EXPECT_EQ(centre.permission(), allow ? NotificationPermission::authorized : NotificationPermission::denied);
        EXPECT_EQ(openNotificationAlert(), nullptr);
    }
}
