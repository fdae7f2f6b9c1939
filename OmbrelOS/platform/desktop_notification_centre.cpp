#include "platform/desktop_notification_centre.h"

#include "core/json.h"
#include "core/json_impl.h"
#include "core/product.h"
#include "platform/preferences.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QCoreApplication>
#include <QDBusPendingCall>
#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <QVariantMap>
#include <algorithm>
#include <cmath>

namespace {
struct PendingFile {
    QList<NotificationRequest> pending;

    template <class F>
    static void fields(F &&f)
    {
        f("pending", &PendingFile::pending);
    }
};

} // namespace
JSON_RECORD(PendingFile)
JSON_RECORD_IMPL(PendingFile)
namespace {

// The start of the minute in which `at` falls: a request is due from then.
double minuteStart(Instant at) { return std::floor(at.seconds / 60.0) * 60.0; }
} // namespace

DesktopNotificationCentre::DesktopNotificationCentre(Preferences &preferences, Options options, QObject *parent)
    : NotificationCentre(parent), m_preferences(preferences), m_options(std::move(options)),
      m_folder(m_options.folder.isEmpty() ? Product::baseDir() : m_options.folder),
      m_path(m_folder + QStringLiteral("/notifications.json")),
      m_clock(m_options.clock ? m_options.clock : &Clock::system())
{
    m_writer.setMaxThreadCount(1);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &DesktopNotificationCentre::deliverDue);
    load();
    arm();
}

// What is still being written reaches the disk before the centre goes.
DesktopNotificationCentre::~DesktopNotificationCentre() { m_writer.waitForDone(); }

void DesktopNotificationCentre::load()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    try {
        m_pending = json::decode<PendingFile>(file.readAll()).pending;
    } catch (const std::exception &) {
        // Reminders are rebuilt from the world by every run: a damaged file
        // only loses what the next run puts back.
        m_pending.clear();
    }
}

bool DesktopNotificationCentre::write(const QByteArray &bytes)
{
    if (!Product::makeOwnerFolder(m_folder))
        return false;
    // Unbuffered: a write left in Qt's buffer fails only as the file is
    // committed, where Qt misses it and puts an empty file in its place.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    file.setPermissions(Product::ownerFile);
    const bool written = file.write(bytes) == bytes.size() && file.commit();
    if (written)
        ++m_saves;
    return written;
}

bool DesktopNotificationCentre::save(const QList<NotificationRequest> &requests)
{
    m_writer.waitForDone();
    return write(json::encode(PendingFile{requests}));
}

bool DesktopNotificationCentre::add(const NotificationRequest &request)
{
    QList<NotificationRequest> next = m_pending;
    bool replaced = false;
    for (NotificationRequest &r : next)
        if (r.identifier == request.identifier) {
            r = request;
            replaced = true;
        }
    if (!replaced)
        next << request;
    if (!save(next))
        return false;
    m_pending = std::move(next);
    arm();
    return true;
}

void DesktopNotificationCentre::remove(const QStringList &identifiers)
{
    QList<NotificationRequest> next = m_pending;
    next.removeIf([&](const NotificationRequest &r) { return identifiers.contains(r.identifier); });
    if (next.size() == m_pending.size())
        return;
    // Withdrawn for this run even when the file cannot be written.
    save(next);
    m_pending = std::move(next);
    arm();
}

void DesktopNotificationCentre::replace(const QStringList &prefixes, const QList<NotificationRequest> &requests,
                                        std::function<void(bool kept)> done)
{
    QList<NotificationRequest> next = m_pending;
    next.removeIf([&](const NotificationRequest &r) { return hasPrefix(r.identifier, prefixes); });
    next += requests;
    if (next == m_pending) {
        // Nothing changes: the file already says so.
        if (done)
            QMetaObject::invokeMethod(this, [done] { done(true); }, Qt::QueuedConnection);
        return;
    }
    m_pending = next;
    arm();
    // Encoded here, from the list as it now stands; only the disk is left
    // to the writer.
    const QByteArray bytes = json::encode(PendingFile{next});
    QPointer<DesktopNotificationCentre> self(this);
    m_writer.start([this, self, bytes, requests, done] {
        const bool written = write(bytes);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, written, requests, done] {
                if (!self)
                    return;
                if (!written) {
                    // Not kept: none of them stays pending.
                    QStringList ids;
                    for (const NotificationRequest &r : requests)
                        ids << r.identifier;
                    self->m_pending.removeIf([&](const NotificationRequest &r) { return ids.contains(r.identifier); });
                    self->arm();
                }
                if (done)
                    done(written);
            },
            Qt::QueuedConnection);
    });
}

NotificationPermission DesktopNotificationCentre::permission() const
{
    switch (m_preferences.get(Setting::notifications)) {
    case Consent::granted:
        return NotificationPermission::authorized;
    case Consent::refused:
        return NotificationPermission::denied;
    case Consent::unasked:
        break;
    }
    return NotificationPermission::notDetermined;
}

void DesktopNotificationCentre::requestPermission(std::function<void(NotificationAnswer)> done)
{
    QPointer<DesktopNotificationCentre> self(this);
    auto finish = [self, done](NotificationAnswer answer) {
        if (!self)
            return;
        if (answer != NotificationAnswer::failed)
            self->m_preferences.set(Setting::notifications,
                                    answer == NotificationAnswer::granted ? Consent::granted : Consent::refused);
        if (done)
            done(answer);
    };
    // Never answered from inside this call, so the caller's state is set first.
    QTimer::singleShot(0, this, [this, finish] {
        // Granted once is granted: the user is not asked again. A refusal is
        // asked again, as the desktop offers no other place to change it.
        if (permission() == NotificationPermission::authorized) {
            finish(NotificationAnswer::granted);
            return;
        }
        if (!m_options.prompt) {
            finish(NotificationAnswer::failed);
            return;
        }
        m_options.prompt([finish](bool granted) { finish(granted ? NotificationAnswer::granted : NotificationAnswer::refused); });
    });
}

void DesktopNotificationCentre::deliverDue()
{
    const double now = m_clock->now().seconds;
    QList<NotificationRequest> due, rest;
    for (const NotificationRequest &r : m_pending)
        (minuteStart(r.fireAt) <= now ? due : rest) << r;
    if (!due.isEmpty()) {
        save(rest);
        m_pending = std::move(rest);
        // Shown only with the user's leave; a withdrawn leave drops them.
        if (permission() == NotificationPermission::authorized) {
            QDBusConnection bus = QDBusConnection::sessionBus();
            for (const NotificationRequest &r : due) {
                QDBusMessage call = QDBusMessage::createMethodCall(
                    QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
                    QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
                call << Product::name() << uint(0) << QString() << r.title << r.body << QStringList() << QVariantMap()
                     << int(-1);
                // The answer (the desktop's id for it) is of no use here.
                bus.asyncCall(call);
                Q_EMIT delivered(r.identifier);
            }
        }
    }
    arm();
}

void DesktopNotificationCentre::arm()
{
    if (m_pending.isEmpty()) {
        m_timer.stop();
        return;
    }
    double earliest = minuteStart(m_pending.first().fireAt);
    for (const NotificationRequest &r : m_pending)
        earliest = std::min(earliest, minuteStart(r.fireAt));
    // Looked at again at least every `longestWait`, so a clock that jumps
    // (a suspended laptop, a changed time) is caught up with.
    const double wait = std::clamp((earliest - m_clock->now().seconds) * 1000.0, 0.0, double(m_options.longestWait));
    m_timer.start(int(wait));
}
