#pragma once
// A notification centre held in memory, for tests: its permission, the
// answer to the next question and the requests it refuses are set by hand.
#include "platform/notification_centre.h"

#include <QSet>

class MemoryNotificationCentre final : public NotificationCentre {
    Q_OBJECT
public:
    using NotificationCentre::NotificationCentre;

    QList<NotificationRequest> pending() const override { return m_pending; }
    bool add(const NotificationRequest &request) override;
    void remove(const QStringList &identifiers) override;
    NotificationPermission permission() const override { return m_permission; }
    void requestPermission(std::function<void(NotificationAnswer)> done) override;

    void setPermission(NotificationPermission p) { m_permission = p; }
    // What the next question answers; a grant authorizes, a refusal denies.
    void setAnswer(NotificationAnswer answer) { m_answer = answer; }
    // Adding a request with one of these identifiers fails.
    void refuse(const QSet<QString> &identifiers) { m_refused = identifiers; }
    // Every identifier added, in order, failed adds included.
    const QStringList &added() const { return m_added; }
    // How many times remove() was called, and how many questions were asked.
    int removals() const { return m_removals; }
    int questions() const { return m_questions; }

private:
    QList<NotificationRequest> m_pending;
    NotificationPermission m_permission = NotificationPermission::notDetermined;
    NotificationAnswer m_answer = NotificationAnswer::granted;
    QSet<QString> m_refused;
    QStringList m_added;
    int m_removals = 0;
    int m_questions = 0;
};
