// Agenda expansion and the local functions over large spaces.
// Ratios printed at the end:
//  - an appointment repeating weekly since 1700 against one that began last
//    week, over the same one-week window: near 1 when only the periods
//    around the window are visited;
//  - the deadline watch over 10 000 tasks against 1 000: near 10 when it
//    stays linear;
//  - a calendar file's series that repeats every 7 minutes since 2005
//    against one that began the day before, over the same day: near 1 when
//    the walk jumps to the window by division; and the same with parts that
//    keep only the working hours of working days;
//  - a calendar file's daily series since 1990 against one since the week
//    before, over two weeks of 2036: near 1 when the walk starts at the period
//    that holds the window; the same for the last working day of each
//    month; and a daily series that counts its starts, whose 16 800 starts
//    before the window are counted, not given;
//  - a calendar file's series whose parts no day can meet (30 February),
//    by the year and by the hour, whose steps never reach the days its
//    parts name, or whose BYSETPOS lies beyond every period's set (a sixth
//    Monday), against a weekly one, over a week: small
//    when such a rule ends as soon as it is seen to meet no day, instead of
//    searching every period up to the year 9999;
//  - a series every half hour of working hours that counts its starts, since
//    2020 against since the day before, over a day of 2025: near 1 when the
//    starts before the window are counted a day at a time.
#include "bench_support.h"
#include "agents/local_execution.h"

#include "calendar/occurrences.h"
#include "calendar/recurrence.h"
#include "platform/calendar_read.h"
#include "world/workspace.h"

namespace {
const Instant kFrom = Days::local(2026, 3, 23);
const Instant kTo = Days::local(2026, 3, 30);
// The goals: a walk from long ago at most this many times one from the
// week before; ten times the tasks at most this many times as long
// (linear, and half as much again on a busy machine; quadratic is 100).
constexpr double kNearOne = 2;
constexpr double kLinear = 15;
// A rule that no day can meet, against a weekly one: one look at every
// kind of year (a walk of every period to 9999 is thousands of times as
// long).
constexpr double kNeverMeets = 50;

void expand(benchmark::State &state, Instant first)
{
    WorkEvent e(QStringLiteral("Reunião"), first);
    e.recurrence = QStringLiteral("Semanal");
    for (auto _ : state)
        benchmark::DoNotOptimize(CalendarLogic::occurrences(e, kFrom, kTo));
}

void BM_WeeklySinceLastWeek(benchmark::State &state) { expand(state, Days::local(2026, 3, 16, 9)); }
void BM_WeeklySince1700(benchmark::State &state) { expand(state, Days::local(1700, 3, 15, 9)); }

void BM_Deadlines(benchmark::State &state)
{
    WorkspaceData space;
    const qint64 n = state.range(0);
    for (qint64 i = 0; i < n; ++i) {
        WorkTask t(QStringLiteral("Tarefa %1").arg(i));
        if (i % 3 == 0)
            t.due = Days::addDays(kFrom, int(i % 20) - 10);
        if (i > 0)
            t.dependencyIDs = QList<QUuid>{space.tasks.last().id};
        space.tasks.append(t);
    }
    Bot agent(QStringLiteral("Ana"), {}, {}, {}, {});
    agent.localFunction = LocalFunction::deadlines;
    for (auto _ : state) {
        WorkspaceData copy = space;
        LocalWork::executeLocal(copy, agent, kFrom, true);
        benchmark::DoNotOptimize(copy.localReports);
    }
}

// A calendar file's series, expanded over `days` days from `from`.
void expandFile(benchmark::State &state, const QByteArray &start, const QByteArray &rule, Instant from = kFrom,
                int days = 1)
{
    CalendarZones zones;
    const std::shared_ptr<const CalendarDocument> document = CalendarFiles::read(
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:s\r\nDTSTART;TZID=Europe/Lisbon:" + start
            + "\r\nDURATION:PT5M\r\nRRULE:" + rule + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
        zones);
    const CalendarOccurrences::Series series = CalendarOccurrences::series(*document, QStringLiteral("s")).first();
    qsizetype n = 0;
    for (auto _ : state)
        n = CalendarOccurrences::expand(series, from, Days::addDays(from, days)).size();
    state.counters["occurrences"] = double(n);
}

const QByteArray kEverySeven = "FREQ=MINUTELY;INTERVAL=7";
const QByteArray kWorkingHours = "FREQ=MINUTELY;INTERVAL=7;BYDAY=MO,TU,WE,TH,FR;BYHOUR=9,10,11,12,13,14,15,16,17";
void BM_MinutelySinceYesterday(benchmark::State &state) { expandFile(state, "20260322T090100", kEverySeven); }
void BM_MinutelySince2005(benchmark::State &state) { expandFile(state, "20050301T090100", kEverySeven); }
void BM_WorkingMinutesSinceYesterday(benchmark::State &state) { expandFile(state, "20260322T090100", kWorkingHours); }
void BM_WorkingMinutesSince2005(benchmark::State &state) { expandFile(state, "20050301T090100", kWorkingHours); }

const Instant kFar = Days::local(2036, 3, 24);
const QByteArray kLastWorkingDay = "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1";
void BM_DailySinceLastWeekIn2036(benchmark::State &state) { expandFile(state, "20360317T090000", "FREQ=DAILY", kFar, 14); }
void BM_DailySince1990In2036(benchmark::State &state) { expandFile(state, "19900101T090000", "FREQ=DAILY", kFar, 14); }
void BM_CountedDailySince1990In2036(benchmark::State &state)
{
    expandFile(state, "19900101T090000", "FREQ=DAILY;COUNT=100000", kFar, 14);
}
void BM_LastWorkingDaySinceLastMonthIn2036(benchmark::State &state)
{
    expandFile(state, "20360225T180000", kLastWorkingDay, kFar, 14);
}
void BM_LastWorkingDaySince1990In2036(benchmark::State &state)
{
    expandFile(state, "19900131T180000", kLastWorkingDay, kFar, 14);
}

const QByteArray kThirtiethOfFebruary = "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30";
void BM_WeeklyThisWeek(benchmark::State &state) { expandFile(state, "20260323T090000", "FREQ=WEEKLY", kFrom, 7); }
void BM_NeverMeetsThisWeek(benchmark::State &state) { expandFile(state, "20260323T090000", kThirtiethOfFebruary, kFrom, 7); }
// Every seventh day from a Monday, on Tuesdays: its days exist, its steps
// never reach them.
void BM_WeeksNeverMeetThisWeek(benchmark::State &state)
{
    expandFile(state, "20260323T090000", "FREQ=DAILY;INTERVAL=7;BYDAY=TU", kFrom, 7);
}
void BM_HourlyNeverMeetsThisWeek(benchmark::State &state)
{
    expandFile(state, "20260323T090000", "FREQ=HOURLY;BYMONTH=2;BYMONTHDAY=30", kFrom, 7);
}
// Positions beyond every period's set: no month has a sixth Monday, no
// week three of its Mondays and Tuesdays.
void BM_SixthMondayThisWeek(benchmark::State &state)
{
    expandFile(state, "20260323T090000", "FREQ=MONTHLY;BYDAY=MO;BYSETPOS=6", kFrom, 7);
}
void BM_ThirdOfTwoDaysThisWeek(benchmark::State &state)
{
    expandFile(state, "20260323T090000", "FREQ=WEEKLY;BYDAY=MO,TU;BYSETPOS=3,-3", kFrom, 7);
}

const QByteArray kCountedHalfHours = "FREQ=MINUTELY;INTERVAL=30;BYHOUR=9,10,11,12,13,14,15,16;COUNT=60000";
const Instant kIn2025 = Days::local(2025, 6, 10);
void BM_CountedHalfHoursSinceYesterday(benchmark::State &state)
{
    expandFile(state, "20250609T090000", kCountedHalfHours, kIn2025, 1);
}
void BM_CountedHalfHoursSince2020(benchmark::State &state)
{
    expandFile(state, "20200101T090000", kCountedHalfHours, kIn2025, 1);
}

BENCHMARK(BM_WeeklySinceLastWeek);
BENCHMARK(BM_WeeklySince1700);
BENCHMARK(BM_MinutelySinceYesterday);
BENCHMARK(BM_MinutelySince2005);
BENCHMARK(BM_WorkingMinutesSinceYesterday);
BENCHMARK(BM_WorkingMinutesSince2005);
BENCHMARK(BM_DailySinceLastWeekIn2036);
BENCHMARK(BM_DailySince1990In2036);
BENCHMARK(BM_CountedDailySince1990In2036);
BENCHMARK(BM_LastWorkingDaySinceLastMonthIn2036);
BENCHMARK(BM_LastWorkingDaySince1990In2036);
BENCHMARK(BM_WeeklyThisWeek);
BENCHMARK(BM_NeverMeetsThisWeek);
BENCHMARK(BM_WeeksNeverMeetThisWeek);
BENCHMARK(BM_HourlyNeverMeetsThisWeek);
BENCHMARK(BM_SixthMondayThisWeek);
BENCHMARK(BM_ThirdOfTwoDaysThisWeek);
BENCHMARK(BM_CountedHalfHoursSinceYesterday);
BENCHMARK(BM_CountedHalfHoursSince2020);
BENCHMARK(BM_Deadlines)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    bench::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Near 1 when only the periods around the window are visited (a walk
    // from the start would be thousands of times as long); near 10 when
    // the watch stays linear (quadratic would be 100).
    bench::Goals goals;
    goals.atMost("weekly since 1700 / since last week", reporter.ratio("BM_WeeklySince1700", "BM_WeeklySinceLastWeek"),
                 kNearOne, "x");
    goals.atMost("deadlines 10000 / 1000 tasks", reporter.ratio("BM_Deadlines/10000", "BM_Deadlines/1000"), kLinear, "x");
    goals.atMost("every 7 minutes since 2005 / since yesterday, one day",
                 reporter.ratio("BM_MinutelySince2005", "BM_MinutelySinceYesterday"), kNearOne, "x");
    goals.atMost("working minutes since 2005 / since yesterday, one day",
                 reporter.ratio("BM_WorkingMinutesSince2005", "BM_WorkingMinutesSinceYesterday"), kNearOne, "x");
    goals.atMost("daily since 1990 / since the week before, two weeks of 2036",
                 reporter.ratio("BM_DailySince1990In2036", "BM_DailySinceLastWeekIn2036"), kNearOne, "x");
    // A rule that counts its starts must count those before the window:
    // printed, with no goal, to see what that costs.
    std::printf("counted daily since 1990 / since the week before, two weeks of 2036: %.2f\n",
                reporter.ratio("BM_CountedDailySince1990In2036", "BM_DailySinceLastWeekIn2036"));
    goals.atMost("last working day since 1990 / since the month before, two weeks of 2036",
                 reporter.ratio("BM_LastWorkingDaySince1990In2036", "BM_LastWorkingDaySinceLastMonthIn2036"), kNearOne,
                 "x");
    goals.atMost("30 February by the year / weekly, a week",
                 reporter.ratio("BM_NeverMeetsThisWeek", "BM_WeeklyThisWeek"), kNeverMeets, "x");
    goals.atMost("Tuesdays every seventh day from a Monday / weekly, a week",
                 reporter.ratio("BM_WeeksNeverMeetThisWeek", "BM_WeeklyThisWeek"), kNeverMeets, "x");
    goals.atMost("30 February by the hour / weekly, a week",
                 reporter.ratio("BM_HourlyNeverMeetsThisWeek", "BM_WeeklyThisWeek"), kNeverMeets, "x");
    goals.atMost("the sixth Monday of a month / weekly, a week",
                 reporter.ratio("BM_SixthMondayThisWeek", "BM_WeeklyThisWeek"), kNeverMeets, "x");
    goals.atMost("the third of a week's Mondays and Tuesdays / weekly, a week",
                 reporter.ratio("BM_ThirdOfTwoDaysThisWeek", "BM_WeeklyThisWeek"), kNeverMeets, "x");
    goals.atMost("counted half hours since 2020 / since the day before, a day of 2025",
                 reporter.ratio("BM_CountedHalfHoursSince2020", "BM_CountedHalfHoursSinceYesterday"), kNearOne, "x");
    benchmark::Shutdown();
    return reporter.exitCode() | goals.exitCode();
}
