// Reading calendar folders. Ratios printed at the end:
//  - a query of 300 event files with a fresh store (every file parsed)
//    against the same query on a store that has read them (none parsed):
//    well above 1 when unchanged files are not parsed again;
//  - a daily series since 1900 against one since last week, over one week:
//    near 1 when only the occurrences near the window are visited.
#include "bench_support.h"

#include "calendar/services/folder_calendar_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
const Instant kFrom = Days::local(2026, 3, 23);
const Instant kTo = Days::local(2026, 3, 30);
// The goals: a store that has read the files answers at least this many
// times faster than a fresh one; a series since 1900 costs at most this
// many times one since last week.
constexpr double kFreshOverRead = 5;
constexpr double kNearOne = 2;

QByteArray event(const QString &uid, const QString &start, const QString &rule)
{
    QStringList lines{QStringLiteral("BEGIN:VCALENDAR"), QStringLiteral("VERSION:2.0"), QStringLiteral("BEGIN:VEVENT"),
                      QStringLiteral("UID:") + uid, QStringLiteral("SUMMARY:Reunião ") + uid,
                      QStringLiteral("DTSTART;TZID=Europe/Lisbon:") + start, QStringLiteral("DURATION:PT45M")};
    if (!rule.isEmpty())
        lines << QStringLiteral("RRULE:") + rule;
    lines << QStringLiteral("END:VEVENT") << QStringLiteral("END:VCALENDAR");
    return lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

struct Folders {
    QTemporaryDir dir;
    QString root = dir.path();

    void write(const QString &calendar, const QString &name, const QByteArray &content)
    {
        QDir().mkpath(root + QLatin1Char('/') + calendar);
        QFile f(root + QLatin1Char('/') + calendar + QLatin1Char('/') + name);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        f.flush(); // before the time is set, or closing sets it again
        // An hour old: settled files, trusted by their stamp alone.
        f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    }

    Folders()
    {
        for (int i = 0; i < 300; ++i)
            write(QStringLiteral("muitos"), QStringLiteral("e%1.ics").arg(i),
                  event(QStringLiteral("e%1").arg(i), QStringLiteral("20260%1%2T090000").arg(1 + i % 9).arg(10 + i % 18),
                        i % 3 ? QString() : QStringLiteral("FREQ=WEEKLY")));
        write(QStringLiteral("antigo"), QStringLiteral("a.ics"), event(QStringLiteral("a"), QStringLiteral("19000101T090000"), QStringLiteral("FREQ=DAILY")));
        write(QStringLiteral("recente"), QStringLiteral("r.ics"), event(QStringLiteral("r"), QStringLiteral("20260316T090000"), QStringLiteral("FREQ=DAILY")));
    }
};

Folders &folders()
{
    static Folders f;
    return f;
}

void BM_FreshStore(benchmark::State &state)
{
    for (auto _ : state) {
        FolderCalendarStore store(folders().root, bench::calendarsGranted());
        benchmark::DoNotOptimize(store.events({QStringLiteral("muitos")}, kFrom, kTo));
    }
}

void BM_StoreThatHasRead(benchmark::State &state)
{
    FolderCalendarStore store(folders().root, bench::calendarsGranted());
    store.events({QStringLiteral("muitos")}, kFrom, kTo);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.events({QStringLiteral("muitos")}, kFrom, kTo));
}

void series(benchmark::State &state, const QString &calendar)
{
    FolderCalendarStore store(folders().root, bench::calendarsGranted());
    for (auto _ : state)
        benchmark::DoNotOptimize(store.events({calendar}, kFrom, kTo));
}

void BM_DailySince1900(benchmark::State &state) { series(state, QStringLiteral("antigo")); }
void BM_DailySinceLastWeek(benchmark::State &state) { series(state, QStringLiteral("recente")); }

BENCHMARK(BM_FreshStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreThatHasRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DailySince1900);
BENCHMARK(BM_DailySinceLastWeek);
} // namespace

int main(int argc, char **argv)
{
    // The grant below goes to settings of its own, never the user's.
    bench::PrivateFolders folders;
    QCoreApplication app(argc, argv);
    bench::nameApplication();
    bench::calendarsGranted();
    benchmark::Initialize(&argc, argv);
    bench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Well above 1: files not parsed again; near 1: only the occurrences
    // near the window visited (a walk from 1900 would be thousands of times).
    bench::Goals goals;
    goals.atLeast("fresh store / store that has read the files", reporter.ratio("BM_FreshStore", "BM_StoreThatHasRead"),
                  kFreshOverRead, "x");
    goals.atMost("daily since 1900 / since last week", reporter.ratio("BM_DailySince1900", "BM_DailySinceLastWeek"),
                 kNearOne, "x");
    benchmark::Shutdown();
    return reporter.exitCode() | goals.exitCode();
}
