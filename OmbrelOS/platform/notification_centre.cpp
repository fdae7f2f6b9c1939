/*
 * Matches identifiers by prefix and builds removal by prefix on pending() and remove(), which each
 * centre supplies.
 */
#include "platform/notification_centre.h"
#include "core/json_impl.h"

JSON_RECORD_IMPL(NotificationRequest)

bool NotificationCentre::hasPrefix(const QString &identifier, const QStringList &prefixes)
{
    for (const QString &p : prefixes)
        if (identifier.startsWith(p, Qt::CaseSensitive))
            return true;
    return false;
}

void NotificationCentre::removeWithPrefixes(const QStringList &prefixes)
{
    // Identifiers are gathered first, so remove() is called once, with an empty list when nothing
    // matches.
    QStringList ids;
    for (const NotificationRequest &r : pending())
        if (hasPrefix(r.identifier, prefixes))
            ids << r.identifier;
    remove(ids);
}
