#pragma once
// The program's own notification centre: requests wait here until their
// minute comes and are then shown on the desktop. The reminders speak to
// it through this interface only; the desktop centre in use and the
// in-memory fake of the tests both answer to it.
#include "core/instant.h"
#include "core/json_fwd.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

// One notification waiting for its time.
struct NotificationRequest {
    QString identifier; // unique: a new request with the same one replaces the old
    QString title;
    QString body;
    Instant fireAt;     // shown once, in the minute of this moment
    QMap<QString, QString> userInfo;

    bool operator==(const NotificationRequest &) const = default;

    template <class F>
    static void fields(F &&f)
    {
        f("identifier", &NotificationRequest::identifier);
        f("title", &NotificationRequest::title);
        f("body", &NotificationRequest::body);
        f("fireAt", &NotificationRequest::fireAt);
        f("userInfo", &NotificationRequest::userInfo);
    }
};

JSON_RECORD(NotificationRequest)

// Whether the user lets the program show notifications.
enum class NotificationPermission { notDetermined, denied, authorized };
// What the user answered when asked.
enum class NotificationAnswer { granted, refused, failed };

class NotificationCentre : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Every request not yet shown, in the order they were added.
    virtual QList<NotificationRequest> pending() const = 0;
    // Adds (or replaces) a request. False when the centre could not keep
    // it; the request is then not pending.
    virtual bool add(const NotificationRequest &request) = 0;
    // Withdraws the pending requests with these identifiers; others and
    // notifications already shown are untouched.
    virtual void remove(const QStringList &identifiers) = 0;
    // Withdraws every pending request whose identifier starts with one of
    // `prefixes` (exact, case-sensitive).
    void removeWithPrefixes(const QStringList &prefixes);
    // Puts `requests` in the place of every pending request whose identifier
    // starts with one of `prefixes`, in one write. The change is pending at
    // once; `done` (on the main thread, inside this call or later) learns
    // whether the requests could be kept. When they could not, they are
    // withdrawn again, and so are those they replaced.
    virtual void replace(const QStringList &prefixes, const QList<NotificationRequest> &requests,
                         std::function<void(bool kept)> done) = 0;

    virtual NotificationPermission permission() const = 0;
    // Asks the user whether notifications may be shown. `done` runs later on
    // the main thread, never from inside this call; the answer is remembered.
    virtual void requestPermission(std::function<void(NotificationAnswer)> done) = 0;

    // Whether an identifier starts with one of `prefixes`.
    static bool hasPrefix(const QString &identifier, const QStringList &prefixes);
};
