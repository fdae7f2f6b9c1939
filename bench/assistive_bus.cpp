// Large data with assistive technology on. A user of a screen reader has
// the accessibility bus running, and every widget the program makes,
// shows, renames or drops then goes through Qt's AT-SPI bridge. Measured,
// each as the time the window stays blocked (the step itself, what the
// event loop runs after it, the deletions it leaves, and one paint):
//  - opening "Tarefas" with 2 000 tasks, and leaving it again;
//  - switching the task board to the grid ("Grelha") and back;
//  - switching an agenda of 5 000 events from "Dia" to "Mês" and back.
// Each step runs three times, each run a program of its own: once on a
// display with no accessibility bus; once with one (a private D-Bus
// session, at-spi2-core's bus launcher started by it, Qt's bridge forced
// on as a screen reader would turn it on, and a stand-in reader registered
// for every object, focus and window event, so the bridge sends them all);
// and once more with that reader also reading the whole screen before each
// step, every object's children and name over AT-SPI, as flat review,
// "read all" or an accessibility inspector do, so that every object of the
// screen has been asked for once when the step comes. Goal: with the bus,
// read or not, no step blocks the window more than 250 ms longer than
// without it.
//
// The program starts what it needs itself: an Xvfb display for each run (a
// bridge needs a real platform; the offscreen one has none) and
// dbus-run-session for the run with the bus, so it needs no desktop
// session. It runs itself as the two children and prints their figures.
#include "bench_support.h"

#include "agents/services/runner.h"
#include "calendar/services/bridge.h"
#include "calendar/views/calendar_screens.h"
#include "dashboard/sections.h"
#include "dashboard/views/dashboard_sections.h"
#include "dashboard/views/dashboard_view.h"
#include "platform/memory_calendar_store.h"
#include "ui/screens.h"
#include "ui/services.h"
#include "world/store.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <deque>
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

// How a child runs: no bus; a bus with a reader that listens; a bus with a
// reader that also reads the whole screen before each step.
enum class Run { plain, bus, read };
const std::vector<std::pair<Run, std::string>> kRuns = {{Run::plain, "plain"}, {Run::bus, "bus"}, {Run::read, "read"}};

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
        bench::written(store);
        DashboardSections::registerAll(screens);
        CalendarViews::registerScreens(screens);
        frame = std::make_unique<DashboardView>(Services{store, clock, runner, calendar}, screens, [] {},
                                                SectionId::inbox);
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

    // Runs before each step, untimed: the reader reading the screen.
    std::function<void(const std::string &step)> beforeStep;

    // The time from the step until the window answers again and has painted.
    double timed(const std::string &name, const std::function<void()> &step)
    {
        settle();
        if (beforeStep) {
            beforeStep(name);
            settle();
        }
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
            took["openTasks"].push_back(timed("openTasks", [&] { frame->tapSection(SectionId::tasks); }));
            took["boardToGrid"].push_back(timed("boardToGrid", [&] { click(QStringLiteral("taskGridToggle")); }));
            if (find<QTableView>(QStringLiteral("taskGridTable"))->model()->rowCount() != kTasks)
                return {};
            took["gridToBoard"].push_back(timed("gridToBoard", [&] { click(QStringLiteral("taskGridToggle")); }));
            took["leaveTasks"].push_back(timed("leaveTasks", [&] { frame->tapSection(SectionId::inbox); }));
        }
        frame->tapSection(SectionId::agenda);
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
            took["dayToMonth"].push_back(timed("dayToMonth", [&] { click(QStringLiteral("modeMês")); }));
            took["monthToDay"].push_back(timed("monthToDay", [&] { click(QStringLiteral("modeDia")); }));
        }
        std::map<std::string, double> out;
        for (const auto &[name, samples] : took)
            out[name] = bench::Reporter::median(samples);
        return out;
    }
};

// The address of the accessibility bus, from its launcher on the session bus.
QString accessibilityBusAddress()
{
    const QDBusMessage reply = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
        QStringLiteral("GetAddress")));
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toString() : QString();
}

// A screen reader asks the registry for the events it follows; only then
// does the bridge send its events over the bus. This stands in for one:
// it follows what a reader follows (every object event, focus, windows)
// on a connection of its own to the accessibility bus, and waits until
// the bridge has heard of it.
bool listenLikeAScreenReader()
{
    const QString address = accessibilityBusAddress();
    if (address.isEmpty()) {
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

// A reader going through the whole screen: from the program's root it asks
// every object for its children and its name, over AT-SPI on a connection
// of its own, as flat review or "read all" does. It runs in a thread of its
// own, since the program's main thread answers the calls; a number of calls
// are under way at once, as a reader's own cache fills.
class ScreenWalk final : public QThread {
public:
    ScreenWalk(QString address, QString service) : m_address(std::move(address)), m_service(std::move(service)) {}

    int objects() const { return m_objects; }
    bool failed() const { return m_failed; }

protected:
    void run() override
    {
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("walker"));
        if (!bus.isConnected()) {
            m_failed = true;
            return;
        }
        constexpr int inFlight = 64;
        std::deque<QString> waiting{QStringLiteral("/org/a11y/atspi/accessible/root")};
        QSet<QString> seen{waiting.front()};
        while (!waiting.empty()) {
            std::vector<std::pair<QDBusPendingCall, QDBusPendingCall>> calls;
            while (!waiting.empty() && int(calls.size()) < inFlight) {
                const QString path = waiting.front();
                waiting.pop_front();
                QDBusMessage children = QDBusMessage::createMethodCall(
                    m_service, path, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetChildren"));
                QDBusMessage name = QDBusMessage::createMethodCall(m_service, path,
                                                                   QStringLiteral("org.freedesktop.DBus.Properties"),
                                                                   QStringLiteral("Get"));
                name << QStringLiteral("org.a11y.atspi.Accessible") << QStringLiteral("Name");
                calls.emplace_back(bus.asyncCall(children), bus.asyncCall(name));
            }
            for (auto &[children, name] : calls) {
                children.waitForFinished();
                name.waitForFinished();
                const QDBusMessage reply = children.reply();
                if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                    m_failed = true;
                    continue;
                }
                ++m_objects;
                const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
                list.beginArray();
                while (!list.atEnd()) {
                    QString service;
                    QDBusObjectPath path;
                    list.beginStructure();
                    list >> service >> path;
                    list.endStructure();
                    if (service == m_service && !seen.contains(path.path())) {
                        seen.insert(path.path());
                        waiting.push_back(path.path());
                    }
                }
                list.endArray();
            }
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("walker"));
    }

private:
    QString m_address, m_service;
    int m_objects = 0;
    bool m_failed = false;
};

// Reads the whole screen once: the number of objects read, 0 when the
// reader could not read them all.
int readTheScreen(const QString &address)
{
    // The program's own connection to the accessibility bus, which Qt's
    // bridge names "a11y": the reader reads what is behind that name.
    const QString service = QDBusConnection(QStringLiteral("a11y")).baseService();
    if (service.isEmpty())
        return 0;
    ScreenWalk walk(address, service);
    QEventLoop loop;
    QObject::connect(&walk, &QThread::finished, &loop, &QEventLoop::quit);
    walk.start();
    loop.exec();
    walk.wait();
    if (walk.failed())
        std::fprintf(stderr, "the reader could not read some of the %d objects it found\n", walk.objects());
    return walk.failed() ? 0 : walk.objects();
}

int screensChild(int argc, char **argv, Run run)
{
    const bool bus = run != Run::plain;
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
    bool readFailed = false;
    std::map<std::string, int> read; // objects read before each step, at most
    if (run == Run::read) {
        const QString address = accessibilityBusAddress();
        screens.beforeStep = [address, &readFailed, &read](const std::string &step) {
            const int objects = readTheScreen(address);
            readFailed = readFailed || objects == 0;
            read[step] = std::max(read[step], objects);
        };
    }
    const std::map<std::string, double> figures = screens.run();
    if (readFailed) {
        std::fprintf(stderr, "the reader could not read the screen\n");
        return 3;
    }
    if (figures.empty()) {
        std::fprintf(stderr, "the screens did not show their data\n");
        return 3;
    }
    for (const auto &[name, ms] : figures)
        std::printf("figure %s %.3f\n", name.c_str(), ms);
    for (const auto &[name, objects] : read)
        std::printf("read %s %d\n", name.c_str(), objects);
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

// The figures of one run, and for the reading run how many objects the
// reader read before each step.
struct Figures {
    std::map<std::string, double> ms;
    std::map<std::string, int> read;
};

Figures runChild(Run run, const std::string &runName)
{
    const bool bus = run != Run::plain;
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
        child.setArguments({QStringLiteral("--"), self, QStringLiteral("--screens=") + QString::fromStdString(runName)});
    } else {
        child.setProgram(self);
        child.setArguments({QStringLiteral("--screens=plain")});
    }
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
    if (!child.waitForFinished(15 * 60 * 1000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "the run \"%s\" failed\n", runName.c_str());
        child.kill();
        child.waitForFinished(3000);
        return {};
    }
    Figures out;
    QTextStream lines(child.readAllStandardOutput());
    for (QString line; lines.readLineInto(&line);) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() == 3 && parts.at(0) == QLatin1String("figure"))
            out.ms[parts.at(1).toStdString()] = parts.at(2).toDouble();
        if (parts.size() == 3 && parts.at(0) == QLatin1String("read"))
            out.read[parts.at(1).toStdString()] = parts.at(2).toInt();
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
    std::map<Run, Figures> figures;
    for (const auto &[run, name] : kRuns)
        figures[run] = runChild(run, name);
    const auto &off = figures[Run::plain].ms;
    std::printf("%-38s %10s %10s %12s %10s %12s %9s\n", "step (median of 5)", "off ms", "listen ms", "listen-off",
                "read ms", "read-off", "objects");
    bench::Goals goals;
    const auto &on = figures[Run::bus].ms, &read = figures[Run::read].ms;
    for (const auto &[name, label] : kSteps) {
        if (!off.count(name) || !on.count(name) || !read.count(name)) {
            std::printf("%-38s %10s\n", label.c_str(), "missing");
            continue;
        }
        const double a = off.at(name), b = on.at(name), c = read.at(name);
        const bool late = b - a > kGoalMs || c - a > kGoalMs;
        std::printf("%-38s %10.1f %10.1f %12.1f %10.1f %12.1f %9d%s\n", label.c_str(), a, b, b - a, c, c - a,
                    figures[Run::read].read[name], late ? "  over" : "");
    }
    std::printf("objects: what the reader had read of the screen before the step\n");
    std::printf("\ngoal: with the accessibility bus, read or not, every step blocks the window at most %.0f ms longer "
                "than without\n", kGoalMs);
    for (const auto &[name, label] : kSteps) {
        for (const auto &[figure, with] : {std::pair{label + ", listened to", &on}, std::pair{label + ", read", &read}}) {
            if (off.count(name) && with->count(name))
                goals.atMost(figure + ", beyond without the bus", with->at(name) - off.at(name), kGoalMs, "ms");
            else
                goals.notMeasured(figure);
        }
    }
    return goals.exitCode();
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        for (const auto &[run, name] : kRuns)
            if (argv[i] == "--screens=" + name)
                return screensChild(argc, argv, run);
    return parent(argc, argv);
}
