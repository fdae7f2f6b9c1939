#include "finance/summary.h"

#include "finance/money.h"

#include <QStringList>
#include <limits>

namespace FinanceYear {

Instant referenceDate(const FinanceEntry &entry)
{
    if (entry.state == PaymentState::settled && entry.paidDate)
        return *entry.paidDate;
    return entry.date;
}

QDate dateIn(Instant at, const QTimeZone &zone)
{
    return at.toUtc().toTimeZone(zone).date();
}

bool inYear(const FinanceEntry &entry, int year, const QTimeZone &zone)
{
    return dateIn(referenceDate(entry), zone).year() == year;
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (!__builtin_add_overflow(a, b, &out))
        return out;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

} // namespace FinanceYear

FinanceSummary::FinanceSummary(const QList<FinanceEntry> &entries, int year, const QTimeZone &zone)
{
    using FinanceYear::saturatingAdd;
    for (const FinanceEntry &e : entries) {
        if (e.archived || !FinanceYear::inYear(e, year, zone))
            continue;
        const bool income = e.kind == FinanceKind::income;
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
}

qint64 FinanceSummary::balance() const
{
    qint64 out = 0;
    if (!__builtin_sub_overflow(received, paid, &out))
        return out;
    return paid < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

QString FinanceChartPoint::id() const { return QString::number(month) + u'-' + FinanceKinds::label(kind); }

namespace FinanceChartData {

QList<FinanceChartPoint> points(const QList<FinanceEntry> &entries, int year, const QTimeZone &zone)
{
    const QList<FinanceKind> kinds = FinanceKinds::all();
    QList<FinanceChartPoint> out;
    out.reserve(12 * kinds.size());
    for (int m = 1; m <= 12; ++m)
        for (FinanceKind k : kinds)
            out.append({m, k, 0});
    // One pass: each counted entry goes to the point of its month and kind.
    for (const FinanceEntry &e : entries) {
        if (e.archived || e.state != PaymentState::settled)
            continue;
        const QDate day = FinanceYear::dateIn(FinanceYear::referenceDate(e), zone);
        if (day.year() != year)
            continue;
        const qsizetype at = (day.month() - 1) * kinds.size() + kinds.indexOf(e.kind);
        out[at].cents = FinanceYear::saturatingAdd(out[at].cents, e.cents);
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
    static const char *const months[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                         "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
    QStringList said;
    for (int month = 1; month <= 12; ++month) {
        QStringList amounts;
        for (const FinanceChartPoint &p : points)
            if (p.month == month && p.cents != 0)
                amounts << FinanceKinds::label(p.kind) + QLatin1Char(' ') + Money::format(p.cents);
        if (!amounts.isEmpty())
            said << QString::fromUtf8(months[month - 1]) + QStringLiteral(": ") + amounts.join(QStringLiteral(" · "));
    }
    return said.isEmpty() ? QStringLiteral("Sem movimentos liquidados.") : said.join(QStringLiteral("; "));
}

} // namespace FinanceChartData
