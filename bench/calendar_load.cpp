// A calendar folder of 5 000 events as calendar servers and sync tools
// write them: every file carries the VTIMEZONE of the zone it names (Lisbon
// and New York by their standard names, and one in ten by a Windows name
// that only the file's own definition explains). The events span four years
// of a busy calendar, some seven a day around the date on screen; one in
// ten repeats weekly for ten weeks, one in fifty has a changed occurrence.
// Measured:
//  - the first load of the folder by a fresh store, against the first load
//    of the same folder without the VTIMEZONE blocks;
//  - a second load with every file unchanged;
//  - the agenda screen opened on the folder: the longest gap between the
//    beats of a 10 ms timer from the moment it is shown until its events
//    are on screen, i.e. the longest the window stopped answering; and, for
//    comparison, the same screen opened on no calendar (its own drawing).
//  - for scale, libical reading the same files in this process, one after
//    the other: each parsed, its events' times and rules read, its rules
//    walked through the window. What the first load costs beyond that is
//    the program's own (the files' stamps, the helper, the transfer, the
//    zones, the expansion), so a regression of its own shows in the ratio
//    whatever the machine. The ratio is taken in turns: the load, then
//    libical, five times over, and the median of the five pairs counts.
// Goals: first load 1.5 s at most, at most 3 times the load without the
// blocks and at most libical's reading in one process; second load 0.1 s
// at most; no gap above 50 ms.
// And, for files made to hurt (after the table):
//  - the first load of a folder of 300 events with a file libical takes
//    seconds to parse, against the same folder without it: the file costs
//    at most its budget (1 s) and the others arrive;
//  - a save of one occurrence while that load runs, against the same save
//    with nothing loading;
//  - a small file of 40 series that repeat every minute, on the agenda
//    screen: the main thread's busy time from the refresh until its events
//    are on screen, and the peak memory the process gained meanwhile;
//  - the median time the main thread takes to answer (a queued call every
//    10 ms) while a sync tool rewrites 1 000 files of a shown calendar,
//    against the same with the folder still.
// And a Google export of 80 000 events (about 30 MB) alone in a calendar:
// its first load against libical reading it in one process (at most 1), its
// occurrences against those of the file read whole in this process, the
// program's peak memory while it loads against the file's size (at most 4),
// and a change of one of its events written back, against libical's
// reading of the file (at most a half: the file is changed where the event
// lies, not parsed whole). Its load and libical's reading are also timed in
// turns, three of each, their ratio the median of the pairs.
#include "bench_support.h"

#include "agents/services/runner.h"
#include "app/views/screen_table.h"
#include "calendar/occurrences.h"
#include "calendar/services/bridge.h"
#include "calendar/services/folder_calendar_store.h"
#include "calendar/views/calendar_view.h"
#include "ui/screens.h"
#include "ui/services.h"
#include "world/store.h"
#include "platform/calendar_read.h"
#include "../tests/support/google_export.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <libical/ical.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <algorithm>
#include <thread>
#include <vector>

namespace {
constexpr int kEvents = 5000;
const Instant kAround = Days::local(2026, 3, 16, 10);
const Instant kFrom = Days::addDays(kAround, -CalendarBridge::windowDays);
const Instant kTo = Days::addDays(kAround, CalendarBridge::windowDays);

// The definitions as the servers send them (Lisbon's and New York's as
// libical and Google write them, the Windows one as Outlook does).
const char *kLisbon = "BEGIN:VTIMEZONE\r\nTZID:Europe/Lisbon\r\nX-LIC-LOCATION:Europe/Lisbon\r\n"
                      "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0000\r\nTZOFFSETTO:+0100\r\nTZNAME:WEST\r\n"
                      "DTSTART:19700329T010000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
                      "BEGIN:STANDARD\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0000\r\nTZNAME:WET\r\n"
                      "DTSTART:19701025T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
                      "END:VTIMEZONE\r\n";
const char *kNewYork = "BEGIN:VTIMEZONE\r\nTZID:America/New_York\r\nX-LIC-LOCATION:America/New_York\r\n"
                       "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\nTZNAME:EDT\r\n"
                       "DTSTART:19700308T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\nEND:DAYLIGHT\r\n"
                       "BEGIN:STANDARD\r\nTZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\nTZNAME:EST\r\n"
                       "DTSTART:19701101T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\nEND:STANDARD\r\n"
                       "END:VTIMEZONE\r\n";
const char *kWindows = "BEGIN:VTIMEZONE\r\nTZID:GMT Standard Time\r\n"
                       "BEGIN:STANDARD\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0000\r\n"
                       "RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=-1SU;BYMONTH=10\r\nEND:STANDARD\r\n"
                       "BEGIN:DAYLIGHT\r\nDTSTART:16010101T010000\r\nTZOFFSETFROM:+0000\r\nTZOFFSETTO:+0100\r\n"
                       "RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=-1SU;BYMONTH=3\r\nEND:DAYLIGHT\r\n"
                       "END:VTIMEZONE\r\n";

QByteArray eventFile(int i, bool zones)
{
    const char *tzid = i % 10 < 7 ? "Europe/Lisbon" : i % 10 < 9 ? "America/New_York" : "GMT Standard Time";
    const char *definition = i % 10 < 7 ? kLisbon : i % 10 < 9 ? kNewYork : kWindows;
    const QDate day = QDate(2023, 6, 1).addDays((qint64(i) * 37) % 1461);
    const QString start = day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("T%1").arg(8 + i % 10, 2, 10, QLatin1Char('0')) + QStringLiteral("0000");
    const QString end = day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("T%1").arg(9 + i % 10, 2, 10, QLatin1Char('0')) + QStringLiteral("0000");
    QByteArray out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Servidor//Calendario//PT\r\nCALSCALE:GREGORIAN\r\n";
    if (zones)
        out += definition;
    const QString uid = QStringLiteral("evento-%1@servidor").arg(i);
    auto vevent = [&](const QStringList &extra) -> QByteArray {
        QStringList lines{QStringLiteral("BEGIN:VEVENT"), QStringLiteral("UID:") + uid,
                          QStringLiteral("DTSTAMP:20260101T120000Z"), QStringLiteral("CREATED:20251201T120000Z"),
                          QStringLiteral("SUMMARY:Reunião com o cliente %1").arg(i),
                          QStringLiteral("DESCRIPTION:Rever a proposta\\, os prazos e o orçamento."),
                          QStringLiteral("LOCATION:Sala %1").arg(i % 7), QStringLiteral("SEQUENCE:0"),
                          QStringLiteral("STATUS:CONFIRMED"), QStringLiteral("TRANSP:OPAQUE")};
        lines += extra;
        lines << QStringLiteral("END:VEVENT");
        return lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
    };
    const QString tz = QString::fromLatin1(tzid);
    QStringList main{QStringLiteral("DTSTART;TZID=%1:%2").arg(tz, start), QStringLiteral("DTEND;TZID=%1:%2").arg(tz, end)};
    if (i % 10 == 0)
        main << QStringLiteral("RRULE:FREQ=WEEKLY;COUNT=10");
    out += vevent(main);
    if (i % 50 == 0) {
        const QString moved = day.addDays(7).toString(QStringLiteral("yyyyMMdd"));
        out += vevent({QStringLiteral("RECURRENCE-ID;TZID=%1:%2").arg(tz, moved + start.mid(8)),
                       QStringLiteral("DTSTART;TZID=%1:%2T170000").arg(tz, moved),
                       QStringLiteral("DTEND;TZID=%1:%2T180000").arg(tz, moved)});
    }
    out += "END:VCALENDAR\r\n";
    return out;
}

struct Folders {
    QTemporaryDir dir;
    QString root = dir.path();

    Folders()
    {
        for (const bool zones : {true, false}) {
            const QString folder = root + (zones ? QStringLiteral("/com-fusos") : QStringLiteral("/sem-fusos"));
            QDir().mkpath(folder);
            for (int i = 0; i < kEvents; ++i) {
                QFile f(folder + QStringLiteral("/evento-%1.ics").arg(i));
                f.open(QIODevice::WriteOnly);
                f.write(eventFile(i, zones));
                f.flush(); // before the time is set, or closing sets it again
                // An hour old: settled files, trusted by their stamp alone.
                f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
            }
        }
    }
};

Folders &folders()
{
    static Folders f;
    return f;
}

void firstLoad(benchmark::State &state, const QString &calendar)
{
    qsizetype events = 0;
    for (auto _ : state) {
        FolderCalendarStore store(folders().root, bench::calendarsGranted());
        events = store.events({calendar}, kFrom, kTo).size();
        benchmark::DoNotOptimize(events);
    }
    state.counters["events"] = double(events);
}

void BM_FirstLoadWithZones(benchmark::State &state) { firstLoad(state, QStringLiteral("com-fusos")); }
void BM_FirstLoadWithoutZones(benchmark::State &state) { firstLoad(state, QStringLiteral("sem-fusos")); }

void BM_SecondLoadWithZones(benchmark::State &state)
{
    FolderCalendarStore store(folders().root, bench::calendarsGranted());
    store.events({QStringLiteral("com-fusos")}, kFrom, kTo);
    const int parsed = store.parseCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(store.events({QStringLiteral("com-fusos")}, kFrom, kTo));
    if (store.parseCount() != parsed)
        state.SkipWithError("unchanged files were parsed again");
}

// Libical parsing `text` in this process, each event's times and rules
// read and its rules walked to `to`: the starts it found.
qint64 libicalReads(const QByteArray &text, Instant to)
{
    const QDateTime end = to.toUtc();
    icaltimetype until = icaltime_null_time();
    until.year = end.date().year();
    until.month = end.date().month();
    until.day = end.date().day();
    qint64 starts = 0;
    icalcomponent *root = icalparser_parse_string(text.constData());
    for (icalcomponent *e = root ? icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT) : nullptr; e;
         e = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT)) {
        icalproperty *first = icalcomponent_get_first_property(e, ICAL_DTSTART_PROPERTY);
        if (!first)
            continue;
        const icaltimetype start = icalproperty_get_dtstart(first);
        if (icalproperty *last = icalcomponent_get_first_property(e, ICAL_DTEND_PROPERTY))
            benchmark::DoNotOptimize(icalproperty_get_dtend(last));
        ++starts;
        for (icalproperty *rule = icalcomponent_get_first_property(e, ICAL_RRULE_PROPERTY); rule;
             rule = icalcomponent_get_next_property(e, ICAL_RRULE_PROPERTY)) {
            icalrecur_iterator *it = icalrecur_iterator_new(icalproperty_get_rrule(rule), start);
            for (icaltimetype t = it ? icalrecur_iterator_next(it) : icaltime_null_time();
                 !icaltime_is_null_time(t) && icaltime_compare(t, until) < 0; t = icalrecur_iterator_next(it))
                ++starts;
            if (it)
                icalrecur_iterator_free(it);
        }
    }
    if (root)
        icalcomponent_free(root);
    return starts;
}

// The folder with the zone blocks as libical alone reads it, in this
// process: each file parsed, its events' times and rules read, and each
// rule walked on its wall clock to the end of the window. (Placing the
// times in their zones through each file's own block would cost libical
// ten times the whole first load, which resolves each zone once.)
void BM_LibicalReadsWithZones(benchmark::State &state)
{
    const QDir folder(folders().root + QStringLiteral("/com-fusos"));
    const QStringList names = folder.entryList({QStringLiteral("*.ics")}, QDir::Files);
    qint64 starts = 0;
    for (auto _ : state) {
        starts = 0;
        for (const QString &name : names) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                starts += libicalReads(file.readAll(), kTo);
        }
        benchmark::DoNotOptimize(starts);
    }
    state.counters["starts"] = double(starts);
}

// Each first load is a fresh store, zones and all; a few are enough.
BENCHMARK(BM_FirstLoadWithZones)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LibicalReadsWithZones)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FirstLoadWithoutZones)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SecondLoadWithZones)->Unit(benchmark::kMillisecond)->Iterations(10);
const char *const kWithZones = "BM_FirstLoadWithZones/iterations:3";
const char *const kWithoutZones = "BM_FirstLoadWithoutZones/iterations:3";
const char *const kSecond = "BM_SecondLoadWithZones/iterations:10";
const char *const kLibical = "BM_LibicalReadsWithZones/iterations:3";

struct Gap {
    double longest = 0; // ms
    double loaded = 0;  // ms from showing the screen to its events on screen
};

// The agenda screen opened on the folder (or on no calendar), as the
// program opens it.
Gap openTheAgenda(bool calendarsChosen)
{
    QTemporaryDir data;
    FixedClock clock(kAround);
    Store store(Store::Options{data.path(), &clock});
    // The screen reads the calendars chosen when it is made: once written.
    if (calendarsChosen &&
        (!store.updateWorkspace([](WorkspaceData &d) { d.calendarIDs = QList<QString>{QStringLiteral("com-fusos")}; }) ||
         !bench::written(store)))
        return {};
    FolderCalendarStore calendars(folders().root, bench::calendarsGranted());
    CalendarBridge bridge(calendars, clock);
    AgentRunner runner;
    const Services services{store, store.clock(), runner, bridge};
    ScreenRegistry registry;
    ScreenTable::registerAll(registry);
    QWidget window;
    window.resize(1200, 900);
    QWidget *view = registry.section(SectionId::agenda)->make(services, &window);
    view->resize(window.size());

    Gap out;
    QElapsedTimer clockOnWall;
    clockOnWall.start();
    qint64 last = 0;
    bool arrived = false;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    QEventLoop loop;
    QObject::connect(&bridge, &CalendarBridge::fetched, &loop, [&] { arrived = true; });
    QObject::connect(&beat, &QTimer::timeout, &loop, [&] {
        const qint64 now = clockOnWall.nsecsElapsed();
        out.longest = std::max(out.longest, double(now - last) / 1e6);
        last = now;
        // The beat after the events arrived: the rebuild they caused is over.
        // Without calendars, the screen is given as long as the load took.
        if ((arrived && bridge.items().size() > 0) || (!calendarsChosen && clockOnWall.elapsed() > 400)) {
            out.loaded = double(now) / 1e6;
            loop.quit();
        }
        if (clockOnWall.elapsed() > 60000)
            loop.quit();
    });
    beat.start(10);
    last = clockOnWall.nsecsElapsed();
    window.show(); // the screen fetches its calendars when it first shows
    loop.exec();
    return out;
}
// ---- Files made to hurt -----------------------------------------------------

QByteArray slowToParse()
{
    QByteArray out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:lento\r\nDTSTART:20260316T100000Z\r\n";
    for (int i = 0; i < 45000; ++i)
        out += "EXDATE:nada\r\n";
    return out + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

QByteArray minutely()
{
    QByteArray out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    for (int i = 0; i < 40; ++i)
        out += QStringLiteral("BEGIN:VEVENT\r\nUID:minuto-%1\r\nDTSTART:20250101T0000%2Z\r\nDURATION:PT1M\r\n"
                              "RRULE:FREQ=MINUTELY\r\nEND:VEVENT\r\n")
                   .arg(i)
                   .arg(i % 60, 2, 10, QLatin1Char('0'))
                   .toUtf8();
    return out + "END:VCALENDAR\r\n";
}

void write(const QString &path, const QByteArray &text)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
}

struct Hurt {
    QTemporaryDir dir;
    QString root = dir.path();
    Hurt()
    {
        for (const char *name : {"com-lento", "sem-lento", "rajada"}) {
            QDir().mkpath(root + QLatin1Char('/') + QLatin1String(name));
            for (int i = 0; i < (qstrcmp(name, "rajada") ? 300 : 1000); ++i)
                write(root + QStringLiteral("/%1/e%2.ics").arg(QLatin1String(name)).arg(i), eventFile(i, true));
        }
        write(root + QStringLiteral("/com-lento/lento.ics"), slowToParse());
        QDir().mkpath(root + QStringLiteral("/minutos"));
        write(root + QStringLiteral("/minutos/m.ics"), minutely());
    }
};

// The first load by a fresh store, in milliseconds.
double firstLoadOf(const QString &root, const QString &calendar)
{
    QElapsedTimer t;
    t.start();
    FolderCalendarStore store(root, bench::calendarsGranted());
    store.events({calendar}, kFrom, kTo);
    return double(t.nsecsElapsed()) / 1e6;
}

// A save of one occurrence, alone or while the folder with the slow file
// loads; both in milliseconds.
std::pair<double, double> saveDuringLoad(const QString &root)
{
    FixedClock clock(kAround);
    FolderCalendarStore store(root, bench::calendarsGranted(), {}, clock);
    CalendarBridge bridge(store, clock);
    const QList<QString> ids{QStringLiteral("com-lento")};
    bridge.refresh(ids, kAround);
    QEventLoop loop;
    QObject::connect(&bridge, &CalendarBridge::fetched, &loop, &QEventLoop::quit);
    loop.exec();
    const CalendarEvent one = bridge.items().first();
    auto save = [&] {
        QElapsedTimer t;
        t.start();
        bridge.saveOccurrence(one, EventValues{one.title.value_or(QString()), QString(), QString(), one.start, one.end});
        return double(t.nsecsElapsed()) / 1e6;
    };
    const double alone = save();
    // The slow file anew, so the load must read it again.
    write(root + QStringLiteral("/com-lento/lento.ics"), slowToParse() + "\r\n");
    bridge.refresh(ids, kAround);
    QThread::msleep(100);
    const double during = bridge.loading() ? save() : -1;
    loop.exec();
    return {alone, during};
}

using bench::statusKb;

// Forgets the process's peak memory so far, so that what follows is
// measured alone; the resident memory now, in kB.
qint64 forgetThePeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    return statusKb("VmRSS:");
}

// The agenda screen of a space that consults `calendar`, as the program
// opens it; not shown yet.
struct AgendaScreen {
    QTemporaryDir data;
    FixedClock clock{kAround};
    Store store{Store::Options{data.path(), &clock}};
    FolderCalendarStore calendars;
    CalendarBridge bridge{calendars, clock};
    AgentRunner runner;
    Services services{store, store.clock(), runner, bridge};
    ScreenRegistry registry;
    QWidget window;

    AgendaScreen(const QString &root, const QString &calendar) : calendars(root, bench::calendarsGranted())
    {
        store.updateWorkspace([&](WorkspaceData &d) { d.calendarIDs = QList<QString>{calendar}; });
        bench::written(store);
        ScreenTable::registerAll(registry);
        window.resize(1200, 900);
        QWidget *view = registry.section(SectionId::agenda)->make(services, &window);
        view->resize(window.size());
    }
};

struct Busy {
    double busyMs = 0;
    double peakMb = 0;
    qsizetype events = 0;
};

// The agenda screen on the calendar of forty minutely series: the main
// thread's time not spent waiting for its 10 ms beat, from the refresh
// until the events are on screen.
Busy minutelyOnScreen(const QString &root)
{
    AgendaScreen screen(root, QStringLiteral("minutos"));
    CalendarBridge &bridge = screen.bridge;

    const qint64 before = forgetThePeak();

    Busy out;
    QElapsedTimer wall;
    wall.start();
    qint64 last = wall.nsecsElapsed();
    bool arrived = false;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    QEventLoop loop;
    QObject::connect(&bridge, &CalendarBridge::fetched, &loop, [&] { arrived = true; });
    QObject::connect(&beat, &QTimer::timeout, &loop, [&] {
        const qint64 now = wall.nsecsElapsed();
        out.busyMs += std::max(0.0, double(now - last) / 1e6 - 10.0);
        last = now;
        if (arrived || wall.elapsed() > 120000)
            loop.quit();
    });
    beat.start(10);
    screen.window.show();
    loop.exec();
    out.peakMb = double(statusKb("VmHWM:") - before) / 1024.0;
    out.events = bridge.items().size();
    return out;
}

// The median time a queued call waits for the main thread, the agenda
// screen showing the calendar, while `burst` rewrites its files.
double answerTime(const QString &root, bool burst)
{
    AgendaScreen screen(root, QStringLiteral("rajada"));
    CalendarBridge &bridge = screen.bridge;
    screen.window.show();
    {
        QEventLoop first;
        QObject::connect(&bridge, &CalendarBridge::fetched, &first, &QEventLoop::quit);
        QTimer::singleShot(30000, &first, &QEventLoop::quit);
        first.exec();
    }

    std::atomic_bool done = false;
    std::thread writer([&] {
        if (burst)
            for (int i = 0; i < 1000; ++i) {
                // A sync tool's rewrite: a new file in place of the old.
                const QString path = root + QStringLiteral("/rajada/e%1.ics").arg(i);
                write(path + QStringLiteral(".tmp"), eventFile(i + 7, true));
                ::rename(QFile::encodeName(path + QStringLiteral(".tmp")).constData(), QFile::encodeName(path).constData());
                QThread::usleep(2500);
            }
        else
            QThread::msleep(2500);
        done = true;
    });
    std::vector<double> waits;
    QElapsedTimer wall;
    wall.start();
    QTimer ping;
    QEventLoop loop;
    QObject::connect(&ping, &QTimer::timeout, &loop, [&] {
        const qint64 sent = wall.nsecsElapsed();
        QMetaObject::invokeMethod(&loop, [&, sent] { waits.push_back(double(wall.nsecsElapsed() - sent) / 1e6); },
                                  Qt::QueuedConnection);
        if (done)
            loop.quit();
    });
    ping.start(10);
    loop.exec();
    writer.join();
    return bench::Reporter::median(waits);
}
// ---- A file of tens of megabytes -------------------------------------------

constexpr int kLargeEvents = 80000;

// A shared machine's other work slows one run of a few hundred
// milliseconds by a quarter now and then: the program's load and libical's
// reading are timed in turns, each pair side by side in time, and the
// median of the pairs' ratios is the figure.
constexpr int kRounds = 5;
constexpr int kLargeRounds = 3;

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// What the work before left to free is freed before the next is timed or
// its memory measured: glibc defers merging the millions of small blocks
// a parse of the large export frees to the next large request, a quarter
// of a second that would fall on whichever of the two came next; and a
// load that reuses blocks the export's making left free would seem to
// grow by less than it takes.
void settleTheHeap()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

struct Paired {
    double loadMs = 0, libicalMs = 0, ratio = 0; // medians
};

// The folder's first load by a fresh store and libical reading the same
// files, in turns.
Paired pairedFolderLoad()
{
    std::vector<double> loads, reads, ratios;
    for (int round = 0; round < kRounds; ++round) {
        settleTheHeap();
        QElapsedTimer t;
        t.start();
        {
            FolderCalendarStore store(folders().root, bench::calendarsGranted());
            benchmark::DoNotOptimize(store.events({QStringLiteral("com-fusos")}, kFrom, kTo).size());
            loads.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        const QDir folder(folders().root + QStringLiteral("/com-fusos"));
        settleTheHeap();
        t.restart();
        qint64 starts = 0;
        for (const QString &name : folder.entryList({QStringLiteral("*.ics")}, QDir::Files)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                starts += libicalReads(file.readAll(), kTo);
        }
        benchmark::DoNotOptimize(starts);
        reads.push_back(double(t.nsecsElapsed()) / 1e6);
        ratios.push_back(loads.back() / std::max(reads.back(), 0.001));
    }
    return Paired{median(loads), median(reads), median(ratios)};
}

struct Large {
    double megabytes = 0;
    double loadMs = 0, libicalMs = 0, saveMs = 0;
    double ratio = 0; // the median of the load's and libical's pairs
    qsizetype occurrences = 0, expected = 0;
    qint64 starts = 0;
    double peakMb = 0;
};

// A Google export of 80 000 events (about 30 MB) in a calendar of its own:
// its first load by a fresh store against libical reading it in this
// process, the occurrences against those of the file read whole here, and
// what the program's memory grew by meanwhile.
Large largeExport()
{
    Large out;
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/google"));
    const QByteArray text = fixture::googleExport(kLargeEvents);
    out.megabytes = double(text.size()) / (1 << 20);
    write(dir.path() + QStringLiteral("/google/google.ics"), text);
    const Instant from = Days::local(2019, 1, 1), to = Days::local(2019, 4, 1);
    // The load first, so that its memory is not what the others left.
    settleTheHeap();
    const qint64 before = forgetThePeak();
    QElapsedTimer t;
    t.start();
    {
        FolderCalendarStore store(dir.path(), bench::calendarsGranted());
        const QList<CalendarEvent> events = store.events({QStringLiteral("google")}, from, to);
        out.loadMs = double(t.nsecsElapsed()) / 1e6;
        out.occurrences = events.size();
        out.peakMb = double(statusKb("VmHWM:") - before) / 1024.0;
        // A change of one of its events, on the main thread as the editor
        // saves it.
        if (!events.isEmpty()) {
            const CalendarEvent &one = events.first();
            t.restart();
            store.saveOccurrence(one, EventValues{QStringLiteral("Mudado"), QString(), QString(), one.start, one.end});
            out.saveMs = double(t.nsecsElapsed()) / 1e6;
        }
    }
    {
        // Read here piece by piece, the file's events in its order.
        CalendarZones zones;
        CalendarDocument whole;
        for (const QByteArray &piece : CalendarFiles::pieces(text))
            whole.events += CalendarFiles::read(piece, zones)->events;
        for (const CalendarOccurrences::Series &s : CalendarOccurrences::series(whole, QStringLiteral("google")))
            out.expected += CalendarOccurrences::expand(s, from, to).size();
    }
    std::vector<double> loads{out.loadMs}, reads, ratios;
    for (int round = 0; round < kLargeRounds; ++round) {
        if (round > 0) {
            settleTheHeap();
            t.restart();
            FolderCalendarStore store(dir.path(), bench::calendarsGranted());
            benchmark::DoNotOptimize(store.events({QStringLiteral("google")}, from, to).size());
            loads.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        settleTheHeap();
        t.restart();
        out.starts = libicalReads(text, to);
        reads.push_back(double(t.nsecsElapsed()) / 1e6);
        ratios.push_back(loads.back() / std::max(reads.back(), 0.001));
    }
    out.loadMs = median(loads);
    out.libicalMs = median(reads);
    out.ratio = median(ratios);
    return out;
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The grant and the world go to folders of their own, never the user's.
    bench::PrivateFolders own;
    QApplication app(argc, argv);
    bench::nameApplication();
    bench::calendarsGranted();
    folders();
    benchmark::Initialize(&argc, argv);
    bench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const Gap gap = openTheAgenda(true);
    const Gap alone = openTheAgenda(false);
    const auto ms = [&](const char *name) { return reporter.has(name) ? reporter.figures.at(name).nanos / 1e6 : 0.0; };
    std::printf("\nfolder of %d events, every file with its VTIMEZONE:\n", kEvents);
    std::printf("  first load:  %8.1f ms (1500 ms at most); without the blocks %.1f ms\n", ms(kWithZones), ms(kWithoutZones));
    std::printf("  second load: %8.1f ms (100 ms at most), no file parsed again\n", ms(kSecond));
    std::printf("  the agenda screen: events on screen %.0f ms after it showed; longest gap of a 10 ms timer "
                "meanwhile: %.1f ms (50 ms at most)\n",
                gap.loaded, gap.longest);
    std::printf("  the agenda screen on no calendar: longest gap %.1f ms (its own drawing)\n", alone.longest);
    std::printf("first load with VTIMEZONE / without: %.2f (3 at most)\n",
                reporter.ratio(kWithZones, kWithoutZones));
    bench::Goals goals;
    const auto atMost = [&](const char *figure, const char *name, double bound) {
        if (reporter.has(name))
            goals.atMost(figure, ms(name), bound, "ms");
        else
            goals.notMeasured(figure);
    };
    atMost("first load", kWithZones, 1500);
    atMost("second load", kSecond, 100);
    // A gap only counts once the events came.
    if (gap.loaded > 0)
        goals.atMost("longest gap while the agenda screen loads", gap.longest, 50, "ms");
    else
        goals.notMeasured("longest gap while the agenda screen loads");
    if (reporter.has(kWithZones) && reporter.has(kWithoutZones))
        goals.atMost("first load with VTIMEZONE / without", reporter.ratio(kWithZones, kWithoutZones), 3, "x");
    else
        goals.notMeasured("first load with VTIMEZONE / without");
    std::printf("first load / libical reading the same files in one process (%.1f ms): %.2f\n", ms(kLibical),
                reporter.ratio(kWithZones, kLibical));
    const Paired paired = pairedFolderLoad();
    std::printf("  in %d turns: first load %.1f ms, libical %.1f ms (medians); the median of the turns' ratios: %.2f\n",
                kRounds, paired.loadMs, paired.libicalMs, paired.ratio);
    goals.atMost("first load / libical reading the same files in one process, in turns", paired.ratio, 1, "x");

    const Large large = largeExport();
    std::printf("\na Google export of %.1f MB (%d events), alone in a calendar:\n", large.megabytes, kLargeEvents);
    std::printf("  first load: %.0f ms, %lld occurrences; libical reading it in one process: %.0f ms, %lld starts; "
                "first load / libical, the median of %d turns: %.2f\n",
                large.loadMs, qlonglong(large.occurrences), large.libicalMs, qlonglong(large.starts), kLargeRounds,
                large.ratio);
    std::printf("  the program's peak memory grew by %.0f MB while it loaded (%.1f x the file)\n", large.peakMb,
                large.peakMb / std::max(large.megabytes, 0.001));
    std::printf("  a change of one of its events written back: %.0f ms (/ libical reading the file: %.2f)\n", large.saveMs,
                large.saveMs / std::max(large.libicalMs, 0.001));
    goals.atLeast("occurrences of the large export", double(large.occurrences), double(large.expected), "");
    goals.atMost("first load of the large export / libical reading it in one process", large.ratio, 1, "x");
    goals.atMost("peak memory of the large export's load / the file", large.peakMb / std::max(large.megabytes, 0.001), 4,
                 "x");
    // The file is changed where the event lies, not parsed whole.
    goals.atMost("a change written back into the large export / libical reading it in one process",
                 large.saveMs / std::max(large.libicalMs, 0.001), 0.5, "x");

    Hurt hurt;
    const double slow = firstLoadOf(hurt.root, QStringLiteral("com-lento"));
    const double plain = firstLoadOf(hurt.root, QStringLiteral("sem-lento"));
    std::printf("\nfiles made to hurt:\n");
    std::printf("  first load of 300 events with a file libical takes seconds to parse: %.0f ms; without it %.0f ms; "
                "with / without: %.2f\n",
                slow, plain, slow / std::max(plain, 0.001));
    const auto [saveAlone, saveDuring] = saveDuringLoad(hurt.root);
    std::printf("  a save of one occurrence during that load: %.1f ms; with nothing loading %.1f ms; during / alone: %.2f\n",
                saveDuring, saveAlone, saveDuring / std::max(saveAlone, 0.001));
    const Busy busy = minutelyOnScreen(hurt.root);
    std::printf("  40 minutely series on the agenda screen: main thread busy %.0f ms, peak memory +%.0f MB, %lld occurrences\n",
                busy.busyMs, busy.peakMb, qlonglong(busy.events));
    const double still = answerTime(hurt.root, false);
    const double rewriting = answerTime(hurt.root, true);
    std::printf("  the main thread answers in %.2f ms (median) while 1000 files are rewritten; %.2f ms with the folder "
                "still; burst / still: %.2f\n",
                rewriting, still, rewriting / std::max(still, 0.001));
    benchmark::Shutdown();
    return reporter.exitCode() | goals.exitCode();
}
