#pragma once
// A notification centre held in memory, for tests: its permission, the
// answer to the next question and whether its writes fail are set by hand.
#include "platform/notification_centre.h"


class MemoryNotificationCentre final : public NotificationCentre {
    Q_OBJECT
public:
    using NotificationCentre::NotificationCentre;

    QList<NotificationRequest> pending() const override { return m_pending; }
    bool add(const NotificationRequest &request) override;
    void remove(const QStringList &identifiers) override;
    void replace(const QStringList &prefixes, const QList<NotificationRequest> &requests,
                 std::function<void(bool kept)> done) override;
    NotificationPermission permission() const override { return m_permission; }
    void requestPermission(std::function<void(NotificationAnswer)> done) override;

    void setPermission(NotificationPermission p) { m_permission = p; }
    // What the next question answers; a grant authorizes, a refusal denies.
    void setAnswer(NotificationAnswer answer) { m_answer = answer; }
    // The next adds and replacements cannot be kept, as when the file
    // cannot be written.
    void failWrites(bool on) { m_failing = on; }
    // How many times the requests were written (one per add, removal or
    // replacement), and how many questions were asked.
    int writes() const { return m_writes; }
    int questions() const { return m_questions; }

private:
    QList<NotificationRequest> m_pending;
    NotificationPermission m_permission = NotificationPermission::notDetermined;
    NotificationAnswer m_answer = NotificationAnswer::granted;
    bool m_failing = false;
    int m_writes = 0;
    int m_questions = 0;
};
