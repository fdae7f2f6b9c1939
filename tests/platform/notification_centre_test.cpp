// The desktop notification centre: its file, its permission question and,
// on the private session bus the test runner provides, the Notify call a
// stand-in notification service receives at the request's minute.
#include "platform/desktop_notification_centre.h"
#include "platform/memory_preferences.h"
#include "core/product.h"

#include "faulty_folder.h"
#include "testing.h"
#include "until.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QVariantMap>

// Answers org.freedesktop.Notifications on its own connection to the bus,
// so the centre's call really travels through the bus.
class NotificationStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Half of Notify's eight arguments are kept; the replaced id, icon, actions and hints are not
    // recorded.
    struct Call {
        QString app, summary, body;
        int timeout = 0;
    };
    // In order of arrival. The slot runs from the event loop, so a test has to let the loop turn
    // through drive:: before it looks here.
    QList<Call> calls;

public Q_SLOTS:
    // QtDBus finds this slot by its name and parameter types, so the parameters must keep the
    // order and types of the Notify call, even those the body does not use. A changed type would
    // leave the incoming call without a matching method.
    uint Notify(const QString &app, uint replaces, const QString &icon, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        calls << Call{app, summary, body, timeout};
        // Counted after the append, so the first notification gets id 1 and no reply carries 0.
        return uint(calls.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
};

namespace {

// A named zone, so that the instants do not depend on the zone of the machine running the tests.
const QTimeZone lisbon("Europe/Lisbon");
// Every instant falls on the same summer day, so tests compare by time of day alone. Lisbon is
// then an hour ahead of UTC: at(9, 0) is 08:00 UTC.
Instant at(int h, int m, int s = 0) { return Instant::fromDateTime(QDateTime(QDate(2026, 6, 10), QTime(h, m, s), lisbon)); }

// Two requests from here differ in identifier and time alone. The accented text and the user info
// are there to show that content survives both the file and the bus.
NotificationRequest request(const QString &id, Instant fireAt)
{
    return NotificationRequest{id, QStringLiteral("Título"), QStringLiteral("Corpo «ç»"), fireAt,
                               {{QStringLiteral("space"), QStringLiteral("A")}}};
}


class NotificationCentreTest : public ::testing::Test {
protected:
    // Without a prompt the centre has no way to ask for permission. The clock is handed over by
    // address, so a centre must not outlive the fixture; the tests keep theirs as locals, which go
    // first.
    DesktopNotificationCentre::Options options(DesktopNotificationCentre::Prompt prompt = {})
    {
        return {folder(), &clock, std::move(prompt), 20};
    }
    // Nothing creates this folder beforehand: the centre has to make it on its first write, which
    // is why its permissions are checked too.
    QString folder() const { return dir.path() + QStringLiteral("/Teravin-Beta"); }

    QTemporaryDir dir;
    // Stands still until a test calls set(), so a request falls due exactly when the test decides.
    FixedClock clock{at(8, 0)};
    // Shared by the centres of one test, which is how an answer given to one is known to the next.
    MemoryPreferences preferences;
};

TEST_F(NotificationCentreTest, PendingRequestsLiveInAnOwnerOnlyFile)
{
    {
        DesktopNotificationCentre centre(preferences, options());
        EXPECT_TRUE(centre.pending().isEmpty());
        ASSERT_TRUE(centre.add(request(QStringLiteral("task:1"), at(9, 0))));
        ASSERT_TRUE(centre.add(request(QStringLiteral("finance:2"), at(9, 0))));
        ASSERT_TRUE(centre.add(request(QStringLiteral("other:3"), at(9, 0))));
        NotificationRequest changed = request(QStringLiteral("task:1"), at(10, 0));
        ASSERT_TRUE(centre.add(changed)); // same identifier: replaced in place
        // An identifier that is not pending is passed over, and the known one beside it is still
        // removed.
        centre.remove({QStringLiteral("finance:2"), QStringLiteral("none")});
        // task:1 was added again last but still comes first: a replacement keeps the place of the
        // request it replaces.
        EXPECT_EQ(pluck(centre.pending(), &NotificationRequest::identifier),
                  (QStringList{QStringLiteral("task:1"), QStringLiteral("other:3")}));
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                                QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        EXPECT_EQ(QFileInfo(centre.path()).permissions() & others, QFileDevice::Permissions());
        EXPECT_EQ(QFileInfo(folder()).permissions() & others, QFileDevice::Permissions());
        // The two checks above would also pass on a path that reports no permission bits at all;
        // this one would not.
        EXPECT_TRUE(QFileInfo(centre.path()).permissions() & QFileDevice::ReadOwner);
    }
    // A new run of the program finds them again, content and all.
    DesktopNotificationCentre again(preferences, options());
    // Fatal on a mismatch, because first() below needs a list that is not empty.
    ASSERT_EQ(again.pending().size(), 2);
    const NotificationRequest first = again.pending().first();
    EXPECT_EQ(first.fireAt, at(10, 0));
    EXPECT_EQ(first.body, QStringLiteral("Corpo «ç»"));
    EXPECT_EQ(first.userInfo.value(QStringLiteral("space")), QStringLiteral("A"));

    // Takes task:1 and leaves other:3. No finance: request is left by now, and a prefix without a
    // match does no harm.
    again.removeWithPrefixes({QStringLiteral("task:"), QStringLiteral("finance:")});
    EXPECT_EQ(pluck(again.pending(), &NotificationRequest::identifier), QStringList{QStringLiteral("other:3")});

    // A damaged file is no reason to stop: the next run rebuilds it.
    QFile file(again.path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // JSON that breaks off inside its array, as an interrupted write might leave it.
    file.write("{\"pending\": [");
    file.close();
    DesktopNotificationCentre damaged(preferences, options());
    EXPECT_TRUE(damaged.pending().isEmpty());
    EXPECT_TRUE(damaged.add(request(QStringLiteral("task:4"), at(9, 0))));
}

TEST_F(NotificationCentreTest, AnAddThatCannotBeKeptIsNotPending)
{
    // A regular file where a parent folder is needed makes creating the folder fail for any user,
    // root included, which withdrawn permissions would not.
    QFile blocker(dir.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    DesktopNotificationCentre centre(preferences, {blocker.fileName() + QStringLiteral("/Teravin-Beta"), &clock, {}, 20});
    EXPECT_FALSE(centre.add(request(QStringLiteral("task:1"), at(9, 0))));
    EXPECT_TRUE(centre.pending().isEmpty());

    // On a full disk: the file keeps what it held, whole.
    DesktopNotificationCentre kept(preferences, options());
    ASSERT_TRUE(kept.add(request(QStringLiteral("task:1"), at(9, 0))));
    QFile file(kept.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    {
        FaultyFolder full(folder(), FAULTY_FOLDER_FULL);
        // A failed add has to be undone in memory as well, or pending() would name task:2 while
        // the file knows only task:1.
        EXPECT_FALSE(kept.add(request(QStringLiteral("task:2"), at(9, 0))));
    }
    EXPECT_EQ(pluck(kept.pending(), &NotificationRequest::identifier), QStringList{QStringLiteral("task:1")});
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(NotificationCentreTest, AReplacementIsOneWriteMadeAwayFromTheCallerAndKeepsItsPlaceAmongTheWrites)
{
    DesktopNotificationCentre centre(preferences, options());
    ASSERT_TRUE(centre.add(request(QStringLiteral("other:1"), at(9, 0))));
    ASSERT_TRUE(centre.add(request(QStringLiteral("task:old"), at(9, 0))));
    // The two adds above have already counted as saves, so the checks below look at the
    // difference.
    const int before = centre.saves();
    QList<NotificationRequest> fresh;
    for (int i = 0; i < 50; ++i)
        fresh << request(QStringLiteral("task:%1").arg(i), at(10, i));
    // Empty means the callback has not run, which is different from a callback that reported
    // false. The lambda holds it by reference, so the test waits for the answer before moving on.
    std::optional<bool> kept;
    centre.replace({QStringLiteral("task:"), QStringLiteral("finance:")}, fresh, [&](bool k) { kept = k; });
    // Pending at once; the file follows.
    EXPECT_EQ(centre.pending().size(), 51);
    // The 50 new requests and other:1 make 51: task:old matched a prefix and is gone, while a
    // request outside the prefixes stays in front.
    EXPECT_EQ(centre.pending().first().identifier, QStringLiteral("other:1"));
    drive::until([&] { return kept.has_value(); }, 3000, "the file to be written");
    EXPECT_TRUE(*kept);
    EXPECT_EQ(centre.saves() - before, 1);
    // A second centre reads what is on disk, so this compares the file with memory, whole requests
    // and order included.
    EXPECT_EQ(DesktopNotificationCentre(preferences, options()).pending(), centre.pending());

    // A write made right behind a replacement lands after it.
    centre.replace({QStringLiteral("task:")}, {}, {});
    // Added without waiting for the replacement. Were the older state written last, task:later
    // would be missing from the file.
    ASSERT_TRUE(centre.add(request(QStringLiteral("task:later"), at(11, 0))));
    EXPECT_EQ(pluck(DesktopNotificationCentre(preferences, options()).pending(), &NotificationRequest::identifier),
              (QStringList{QStringLiteral("other:1"), QStringLiteral("task:later")}));

    // The same set again writes nothing.
    const int saves = centre.saves();
    // Still true from the first replacement; without the reset the wait below would end at once.
    kept.reset();
    centre.replace({QStringLiteral("task:")}, {request(QStringLiteral("task:later"), at(11, 0))}, [&](bool k) { kept = k; });
    drive::until([&] { return kept.has_value(); }, 3000, "the file to be written");
    EXPECT_EQ(centre.saves(), saves);
}

TEST_F(NotificationCentreTest, AReplacementThatCannotBeWrittenKeepsNoneOfItsRequests)
{
    QFile blocker(dir.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    DesktopNotificationCentre centre(preferences, {blocker.fileName() + QStringLiteral("/Teravin-Beta"), &clock, {}, 20});
    std::optional<bool> kept;
    centre.replace({QStringLiteral("task:")}, {request(QStringLiteral("task:1"), at(9, 0))}, [&](bool k) { kept = k; });
    drive::until([&] { return kept.has_value(); }, 3000, "the file to be written");
    // replace() returns before the outcome is known, so failure arrives through the callback, and
    // by then the request must have left the pending list.
    EXPECT_FALSE(*kept);
    EXPECT_TRUE(centre.pending().isEmpty());
}

TEST_F(NotificationCentreTest, PermissionIsAskedOnceAndRemembered)
{
    int asked = 0;
    // Read by the prompt at each question, so changing it later changes the next answer.
    bool grant = false;
    DesktopNotificationCentre centre(preferences, options([&](std::function<void(bool)> answer) {
        ++asked;
        // Answers from inside the prompt, the hardest case for the rule that the caller's callback
        // must not run within requestPermission().
        answer(grant);
    }));
    // Asks once and waits for the answer. The callback writes to a local of this lambda, so the
    // wait also keeps that local alive until it has been called.
    auto ask = [&] {
        std::optional<NotificationAnswer> got;
        centre.requestPermission([&](NotificationAnswer a) { got = a; });
        EXPECT_FALSE(got); // never from inside the call
        drive::until([&] { return bool(got); }, 3000, "the answer");
        return got.value_or(NotificationAnswer::failed);
    };
    EXPECT_EQ(centre.permission(), NotificationPermission::notDetermined);
    EXPECT_EQ(ask(), NotificationAnswer::refused);
    EXPECT_EQ(centre.permission(), NotificationPermission::denied);
    // A refusal may be reconsidered: there is no other place to change it.
    grant = true;
    EXPECT_EQ(ask(), NotificationAnswer::granted);
    EXPECT_EQ(centre.permission(), NotificationPermission::authorized);
    EXPECT_EQ(asked, 2);
    // Granted is remembered, across centres too: not asked again.
    DesktopNotificationCentre later(preferences, options([&](std::function<void(bool)> answer) {
        // This prompt would refuse, so a granted answer below can come only from the stored
        // consent.
        ++asked;
        answer(false);
    }));
    EXPECT_EQ(later.permission(), NotificationPermission::authorized);
    std::optional<NotificationAnswer> got;
    later.requestPermission([&](NotificationAnswer a) { got = a; });
    drive::until([&] { return bool(got); }, 3000, "the answer");
    EXPECT_EQ(got, NotificationAnswer::granted);
    EXPECT_EQ(asked, 2);

    // Without a way to ask, the question fails and nothing is remembered.
    preferences.set(Setting::notifications, Consent::unasked);
    DesktopNotificationCentre mute(preferences, options());
    got.reset();
    mute.requestPermission([&](NotificationAnswer a) { got = a; });
    drive::until([&] { return bool(got); }, 3000, "the answer");
    EXPECT_EQ(got, NotificationAnswer::failed);
    EXPECT_EQ(mute.permission(), NotificationPermission::notDetermined);
}

TEST_F(NotificationCentreTest, TheDesktopIsToldInTheRequestsMinute)
{
    // A connection of its own name, apart from the shared session connection.
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("notify-standin"));
    if (!bus.isConnected())
        GTEST_SKIP() << "no session bus (run under scripts/run-tests)";
    // Declared before the cleanup, so it is destroyed after it and is no longer registered by
    // then.
    NotificationStandIn standIn;
    // The object comes before the name: whoever sees the name on the bus finds an object that
    // answers.
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &standIn, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
    // A destructor, because a failed ASSERT returns from the test early and the name must still be
    // given up.
    struct Cleanup {
        QDBusConnection &bus;
        ~Cleanup()
        {
            bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
            bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
            QDBusConnection::disconnectFromBus(QStringLiteral("notify-standin"));
        }
    } cleanup{bus};

    // Consent is stored directly, since the centre here has no prompt to obtain it.
    preferences.set(Setting::notifications, Consent::granted);
    clock.set(at(8, 59, 0));
    DesktopNotificationCentre centre(preferences, options());
    QStringList delivered;
    QObject::connect(&centre, &DesktopNotificationCentre::delivered, [&](const QString &id) { delivered << id; });
    ASSERT_TRUE(centre.add(request(QStringLiteral("task:nine"), at(9, 0, 0))));
    ASSERT_TRUE(centre.add(request(QStringLiteral("task:ten"), at(10, 0, 0))));

    // The timer looks at the clock every 20 ms here; before the minute, nothing.
    drive::runFor(150);
    EXPECT_TRUE(standIn.calls.isEmpty());
    // One second before the request is due, to pin the boundary: not even 8:59:59 may show it.
    clock.set(at(8, 59, 59));
    drive::runFor(100);
    EXPECT_TRUE(standIn.calls.isEmpty());

    clock.set(at(9, 0, 0));
    drive::until([&] { return !standIn.calls.isEmpty(); }, 3000, "the notification to be shown");
    ASSERT_EQ(standIn.calls.size(), 1);
    EXPECT_EQ(standIn.calls[0].app, Product::name());
    EXPECT_EQ(standIn.calls[0].summary, QStringLiteral("Título"));
    EXPECT_EQ(standIn.calls[0].body, QStringLiteral("Corpo «ç»"));
    EXPECT_EQ(delivered, QStringList{QStringLiteral("task:nine")});
    // Shown once: gone from the pending list and from the file.
    EXPECT_EQ(pluck(centre.pending(), &NotificationRequest::identifier), QStringList{QStringLiteral("task:ten")});
    EXPECT_EQ(DesktopNotificationCentre(preferences, options()).pending().size(), 1);

    // Once the leave is withdrawn, a due request is dropped unseen.
    preferences.set(Setting::notifications, Consent::refused);
    // Half a minute past task:ten's time, so it is certainly due and only the refused consent
    // keeps it from being shown.
    clock.set(at(10, 0, 30));
    drive::until([&] { return centre.pending().isEmpty(); }, 3000, "the due request to be dropped");
    // Leaves time for a late call to arrive before the count is taken.
    drive::runFor(100);
    EXPECT_EQ(standIn.calls.size(), 1);
}

} // namespace

#include "notification_centre_test.moc"
