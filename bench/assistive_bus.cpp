// Large data with assistive technology on. A user of a screen reader has
// the accessibility bus running, and every widget the program makes,
// shows, renames or drops then goes through Qt's AT-SPI bridge. Measured,
// each as the time the window stays blocked (the step itself, what the
// event loop runs after it, the deletions it leaves, and one paint):
//  - opening "Tarefas" with 2 000 tasks, and leaving it again;
//  - switching the task board to the grid ("Grelha") and back;
//  - switching an agenda of 5 000 events from "Dia" to "Mês" and back.
// Each step runs twice in the same program: once on a display with no
// accessibility bus, once with one (a private D-Bus session, at-spi2-core's
// bus launcher started by it, Qt's bridge forced on as a screen reader
// would turn it on, and a stand-in reader registered for every object,
// focus and window event, so the bridge sends them all). Goal: with the bus, no step blocks the window more
// than 250 ms longer than without it.
//
// The program starts what it needs itself: an Xvfb display for each run (a
// bridge needs a real platform; the offscreen one has none) and
// dbus-run-session for the run with the bus, so it needs no desktop
// session. It runs itself as the two children and prints their figures.
#include "bench_support.h"

#include "agents/services/runner.h"
#include "calendar/services/bridge.h"
#include "calendar/views/calendar_screens.h"
#include "dashboard/views/dashboard_sections.h"
#include "dashboard/views/dashboard_view.h"
#include "platform/memory_calendar_store.h"
#include "ui/screens.h"
#include "ui/services.h"
#include "world/store.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {
constexpr int kTasks = 2000;
constexpr int kEvents = 5000;
constexpr int kRepeats = 5;
constexpr double kGoalMs = 250;
const Instant kNow = Days::local(2026, 3, 16, 10);
const char *kBusLauncher = "/usr/libexec/at-spi-bus-launcher";

// The steps, in the order they run and are printed.
const std::vector<std::pair<std::string, std::string>> kSteps = {
    {"openTasks", "open \"Tarefas\", 2 000 tasks"},
    {"leaveTasks", "leave \"Tarefas\""},
    {"boardToGrid", "board to grid"},
    {"gridToBoard", "grid to board"},
    {"dayToMonth", "agenda day to month, 5 000 events"},
    {"monthToDay", "agenda month to day"},
};

// ---- The child: the screens on one display --------------------------------

// What the event loop runs after a step: queued rebuilds, deferred
// deletions, layouts.
void settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

struct Screens {
    QTemporaryDir dir;
    FixedClock clock{kNow};
    Store store{Store::Options{dir.path() + QStringLiteral("/data"), &clock}};
    AgentRunner runner;
    MemoryCalendarStore calendars;
    CalendarBridge calendar{calendars, clock};
    ScreenRegistry screens;
    std::unique_ptr<DashboardView> frame;

    Screens()
    {
        // Some fifty events a day in the window the agenda fetches, in one
        // desktop calendar the space consults.
        calendars.setAuthorized(true);
        calendars.setCalendars({CalendarInfo{QStringLiteral("trabalho"), QStringLiteral("Trabalho"), true}});
        QList<CalendarEvent> events;
        const int days = 2 * CalendarBridge::windowDays;
        for (int i = 0; i < kEvents; ++i) {
            CalendarEvent e;
            e.calendarID = QStringLiteral("trabalho");
            e.calendarTitle = QStringLiteral("Trabalho");
            e.itemID = QStringLiteral("reuniao-%1").arg(i);
            e.title = QStringLiteral("Reunião de acompanhamento n.º %1").arg(i);
            e.start = Days::addDays(Days::local(2026, 3, 16, 8 + i % 10), i % days - CalendarBridge::windowDays);
            e.end = e.start.addSeconds(1800);
            events.append(e);
        }
        calendars.setEvents(events);
        store.commit([](World &w) {
            bench::addTasks(w, kNow, kTasks);
            w.work->calendarIDs = QList<QString>{QStringLiteral("trabalho")};
        });
        DashboardSections::registerAll(screens);
        CalendarViews::registerScreens(screens);
        frame = std::make_unique<DashboardView>(Services{store, clock, runner, calendar}, screens, [] {},
                                                QStringLiteral("Caixa de entrada"));
        frame->resize(1280, 900);
        frame->show();
        settle();
    }

    template <class W = QWidget>
    W *find(const QString &name) const
    {
        W *w = frame->findChild<W *>(name);
        if (!w) {
            std::fprintf(stderr, "no widget %s\n", qPrintable(name));
            std::exit(3);
        }
        return w;
    }

    void click(const QString &name) { find<QAbstractButton>(name)->click(); }

    // The time from the step until the window answers again and has painted.
    double timed(const std::function<void()> &step)
    {
        settle();
        QElapsedTimer t;
        t.start();
        step();
        settle();
        frame->repaint();
        return double(t.nsecsElapsed()) / 1e6;
    }

    // Every step, `kRepeats` times: the median of each.
    std::map<std::string, double> run()
    {
        std::map<std::string, std::vector<double>> took;
        for (int r = 0; r < kRepeats; ++r) {
            took["openTasks"].push_back(timed([&] { frame->tapSection(QStringLiteral("Tarefas")); }));
            took["boardToGrid"].push_back(timed([&] { click(QStringLiteral("taskGridToggle")); }));
            if (find<QTableView>(QStringLiteral("taskGridTable"))->model()->rowCount() != kTasks)
                return {};
            took["gridToBoard"].push_back(timed([&] { click(QStringLiteral("taskGridToggle")); }));
            took["leaveTasks"].push_back(timed([&] { frame->tapSection(QStringLiteral("Caixa de entrada")); }));
        }
        frame->tapSection(QStringLiteral("Agenda"));
        settle();
        // The agenda fetches its events on the bridge's worker.
        for (QElapsedTimer t; !t.isValid() || (calendar.loading() && t.elapsed() < 30000);) {
            if (!t.isValid())
                t.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        settle();
        if (calendar.items().size() < kEvents / 2)
            return {};
        for (int r = 0; r < kRepeats; ++r) {
            click(QStringLiteral("modeDia"));
            settle();
            took["dayToMonth"].push_back(timed([&] { click(QStringLiteral("modeMês")); }));
            took["monthToDay"].push_back(timed([&] { click(QStringLiteral("modeDia")); }));
        }
        std::map<std::string, double> out;
        for (const auto &[name, samples] : took)
            out[name] = bench::Reporter::median(samples);
        return out;
    }
};

// A screen reader asks the registry for the events it follows; only then
// does the bridge send its events over the bus. This stands in for one:
// it follows what a reader follows (every object event, focus, windows)
// on a connection of its own to the accessibility bus, and waits until
// the bridge has heard of it.
bool listenLikeAScreenReader()
{
    const QDBusMessage reply = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
        QStringLiteral("GetAddress")));
    const QString address = reply.arguments().value(0).toString();
    if (reply.type() != QDBusMessage::ReplyMessage || address.isEmpty()) {
        std::fprintf(stderr, "the accessibility bus has no address\n");
        return false;
    }
    QDBusConnection reader = QDBusConnection::connectToBus(address, QStringLiteral("reader"));
    for (const QString &event : {QStringLiteral("object:"), QStringLiteral("focus:"), QStringLiteral("window:")}) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"),
                                                           QStringLiteral("/org/a11y/atspi/registry"),
                                                           QStringLiteral("org.a11y.atspi.Registry"),
                                                           QStringLiteral("RegisterEvent"));
        call << event << QStringList() << QString();
        if (reader.call(call).type() != QDBusMessage::ReplyMessage) {
            std::fprintf(stderr, "the registry did not take the listener for %s\n", qPrintable(event));
            return false;
        }
    }
    // The bridge asks the registry anew when it hears of a listener.
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return true;
}

int screensChild(int argc, char **argv, bool bus)
{
    bench::PrivateFolders folders;
    QApplication app(argc, argv);
    bench::nameApplication();
    // The session's bus knows the launcher but starts it only when asked;
    // the bridge watches for it and connects once it is there.
    if (bus && !QDBusConnection::sessionBus().interface()->startService(QStringLiteral("org.a11y.Bus")).isValid()) {
        std::fprintf(stderr, "the accessibility bus launcher did not start\n");
        return 2;
    }
    // A bridge with the bus comes up once its connection is made.
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < (bus ? 15000 : 500) && QAccessible::isActive() != bus)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (QAccessible::isActive() != bus) {
        std::fprintf(stderr, "the accessibility bridge is %s\n", bus ? "not active with the bus" : "active without a bus");
        return 2;
    }
    if (bus && !listenLikeAScreenReader())
        return 2;
    Screens screens;
    if (QAccessible::isActive() != bus)
        return 2;
    const std::map<std::string, double> figures = screens.run();
    if (figures.empty()) {
        std::fprintf(stderr, "the screens did not show their data\n");
        return 3;
    }
    for (const auto &[name, ms] : figures)
        std::printf("figure %s %.3f\n", name.c_str(), ms);
    return 0;
}

// ---- The parent: a display and a bus for each child -----------------------

// An Xvfb display of its own; stopped when it goes.
struct Display {
    QProcess server;
    QString name;

    bool start()
    {
        server.setProgram(QStandardPaths::findExecutable(QStringLiteral("Xvfb")));
        server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("1400x1000x24")});
        server.setProcessChannelMode(QProcess::SeparateChannels);
        server.setStandardErrorFile(QProcess::nullDevice());
        server.start();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000 && !server.canReadLine())
            if (!server.waitForReadyRead(200) && server.state() == QProcess::NotRunning)
                return false;
        const QByteArray number = server.readLine().trimmed();
        if (number.isEmpty())
            return false;
        name = QLatin1Char(':') + QString::fromLatin1(number);
        return true;
    }
    ~Display()
    {
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            if (!server.waitForFinished(3000))
                server.kill();
            server.waitForFinished(3000);
        }
    }
};

std::map<std::string, double> runChild(bool bus)
{
    Display display;
    if (!display.start()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return {};
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON",
                             "QT_ACCESSIBILITY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("DISPLAY"), display.name);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The launcher keeps its socket in the runtime folder: one of its own,
    // so that runs side by side never share a bus.
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess child;
    const QString self = QCoreApplication::applicationFilePath();
    if (bus) {
        // As with a screen reader running: the bridge on, whatever the
        // desktop's setting says.
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
        child.setProgram(QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")));
        child.setArguments({QStringLiteral("--"), self, QStringLiteral("--screens=bus")});
    } else {
        child.setProgram(self);
        child.setArguments({QStringLiteral("--screens=plain")});
    }
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
    if (!child.waitForFinished(15 * 60 * 1000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "the run %s the accessibility bus failed\n", bus ? "with" : "without");
        child.kill();
        child.waitForFinished(3000);
        return {};
    }
    std::map<std::string, double> out;
    QTextStream lines(child.readAllStandardOutput());
    for (QString line; lines.readLineInto(&line);) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() == 3 && parts.at(0) == QLatin1String("figure"))
            out[parts.at(1).toStdString()] = parts.at(2).toDouble();
    }
    return out;
}

int parent(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    for (const QString &tool : {QStringLiteral("Xvfb"), QStringLiteral("dbus-run-session")})
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            std::fprintf(stderr, "%s is missing (scripts/install-deps installs it)\n", qPrintable(tool));
            return 1;
        }
    if (!QFileInfo(QString::fromLatin1(kBusLauncher)).isExecutable()) {
        std::fprintf(stderr, "%s is missing (at-spi2-core; scripts/install-deps installs it)\n", kBusLauncher);
        return 1;
    }
    const std::map<std::string, double> off = runChild(false);
    const std::map<std::string, double> on = runChild(true);
    std::printf("%-38s %10s %10s %8s %12s\n", "step (median of 5)", "off ms", "on ms", "on/off", "on - off ms");
    bool missing = false, over = false;
    for (const auto &[name, label] : kSteps) {
        if (!off.count(name) || !on.count(name)) {
            std::printf("%-38s %10s\n", label.c_str(), "missing");
            missing = true;
            continue;
        }
        const double a = off.at(name), b = on.at(name);
        over = over || b - a > kGoalMs;
        std::printf("%-38s %10.1f %10.1f %7.2fx %12.1f%s\n", label.c_str(), a, b, a > 0 ? b / a : 0.0, b - a,
                    b - a > kGoalMs ? "  over" : "");
    }
    std::printf("with the accessibility bus every step blocks the window at most %.0f ms longer than without: %s\n",
                kGoalMs, missing ? "not measured" : over ? "no" : "yes");
    return missing ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--screens=bus") == 0)
            return screensChild(argc, argv, true);
        if (qstrcmp(argv[i], "--screens=plain") == 0)
            return screensChild(argc, argv, false);
    }
    return parent(argc, argv);
}
