#pragma once
// The notification centre of the desktop: pending requests are kept in a
// file of the data folder (so they survive a restart), shown in their
// minute while the program runs through the session bus's notification
// service (org.freedesktop.Notifications), and only once the user has
// allowed it. The answer to the permission question is kept in the
// settings (Setting::notifications).
// A replacement of many requests is written by a thread of the centre's
// own, so the window never waits for the disk; every write, of either
// kind, reaches the file in the order it was made.
#include "platform/notification_centre.h"

#include <QThreadPool>
#include <QTimer>
#include <atomic>

class Clock;
class Preferences;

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

    DesktopNotificationCentre(Preferences &preferences, Options options, QObject *parent = nullptr);
    ~DesktopNotificationCentre() override;

    QList<NotificationRequest> pending() const override { return m_pending; }
    bool add(const NotificationRequest &request) override;
    void remove(const QStringList &identifiers) override;
    // Written on the centre's thread; `done` runs once it is on disk.
    void replace(const QStringList &prefixes, const QList<NotificationRequest> &requests,
                 std::function<void(bool kept)> done) override;
    NotificationPermission permission() const override;
    void requestPermission(std::function<void(NotificationAnswer)> done) override;

    // Shows every request whose minute has come and forgets it. The timer
    // calls this; tests call it after moving their clock.
    void deliverDue();

    QString path() const { return m_path; }
    // How many times the file has been written.
    int saves() const { return m_saves; }

Q_SIGNALS:
    // A request was handed to the desktop.
    void delivered(const QString &identifier);

private:
    // Writes now, after every write still under way.
    bool save(const QList<NotificationRequest> &requests);
    bool write(const QByteArray &bytes);
    void load();
    void arm();

    Preferences &m_preferences;
    Options m_options;
    QString m_folder;
    QString m_path;
    const Clock *m_clock;
    QList<NotificationRequest> m_pending;
    QTimer m_timer;
    std::atomic_int m_saves = 0;
    QThreadPool m_writer; // one thread: writes keep their order
};
