/*
 * Places entries in the months of a year and sums their cents into totals and chart points.
 * referenceDate picks the instant that counts, Months::of turns it into 1 to 12 or 0, and the two
 * add functions put the cents into one total or one point through saturatingAdd. The summary takes
 * every payment state, the chart only settled money. The chart finds a point by its position, so
 * the order emptyPoints builds must be kept.
 */
#include "finance/summary.h"

#include "finance/money.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace FinanceYear {

Instant referenceDate(const FinanceEntry &entry)
{
    // A settled entry without a payment date falls back to its issue date, and a payment date on
    // an entry in another state is ignored. Issued on 30 December and paid on 3 January, a settled
    // entry belongs to January.
    if (entry.state == PaymentState::settled && entry.paidDate)
        return *entry.paidDate;
    return entry.date;
}

QDate dateIn(Instant at, const QTimeZone &zone)
{
    return at.toUtc().toTimeZone(zone).date();
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (!__builtin_add_overflow(a, b, &out))
        return out;
    // A sum can overflow only when both numbers have the same sign, so the sign of `b` alone tells
    // which limit was passed.
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

namespace {
// A day and a half: farther than that from a month's first midnight, no
// shift of a zone's clock moves an instant's date across it.
constexpr qint64 kEdgeMSecs = 36LL * 3600 * 1000;
} // namespace

Months::Months(int year, const QTimeZone &zone) : m_year(year), m_zone(zone)
{
    for (int m = 0; m < 12; ++m)
        m_starts[m] = QDate(year, m + 1, 1).startOfDay(zone).toMSecsSinceEpoch();
    // The thirteenth start closes December: month m runs from m_starts[m - 1] up to, but not
    // including, m_starts[m].
    m_starts[12] = QDate(year + 1, 1, 1).startOfDay(zone).toMSecsSinceEpoch();
    // Where the clock keeps its offset around a month's first midnight, a
    // date there changes exactly at that midnight.
    for (int m = 0; m < 13; ++m)
        m_steady[m] = !zone.hasTransitions() ||
                      zone.transitions(QDateTime::fromMSecsSinceEpoch(m_starts[m] - kEdgeMSecs, Qt::UTC),
                                       QDateTime::fromMSecsSinceEpoch(m_starts[m] + kEdgeMSecs, Qt::UTC))
                          .isEmpty();
}

int Months::of(Instant at) const
{
    // The instant's milliseconds as Instant::toDateTime rounds them; one too
    // far out for them is placed as dateIn places it.
    const double whole = std::floor(at.seconds * 1000.0 + 0.5);
    // Written as a negated "less than" so that NaN, which fails every comparison, takes this
    // branch too. Neither NaN nor a huge value may reach the cast to qint64 below, where the
    // result would be undefined.
    if (!(std::abs(whole) < 1e15)) {
        const QDate day = dateIn(at, m_zone);
        return day.year() == m_year ? day.month() : 0;
    }
    // Moves the count from Instant's own reference moment to 1970, the base m_starts uses.
    const qint64 ms = qint64(whole) + Instant::referenceMSecs;
    // The margin leaves instants just outside the year to the edge test below, since a clock
    // change there may still give them a date inside it.
    if (ms < m_starts[0] - kEdgeMSecs || ms >= m_starts[12] + kEdgeMSecs)
        return 0;
    // Finds the first start strictly later than `ms`, so an instant exactly on a start belongs to
    // the month it opens: at m_starts[2], the first of March, `after` is m_starts + 3 and the
    // month is 3.
    const qint64 *after = std::upper_bound(m_starts, m_starts + 13, ms);
    const qsizetype month = after - m_starts; // 0 before the year, 13 after it
    // Looks at the start behind the instant and the one ahead. The bounds on `month` keep the
    // index inside the array: 0 has no start behind it, 13 none ahead.
    const bool nearEdge = (month > 0 && ms - m_starts[month - 1] < kEdgeMSecs && !m_steady[month - 1]) ||
                          (month < 13 && m_starts[month] - ms <= kEdgeMSecs && !m_steady[month]);
    if (nearEdge) {
        const QDate day = dateIn(at, m_zone);
        return day.year() == m_year ? day.month() : 0;
    }
    return month >= 1 && month <= 12 ? int(month) : 0;
}

} // namespace FinanceYear

FinanceSummary::FinanceSummary(const QList<FinanceEntry> &entries, int year, const QTimeZone &zone)
{
    using FinanceYear::saturatingAdd;
    const FinanceYear::Months months(year, zone);
    for (const FinanceEntry &e : entries) {
        // add() checks neither the archived flag nor the year, so both are tested before calling
        // it.
        if (e.archived || months.of(e) == 0)
            continue;
        add(e);
    }
}

void FinanceSummary::add(const FinanceEntry &e)
{
    using FinanceYear::saturatingAdd;
    const bool income = e.kind == FinanceKind::income;
    // Each state must set this pointer: a new PaymentState without a case below would leave it
    // null when it is written through.
    qint64 *total = nullptr;
    switch (e.state) {
    case PaymentState::pending:
        total = income ? &receivable : &payable;
        break;
    case PaymentState::settled:
        total = income ? &received : &paid;
        break;
    case PaymentState::unknown:
        total = &unknown;
        break;
    }
    *total = saturatingAdd(*total, e.cents);
}

qint64 FinanceSummary::balance() const
{
    qint64 out = 0;
    if (!__builtin_sub_overflow(received, paid, &out))
        return out;
    // A difference overflows only when the signs differ: taking away a negative `paid` passes the
    // upper limit, a positive one the lower.
    return paid < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

QString FinanceChartPoint::id() const { return QString::number(month) + u'-' + FinanceKinds::label(kind); }

namespace FinanceChartData {

QList<FinanceChartPoint> emptyPoints()
{
    const QList<FinanceKind> kinds = FinanceKinds::all();
    QList<FinanceChartPoint> out;
    out.reserve(12 * kinds.size());
    for (int m = 1; m <= 12; ++m)
        for (FinanceKind k : kinds)
            out.append({m, k, 0});
    return out;
}

void add(QList<FinanceChartPoint> &points, const FinanceEntry &e, int month)
{
    // Month 0, which Months::of gives outside the year, ends here, so points() can pass its result
    // on unchecked.
    if (e.state != PaymentState::settled || month < 1 || month > 12)
        return;
    static const QList<FinanceKind> kinds = FinanceKinds::all();
    // Months come first and kinds within them: with income then expense, a March expense goes to
    // (3 - 1) * 2 + 1 = 5. `points` must therefore be laid out as emptyPoints makes it.
    const qsizetype at = (month - 1) * kinds.size() + kinds.indexOf(e.kind);
    points[at].cents = FinanceYear::saturatingAdd(points[at].cents, e.cents);
}

QList<FinanceChartPoint> points(const QList<FinanceEntry> &entries, int year, const QTimeZone &zone)
{
    QList<FinanceChartPoint> out = emptyPoints();
    // One pass: each counted entry goes to the point of its month and kind.
    const FinanceYear::Months months(year, zone);
    for (const FinanceEntry &e : entries) {
        // add() does not look at the archived flag. It does test for settled, but testing here
        // first saves working out a month for entries that would not count.
        if (e.archived || e.state != PaymentState::settled)
            continue;
        add(out, e, months.of(e));
    }
    return out;
}

QString monthLabel(int month)
{
    static const char *const names[] = {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun",
                                        "Jul", "Ago", "Set", "Out", "Nov", "Dez"};
    if (month < 1 || month > 12)
        return {};
    return QString::fromLatin1(names[month - 1]);
}

QString figures(const QList<FinanceChartPoint> &points)
{
    // Unlike the short labels, these include a letter outside ASCII, so they are read as UTF-8
    // below.
    static const char *const months[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                         "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
    QStringList said;
    for (int month = 1; month <= 12; ++month) {
        QStringList amounts;
        // Searches by month rather than by position, so the months are said in calendar order
        // however the points are arranged; kinds keep their order in the list.
        for (const FinanceChartPoint &p : points)
            if (p.month == month && p.cents != 0)
                amounts << FinanceKinds::label(p.kind) + QLatin1Char(' ') + Money::format(p.cents);
        if (!amounts.isEmpty())
            said << QString::fromUtf8(months[month - 1]) + QStringLiteral(": ") + amounts.join(QStringLiteral(" · "));
    }
    return said.isEmpty() ? QStringLiteral("Sem movimentos liquidados.") : said.join(QStringLiteral("; "));
}

} // namespace FinanceChartData
