#pragma once
// The notification centre of the desktop: pending requests are kept in a
// file of the data folder (so they survive a restart), shown in their
// minute while the program runs through the session bus's notification
// service (org.freedesktop.Notifications), and only once the user has
// allowed it. The answer to the permission question is kept in settings.
#include "platform/notification_centre.h"

#include <QTimer>

class Clock;

class DesktopNotificationCentre final : public NotificationCentre {
    Q_OBJECT
public:
    // Puts the question to the user; `answer` may run later.
    using Prompt = std::function<void(std::function<void(bool granted)> answer)>;
    struct Options {
        QString folder;                  // where the file lives; empty: the data folder
        const Clock *clock = nullptr;    // null: the system clock
        Prompt prompt;                   // none: the question fails
        int longestWait = 30000;         // ms between looks at the clock, at most
    };

    explicit DesktopNotificationCentre(Options options, QObject *parent = nullptr);
    ~DesktopNotificationCentre() override;

    QList<NotificationRequest> pending() const override { return m_pending; }
    bool add(const NotificationRequest &request) override;
    void remove(const QStringList &identifiers) override;
    NotificationPermission permission() const override;
    void requestPermission(std::function<void(NotificationAnswer)> done) override;

    // Shows every request whose minute has come and forgets it. The timer
    // calls this; tests call it after moving their clock.
    void deliverDue();

    QString path() const { return m_path; }
    static QString permissionPreference();

Q_SIGNALS:
    // A request was handed to the desktop.
    void delivered(const QString &identifier);

private:
    bool save(const QList<NotificationRequest> &requests);
    void load();
    void arm();

    Options m_options;
    QString m_folder;
    QString m_path;
    const Clock *m_clock;
    QList<NotificationRequest> m_pending;
    QTimer m_timer;
};
