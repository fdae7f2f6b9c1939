#pragma once
// Tests of what widgets tell assistive tools. Qt's widgets send their
// accessibility events only while a bridge to assistive tools is active,
// and the offscreen platform has none: such a test runs itself again in a
// child on an Xvfb display of its own, on a private D-Bus session bus with
// at-spi2-core's bus launcher, where Qt's bridge comes up; the events are
// then counted there before the bridge sees them. The display, the bus and
// the child all end with the test.
#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "process.h"

namespace assistive {

inline const char *childMark() { return "OMBREL_ASSISTIVE_CHILD"; }

// What a caller adds to the run with the bridge: variables for the bus and
// the child (the bus hands its own to the services it starts, the
// accessibility bus among them), and the longest the child may take.
struct Run {
    QList<std::pair<QString, QString>> environment;
    int childMs = 240000;
};

// True in the child, once the bridge is up; in the test's own process,
// runs the current test in such a child and reports its result as a
// failure when it fails, then returns false: the caller returns.
inline bool bridged(const Run &run = {})
{
    if (qEnvironmentVariableIsSet(childMark())) {
        const bool started =
            QDBusConnection::sessionBus().interface()->startService(QStringLiteral("org.a11y.Bus")).isValid();
        EXPECT_TRUE(started) << "the accessibility bus launcher did not start";
        QElapsedTimer wait;
        wait.start();
        while (started && !QAccessible::isActive() && wait.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_TRUE(QAccessible::isActive()) << "the accessibility bridge did not come up";
        return QAccessible::isActive();
    }
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (xvfb.isEmpty() || daemon.isEmpty()) {
        ADD_FAILURE() << "Xvfb or dbus-daemon is missing (scripts/install-deps installs them)";
        return false;
    }
    TiedProcess display;
    display.setProgram(xvfb);
    display.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                          QStringLiteral("1400x1000x24")});
    display.setStandardErrorFile(QProcess::nullDevice());
    display.start();
    QElapsedTimer wait;
    wait.start();
    while (!display.canReadLine() && wait.elapsed() < 20000 && display.state() != QProcess::NotRunning)
        display.waitForReadyRead(100);
    const QByteArray number = display.readLine().trimmed();
    if (number.isEmpty()) {
        ADD_FAILURE() << "Xvfb did not start";
        return false;
    }
    // The session bus, started here rather than by dbus-run-session, which
    // would leave it running if the test were killed.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A runtime folder of its own: the accessibility bus's launcher puts its
    // socket there under one fixed name, so runs sharing the folder would
    // take each other's bus, and a test asking its registry would ask
    // another run's.
    const QTemporaryDir runtime;
    if (!runtime.isValid()) {
        ADD_FAILURE() << "no temporary folder for the run's runtime folder";
        return false;
    }
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    for (const auto &[name, value] : run.environment)
        env.insert(name, value);
    TiedProcess bus;
    bus.setProcessEnvironment(env);
    bus.setStandardErrorFile(QProcess::nullDevice());
    bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    wait.restart();
    while (!bus.canReadLine() && wait.elapsed() < 20000 && bus.state() != QProcess::NotRunning)
        bus.waitForReadyRead(100);
    const QString address = QString::fromUtf8(bus.readLine().trimmed());
    if (address.isEmpty()) {
        ADD_FAILURE() << "dbus-daemon did not start";
        return false;
    }
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromLatin1(number));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.insert(QString::fromLatin1(childMark()), QStringLiteral("1"));
    TiedProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromLatin1(test->test_suite_name()),
                                                            QString::fromLatin1(test->name()))});
    const bool finished = child.waitForFinished(run.childMs);
    const QByteArray said = child.readAll();
    child.endGroup();
    bus.endGroup();
    display.terminate();
    display.waitForFinished(3000);
    EXPECT_TRUE(finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
        << "the run with the accessibility bridge failed:\n"
        << said.toStdString();
    return false;
}

// Every accessibility event the widgets send while it lives, by kind.
class Events {
public:
    Events()
    {
        current() = this;
        m_before = QAccessible::installUpdateHandler([](QAccessibleEvent *event) {
            if (Events *counting = current())
                ++counting->m_byKind[event->type()];
        });
    }
    ~Events()
    {
        QAccessible::installUpdateHandler(m_before);
        current() = nullptr;
    }
    Events(const Events &) = delete;
    Events &operator=(const Events &) = delete;

    int total() const
    {
        int n = 0;
        for (const auto &[kind, count] : m_byKind)
            n += count;
        return n;
    }
    int count(QAccessible::Event kind) const
    {
        const auto at = m_byKind.find(kind);
        return at == m_byKind.end() ? 0 : at->second;
    }
    // "kind × count" for a failure's message.
    std::string said() const
    {
        std::string out;
        for (const auto &[kind, count] : m_byKind)
            out += "0x" + QString::number(int(kind), 16).toStdString() + "×" + std::to_string(count) + " ";
        return out;
    }

private:
    static Events *&current()
    {
        static Events *events = nullptr;
        return events;
    }
    QAccessible::UpdateHandler m_before = nullptr;
    std::map<QAccessible::Event, int> m_byKind;
};

// The focus and description events the widgets send while it lives, in
// order, as a screen reader gets them: what a test of the order of what is
// said reads.
class Trail {
public:
    struct Told {
        QAccessible::Event kind;
        const QObject *object;
    };
    Trail()
    {
        current() = this;
        m_before = QAccessible::installUpdateHandler([](QAccessibleEvent *event) {
            const auto kind = event->type();
            if (Trail *t = current(); t && (kind == QAccessible::Focus || kind == QAccessible::DescriptionChanged))
                t->m_told.push_back({kind, event->object()});
        });
    }
    ~Trail()
    {
        QAccessible::installUpdateHandler(m_before);
        current() = nullptr;
    }
    Trail(const Trail &) = delete;
    Trail &operator=(const Trail &) = delete;

    // Whether `kind` was told of `object`, after the first focus told of
    // `after` when `after` is given.
    bool told(QAccessible::Event kind, const QObject *object, const QObject *after = nullptr) const
    {
        bool past = !after;
        for (const Told &t : m_told) {
            if (!past && t.kind == QAccessible::Focus && t.object == after)
                past = true;
            else if (past && t.kind == kind && t.object == object)
                return true;
        }
        return false;
    }
    // How many times `kind` was told of `object`.
    int count(QAccessible::Event kind, const QObject *object) const
    {
        return int(std::count_if(m_told.begin(), m_told.end(),
                                 [&](const Told &t) { return t.kind == kind && t.object == object; }));
    }
    // Whether `kind` was told of `object` before the first focus told of `next`.
    bool toldBefore(QAccessible::Event kind, const QObject *object, const QObject *next) const
    {
        for (const Told &t : m_told) {
            if (t.kind == QAccessible::Focus && t.object == next)
                return false;
            if (t.kind == kind && t.object == object)
                return true;
        }
        return false;
    }

private:
    static Trail *&current()
    {
        static Trail *trail = nullptr;
        return trail;
    }
    QAccessible::UpdateHandler m_before = nullptr;
    std::vector<Told> m_told;
};

} // namespace assistive
