#pragma once
// The year's figures of a finance book, computed on demand and never
// stored: the five totals of a year and the settled money of each month.
// Every date is placed in a calendar year and month of a time zone, by
// default the user's own; tests pass another.
#include "finance/finance.h"

#include <QTimeZone>

namespace FinanceYear {
// The date that places an entry in a year and a month: the payment date of
// a settled entry that has one, otherwise its issue date. The due date
// never counts.
Instant referenceDate(const FinanceEntry &entry);
// The calendar date of an instant in `zone`.
QDate dateIn(Instant at, const QTimeZone &zone = QTimeZone::systemTimeZone());
// Adds without leaving the 64-bit range: a sum that would pass it stays at
// the limit.
qint64 saturatingAdd(qint64 a, qint64 b);

// The months of one calendar year of a zone, for placing many entries: an
// instant is placed by comparing it with the instants the months begin at,
// and only an instant within a day and a half of a month's edge where the
// zone's clock changes in those days is turned into a date of the zone
// (where a clock turned back at midnight may make a date come twice). It
// places every instant as dateIn does.
class Months {
public:
    Months(int year, const QTimeZone &zone = QTimeZone::systemTimeZone());
    // The month (1 to 12) of the year the instant falls in, 0 outside it.
    int of(Instant at) const;
    int of(const FinanceEntry &entry) const { return of(referenceDate(entry)); }

private:
    int m_year;
    QTimeZone m_zone;
    qint64 m_starts[13]; // milliseconds since 1970 of each month's first midnight, then the next year's
    bool m_steady[13];   // no change of the zone's clock within a day and a half of that midnight
};
} // namespace FinanceYear

// The five totals of a year over some entries. Archived entries count
// nowhere; nothing is netted.
struct FinanceSummary {
    qint64 received = 0;   // settled income
    qint64 paid = 0;       // settled expense
    qint64 receivable = 0; // pending income
    qint64 payable = 0;    // pending expense
    qint64 unknown = 0;    // unconfirmed, income and expense alike

    FinanceSummary() = default;
    FinanceSummary(const QList<FinanceEntry> &entries, int year,
                   const QTimeZone &zone = QTimeZone::systemTimeZone());

    // Received minus paid, held at the 64-bit limits.
    qint64 balance() const;
    // Counts one entry of the year, not archived, into its total.
    void add(const FinanceEntry &entry);

    bool operator==(const FinanceSummary &) const = default;
};

// One bar of the monthly chart: the settled money of one kind in one month.
struct FinanceChartPoint {
    int month = 1; // 1 to 12
    FinanceKind kind = FinanceKind::income;
    qint64 cents = 0;

    // "<month>-<kind label>", as "1-Entrada": unique among a year's points.
    QString id() const;
    bool operator==(const FinanceChartPoint &) const = default;
};

namespace FinanceChartData {
// The 24 points of a year: for each month in order, income then expense,
// summing the settled, not archived entries whose reference date falls in
// that month of that year in `zone`. Months without entries give 0.
QList<FinanceChartPoint> points(const QList<FinanceEntry> &entries, int year,
                                const QTimeZone &zone = QTimeZone::systemTimeZone());
// The same points, all at 0, and one entry of `month` of the year, not
// archived, added to its point when it is settled: for a walk over the
// entries that works out more than the chart.
QList<FinanceChartPoint> emptyPoints();
void add(QList<FinanceChartPoint> &points, const FinanceEntry &entry, int month);
// The axis label of month 1 to 12 ("Jan" … "Dez"); empty for any other.
QString monthLabel(int month);
// The chart's figures in words, for a reader who cannot see the bars: each
// month that has settled money, in order, with what came in and what went
// out ("Abril: Entrada 1850,00 € · Saída 650,00 €"), months apart by "; ".
// "Sem movimentos liquidados." when no month has any.
QString figures(const QList<FinanceChartPoint> &points);
} // namespace FinanceChartData
