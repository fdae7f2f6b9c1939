#include "testing.h"

#include "finance/summary.h"

#include <QSet>
#include <limits>

namespace {

const QTimeZone utc = QTimeZone::utc();
const QTimeZone plusOne(3600);   // an hour ahead of UTC, all year
const QTimeZone minusFive(-18000);

Instant utcAt(int y, int m, int d, int h = 12, int min = 0)
{
    return Instant::fromDateTime(QDateTime(QDate(y, m, d), QTime(h, min), utc));
}

FinanceEntry entry(FinanceKind kind, PaymentState state, qint64 cents, Instant date,
                   std::optional<Instant> paid = std::nullopt)
{
    FinanceEntry e(QStringLiteral("E"), cents, kind, date);
    e.state = state;
    e.paidDate = paid;
    return e;
}

qint64 pointCents(const QList<FinanceChartPoint> &points, int month, FinanceKind kind)
{
    for (const FinanceChartPoint &p : points)
        if (p.month == month && p.kind == kind)
            return p.cents;
    ADD_FAILURE() << "no point " << month;
    return -1;
}

} // namespace

TEST(FinanceSummary, EachStateAndKindHasItsTotalAndNothingIsNetted)
{
    using K = FinanceKind;
    using S = PaymentState;
    const Instant d = utcAt(2025, 6, 1);
    FinanceEntry archived = entry(K::income, S::settled, 100000, d, d);
    archived.archived = true;
    FinanceEntry dueNextYear = entry(K::expense, S::pending, 7, d);
    dueNextYear.due = utcAt(2026, 2, 1);
    const QList<FinanceEntry> entries{
        entry(K::income, S::settled, 1000, d, d), entry(K::income, S::settled, 500, d),   // no paid date: issue year
        entry(K::expense, S::settled, 300, d, d), entry(K::income, S::pending, 20, d),
        dueNextYear,                              entry(K::income, S::unknown, 100, d),
        entry(K::expense, S::unknown, 40, d),     archived,
        entry(K::income, S::pending, 9999, utcAt(2024, 6, 1)), // another year
    };
    const FinanceSummary s(entries, 2025, utc);
    EXPECT_EQ(s.received, 1500);
    EXPECT_EQ(s.paid, 300);
    EXPECT_EQ(s.receivable, 20);
    EXPECT_EQ(s.payable, 7);
    EXPECT_EQ(s.unknown, 140);
    EXPECT_EQ(s.balance(), 1200);

    EXPECT_EQ(FinanceSummary({}, 2025, utc), FinanceSummary());
    EXPECT_EQ(FinanceSummary(entries, 2030, utc), FinanceSummary());
}

TEST(FinanceSummary, ASettledEntryCountsInTheYearItWasPaid)
{
    const FinanceEntry e =
        entry(FinanceKind::income, PaymentState::settled, 250, utcAt(2024, 12, 20), utcAt(2025, 1, 5));
    EXPECT_EQ(FinanceSummary({e}, 2025, utc).received, 250);
    EXPECT_EQ(FinanceSummary({e}, 2024, utc), FinanceSummary());
    // Not settled: the issue date decides, the payment date is ignored.
    FinanceEntry pending = e;
    pending.state = PaymentState::pending;
    EXPECT_EQ(FinanceSummary({pending}, 2024, utc).receivable, 250);
}

TEST(FinanceSummary, TheYearIsTheOneOfTheGivenTimeZone)
{
    // 23:30 UTC on 31 December is already 1 January an hour east of UTC.
    const FinanceEntry e = entry(FinanceKind::expense, PaymentState::pending, 80, utcAt(2025, 12, 31, 23, 30));
    EXPECT_EQ(FinanceSummary({e}, 2026, plusOne).payable, 80);
    EXPECT_EQ(FinanceSummary({e}, 2025, plusOne).payable, 0);
    EXPECT_EQ(FinanceSummary({e}, 2025, utc).payable, 80);
    // And 02:00 UTC on 1 January is still the old year five hours west.
    const FinanceEntry west = entry(FinanceKind::expense, PaymentState::pending, 3, utcAt(2026, 1, 1, 2));
    EXPECT_EQ(FinanceSummary({west}, 2025, minusFive).payable, 3);
}

TEST(FinanceSummary, TotalsStayAtTheLimitInsteadOfWrapping)
{
    const qint64 max = std::numeric_limits<qint64>::max();
    const Instant d = utcAt(2025, 3, 3);
    const QList<FinanceEntry> huge{entry(FinanceKind::income, PaymentState::settled, max, d),
                                   entry(FinanceKind::income, PaymentState::settled, max, d),
                                   entry(FinanceKind::expense, PaymentState::settled, -max, d),
                                   entry(FinanceKind::expense, PaymentState::settled, -max, d)};
    const FinanceSummary s(huge, 2025, utc);
    EXPECT_EQ(s.received, max);
    EXPECT_EQ(s.paid, std::numeric_limits<qint64>::min());
    EXPECT_EQ(s.balance(), max);
}

TEST(FinanceChart, TwentyFourPointsInMonthAndKindOrder)
{
    const QList<FinanceChartPoint> none = FinanceChartData::points({}, 2025, utc);
    ASSERT_EQ(none.size(), 24);
    QStringList ids;
    for (const FinanceChartPoint &p : none) {
        EXPECT_EQ(p.cents, 0);
        ids << p.id();
    }
    EXPECT_EQ(ids.first(), QStringLiteral("1-Entrada"));
    EXPECT_EQ(ids.at(1), QStringLiteral("1-Saída"));
    EXPECT_EQ(ids.last(), QStringLiteral("12-Saída"));
    EXPECT_EQ(QSet<QString>(ids.cbegin(), ids.cend()).size(), 24);

    EXPECT_EQ(FinanceChartData::monthLabel(1), QStringLiteral("Jan"));
    EXPECT_EQ(FinanceChartData::monthLabel(12), QStringLiteral("Dez"));
    EXPECT_TRUE(FinanceChartData::monthLabel(0).isEmpty());
    EXPECT_TRUE(FinanceChartData::monthLabel(13).isEmpty());
}

TEST(FinanceChart, OnlySettledMoneyCountsByTheMonthItWasPaid)
{
    using K = FinanceKind;
    using S = PaymentState;
    FinanceEntry archived = entry(K::income, S::settled, 1, utcAt(2025, 3, 2), utcAt(2025, 3, 2));
    archived.archived = true;
    const QList<FinanceEntry> entries{
        entry(K::income, S::settled, 400, utcAt(2024, 12, 20), utcAt(2025, 1, 5)), // paid in January
        entry(K::expense, S::settled, 30, utcAt(2025, 3, 1), utcAt(2025, 3, 4)),
        entry(K::expense, S::settled, 12, utcAt(2025, 3, 9), utcAt(2025, 3, 20)), // same bar
        entry(K::income, S::settled, 7, utcAt(2025, 3, 15)),                      // no paid date: issue month
        entry(K::income, S::pending, 999, utcAt(2025, 3, 1), utcAt(2025, 3, 1)),  // pending: never
        entry(K::expense, S::unknown, 999, utcAt(2025, 3, 1)),                    // unconfirmed: never
        archived,
    };
    const QList<FinanceChartPoint> p = FinanceChartData::points(entries, 2025, utc);
    EXPECT_EQ(pointCents(p, 1, K::income), 400);
    EXPECT_EQ(pointCents(p, 3, K::expense), 42);
    EXPECT_EQ(pointCents(p, 3, K::income), 7);
    qint64 total = 0;
    for (const FinanceChartPoint &x : p)
        total += x.cents;
    EXPECT_EQ(total, 449);
    EXPECT_EQ(pointCents(FinanceChartData::points(entries, 2024, utc), 12, K::income), 0);
}

TEST(FinanceChart, MonthBoundariesFollowTheTimeZone)
{
    // Paid just after midnight on 1 May local time, still 30 April in UTC.
    const FinanceEntry e = entry(FinanceKind::income, PaymentState::settled, 55, utcAt(2025, 4, 10),
                                 utcAt(2025, 4, 30, 23, 30));
    EXPECT_EQ(pointCents(FinanceChartData::points({e}, 2025, plusOne), 5, FinanceKind::income), 55);
    EXPECT_EQ(pointCents(FinanceChartData::points({e}, 2025, plusOne), 4, FinanceKind::income), 0);
    EXPECT_EQ(pointCents(FinanceChartData::points({e}, 2025, utc), 4, FinanceKind::income), 55);
    // At the year's edge the point moves into the next year's chart.
    const FinanceEntry nye = entry(FinanceKind::expense, PaymentState::settled, 9, utcAt(2025, 12, 1),
                                   utcAt(2025, 12, 31, 23, 45));
    EXPECT_EQ(pointCents(FinanceChartData::points({nye}, 2026, plusOne), 1, FinanceKind::expense), 9);
    EXPECT_EQ(pointCents(FinanceChartData::points({nye}, 2025, plusOne), 12, FinanceKind::expense), 0);
}

// The months of a year place every instant as its date in the zone does:
// around each month's first midnight, across the change of clocks (in São
// Paulo in 2018 the clock went from midnight back to 23:00 in February and
// from midnight on to 01:00 in November; in St. John's in 2009 it went back
// from a minute past the first midnight of November to the last hour of
// October), a millisecond either side.
TEST(FinanceMonths, PlaceEveryInstantAsItsDateInTheZone)
{
    const std::pair<QByteArray, int> zones[] = {
        {"Europe/Lisbon", 2018}, {"America/Sao_Paulo", 2018}, {"America/St_Johns", 2009}};
    for (const auto &[zoneName, year] : zones) {
        const QTimeZone zone(zoneName);
        ASSERT_TRUE(zone.isValid()) << zoneName.constData();
        const FinanceYear::Months months(year, zone);
        const auto expectSame = [&, zoneName = zoneName, year = year](Instant at) {
            const QDate day = FinanceYear::dateIn(at, zone);
            EXPECT_EQ(months.of(at), day.year() == year ? day.month() : 0)
                << zoneName.constData() << " " << at.toUtc().toString(Qt::ISODateWithMs).toStdString();
        };
        // Every 20 minutes from before the year to after it.
        const Instant from = Instant::fromDateTime(QDate(year - 1, 12, 20).startOfDay(zone));
        const Instant to = Instant::fromDateTime(QDate(year + 1, 1, 10).startOfDay(zone));
        for (Instant at = from; at < to; at = at.addSeconds(1200))
            expectSame(at);
        // Each first midnight and the clock changes, to the millisecond.
        QList<Instant> edges;
        for (int m = 1; m <= 13; ++m)
            edges << Instant::fromDateTime(QDate(year + m / 13, m == 13 ? 1 : m, 1).startOfDay(zone));
        for (const QTimeZone::OffsetData &change :
             zone.transitions(QDate(year, 1, 1).startOfDay(zone), QDate(year + 1, 1, 1).startOfDay(zone)))
            edges << Instant::fromDateTime(change.atUtc);
        for (const Instant edge : edges)
            for (double by : {-3600.0, -0.0015, -0.001, -0.0004, 0.0, 0.0004, 0.001, 1800.0, 3600.0})
                expectSame(edge.addSeconds(by));
    }
    // Tens of thousands of years away: no month.
    EXPECT_EQ(FinanceYear::Months(2018, QTimeZone::utc()).of(Instant{-1e12}), 0);
}

// What a reader hears of the chart: the months that have settled money,
// each with what came in and went out, and nothing said of empty months.
TEST(FinanceChart, FiguresInWordsNameEachMonthWithMoney)
{
    using K = FinanceKind;
    using S = PaymentState;
    const QString nbsp(QChar(0x00a0));
    const struct {
        const char *what;
        QList<FinanceEntry> entries;
        QString said;
    } cases[] = {
        {"nothing settled", {entry(K::income, S::pending, 500, utcAt(2025, 3, 1))}, QStringLiteral("Sem movimentos liquidados.")},
        {"one month, both kinds",
         {entry(K::income, S::settled, 185000, utcAt(2025, 4, 2)), entry(K::expense, S::settled, 65000, utcAt(2025, 4, 1))},
         QStringLiteral("Abril: Entrada 1850,00") + nbsp + QStringLiteral("€ · Saída 650,00") + nbsp + QStringLiteral("€")},
        {"months in order, only the kinds they have",
         {entry(K::expense, S::settled, 1250, utcAt(2025, 12, 5)), entry(K::income, S::settled, 99, utcAt(2025, 3, 9))},
         QStringLiteral("Março: Entrada 0,99") + nbsp + QStringLiteral("€; Dezembro: Saída 12,50") + nbsp + QStringLiteral("€")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FinanceChartData::figures(FinanceChartData::points(c.entries, 2025, utc)), c.said) << c.what;
}
