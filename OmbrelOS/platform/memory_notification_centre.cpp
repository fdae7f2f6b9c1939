/*
 * Keeps pending requests in one list and counts write attempts, failed ones included. Changes take
 * effect inside the call, while a permission answer comes back through the event loop, so a caller
 * sees it after its own call has returned.
 */
#include "platform/memory_notification_centre.h"

#include <QPointer>
#include <QTimer>

bool MemoryNotificationCentre::add(const NotificationRequest &request)
{
    ++m_writes;
    if (m_failing)
        return false;
    for (NotificationRequest &r : m_pending)
        if (r.identifier == request.identifier) {
            // Overwritten where it stands, so a replaced request keeps its place in the order of
            // pending().
            r = request;
            return true;
        }
    m_pending << request;
    return true;
}

void MemoryNotificationCentre::remove(const QStringList &identifiers)
{
    ++m_writes;
    m_pending.removeIf([&](const NotificationRequest &r) { return identifiers.contains(r.identifier); });
}

void MemoryNotificationCentre::replace(const QStringList &prefixes, const QList<NotificationRequest> &requests,
                                       std::function<void(bool kept)> done)
{
    ++m_writes;
    // The old requests go even when writes fail: the new ones are then not kept and neither are
    // those they replaced.
    m_pending.removeIf([&](const NotificationRequest &r) { return hasPrefix(r.identifier, prefixes); });
    if (!m_failing)
        m_pending += requests;
    if (done)
        done(!m_failing);
}

void MemoryNotificationCentre::requestPermission(std::function<void(NotificationAnswer)> done)
{
    ++m_questions;
    QPointer<MemoryNotificationCentre> self(this);
    QTimer::singleShot(0, this, [self, done] {
        if (!self)
            return;
        // An answer of `failed` matches neither branch and leaves the permission as it was.
        if (self->m_answer == NotificationAnswer::granted)
            self->m_permission = NotificationPermission::authorized;
        else if (self->m_answer == NotificationAnswer::refused)
            self->m_permission = NotificationPermission::denied;
        if (done)
            done(self->m_answer);
    });
}
