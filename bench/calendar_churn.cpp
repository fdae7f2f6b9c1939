// A big calendar folder loading while its files keep changing: 5 000 event
// files and four files that each take their whole budget to read (libical
// would take seconds on each), as the agenda screen refreshes on every
// settled change. Measured, each time on a fresh store (nothing read yet):
//  - the time from the first refresh to the first events, with the folder
//    still;
//  - the same while one small file of the folder is rewritten every 2 s
//    (each change a settled burst of its own), as a sync tool does;
//  - how many loads the changes started meanwhile and the processor time
//    the reading helpers took (a helper that starts from nothing each time
//    pays each slow file's budget again);
//  - a save of one occurrence while the slow files are being read again:
//    the time from the save until its own refresh shows the saved title.
// Goal: with the changes, events no later than twice the time without.
#include "bench_support.h"

#include "calendar/services/bridge.h"
#include "calendar/services/folder_calendar_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <sys/resource.h>
#include <thread>

namespace {
constexpr int kEvents = 5000;
constexpr int kSlowFiles = 4;
const Instant kAround = Days::local(2026, 3, 16, 10);
const QList<QString> kIds{QStringLiteral("grande")};

QByteArray eventFile(int i, const QString &title)
{
    const QDate day = QDate(2025, 12, 1).addDays((qint64(i) * 37) % 240);
    const QString start = day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("T%1").arg(8 + i % 10, 2, 10, QLatin1Char('0')) + QStringLiteral("0000");
    QString out = QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Servidor//Calendario//PT\r\n"
                                 "BEGIN:VEVENT\r\nUID:evento-%1@servidor\r\nDTSTAMP:20260101T120000Z\r\n"
                                 "SUMMARY:%2\r\nDTSTART;TZID=Europe/Lisbon:%3\r\nDURATION:PT1H\r\n")
                      .arg(i)
                      .arg(title, start);
    if (i % 10 == 0)
        out += QStringLiteral("RRULE:FREQ=WEEKLY;COUNT=10\r\n");
    out += QStringLiteral("END:VEVENT\r\nEND:VCALENDAR\r\n");
    return out.toUtf8();
}

// libical takes seconds on it: the reader gives up after its budget.
QByteArray slowToParse(int n)
{
    QByteArray out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:lento-" + QByteArray::number(n)
                   + "\r\nDTSTART:20260316T100000Z\r\n";
    for (int i = 0; i < 45000; ++i)
        out += "EXDATE:nada\r\n";
    return out + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

void write(const QString &path, const QByteArray &text)
{
    // A sync tool's rewrite: a new file in place of the old.
    QFile f(path + QStringLiteral(".tmp"));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
    f.close();
    ::rename(QFile::encodeName(path + QStringLiteral(".tmp")).constData(), QFile::encodeName(path).constData());
}

struct Folder {
    QTemporaryDir dir;
    QString root = dir.path();
    QString folder = root + QStringLiteral("/grande");
    Folder()
    {
        QDir().mkpath(folder);
        for (int i = 0; i < kEvents; ++i)
            write(folder + QStringLiteral("/evento-%1.ics").arg(i), eventFile(i, QStringLiteral("Reunião %1").arg(i)));
        touchSlowFiles();
    }
    // The slow files anew: each must be read again.
    void touchSlowFiles(int round = 0)
    {
        for (int n = 0; n < kSlowFiles; ++n)
            write(folder + QStringLiteral("/lento-%1.ics").arg(n), slowToParse(n) + QByteArray(round, '\n'));
    }
};

double childrenCpuSeconds()
{
    rusage use{};
    getrusage(RUSAGE_CHILDREN, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

struct Load {
    double toEventsMs = -1; // -1: none within the limit
    int refreshes = 0;
    double helperCpuS = 0;
};

// A fresh store and bridge; the bridge refreshes on each settled change,
// as the agenda screen does. With `churn`, one file changes every 2 s.
Load timeToEvents(const QString &root, bool churn, int limitMs)
{
    FixedClock clock(kAround);
    FolderCalendarStore store(root, bench::calendarsGranted(), {}, clock);
    CalendarBridge bridge(store, clock);
    Load out;
    QObject::connect(&bridge, &CalendarBridge::storeChanged, &bridge, [&] {
        ++out.refreshes;
        bridge.refresh(kIds, kAround);
    }, Qt::QueuedConnection);

    std::atomic_bool done = false;
    std::thread writer([&] {
        for (int round = 1; churn && !done; ++round) {
            for (int i = 0; i < 200 && !done; ++i)
                QThread::msleep(10);
            if (!done)
                write(root + QStringLiteral("/grande/muda.ics"), eventFile(kEvents, QStringLiteral("Muda %1").arg(round)));
        }
    });
    const double cpuBefore = childrenCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QObject::connect(&bridge, &CalendarBridge::fetched, &loop, [&] {
        if (!bridge.items().isEmpty()) {
            out.toEventsMs = double(wall.nsecsElapsed()) / 1e6;
            loop.quit();
        }
    });
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    store.calendars(); // starts watching the folder
    ++out.refreshes;
    bridge.refresh(kIds, kAround);
    loop.exec();
    done = true;
    writer.join();
    out.helperCpuS = childrenCpuSeconds() - cpuBefore;
    return out;
}

// A load reads the slow files again; a save of one occurrence while it
// runs, then its own refresh (as the event editor makes it): the time
// until the saved title shows.
double saveDuringLoad(Folder &folder, int limitMs)
{
    FixedClock clock(kAround);
    FolderCalendarStore store(folder.root, bench::calendarsGranted(), {}, clock);
    CalendarBridge bridge(store, clock);
    QEventLoop first;
    QObject::connect(&bridge, &CalendarBridge::fetched, &first, &QEventLoop::quit);
    bridge.refresh(kIds, kAround);
    first.exec();
    if (bridge.items().isEmpty())
        return -1;
    const CalendarEvent one = bridge.items().first();

    folder.touchSlowFiles(1);
    bridge.refresh(kIds, kAround);
    QThread::msleep(1500); // well into the slow files
    QElapsedTimer wall;
    wall.start();
    const QString title = QStringLiteral("Gravado");
    if (bridge.saveOccurrence(one, EventValues{title, QString(), QString(), one.start, one.end}).outcome
        != EventSave::Outcome::saved)
        return -1;
    bridge.refresh(kIds, one.start);
    double shown = -1;
    QEventLoop loop;
    QObject::connect(&bridge, &CalendarBridge::fetched, &loop, [&] {
        for (const CalendarEvent &e : bridge.items())
            if (e.itemID == one.itemID && e.title == title) {
                shown = double(wall.nsecsElapsed()) / 1e6;
                loop.quit();
            }
    });
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return shown;
}

void print(const char *what, const Load &l, int limitMs)
{
    if (l.toEventsMs < 0)
        std::printf("  %s: no events within %d ms; %d loads started; reading helpers %.1f s of processor time\n", what,
                    limitMs, l.refreshes, l.helperCpuS);
    else
        std::printf("  %s: events after %.0f ms; %d loads started; reading helpers %.1f s of processor time\n", what,
                    l.toEventsMs, l.refreshes, l.helperCpuS);
}
} // namespace

int main(int argc, char **argv)
{
    // The grant goes to settings of its own, never the user's.
    bench::PrivateFolders own;
    QCoreApplication app(argc, argv);
    bench::nameApplication();
    bench::calendarsGranted();
    constexpr int kLimitMs = 30000;

    Folder folder;
    std::printf("folder of %d events and %d files that take their whole budget to read:\n", kEvents, kSlowFiles);
    const Load still = timeToEvents(folder.root, false, kLimitMs);
    print("folder still", still, kLimitMs);
    const Load churn = timeToEvents(folder.root, true, kLimitMs);
    print("a file rewritten every 2 s", churn, kLimitMs);
    const double save = saveDuringLoad(folder, kLimitMs);
    if (save < 0)
        std::printf("  a save during a load: its title not shown within %d ms\n", kLimitMs);
    else
        std::printf("  a save during a load: its title shown %.0f ms after the save\n", save);
    std::printf("\n");
    bench::Goals goals;
    // Events that never came within the limit are no figure.
    if (still.toEventsMs > 0 && churn.toEventsMs > 0)
        goals.atMost("first events with the changes / folder still", churn.toEventsMs / still.toEventsMs, 2, "x");
    else
        goals.notMeasured("first events with the changes / folder still");
    return goals.exitCode();
}
