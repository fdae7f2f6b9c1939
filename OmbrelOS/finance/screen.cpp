/*
 * Picks, orders and describes the entries shown for one year, and writes two kinds of change into
 * the space's book. The filters place entries with FinanceYear::Months, gather their positions in
 * the given list and have order() sort those positions, so no entry is copied until listedEntries.
 * Positions hold only for the list they were found in: hand listedEntries that same list,
 * unchanged. Both overdue tests end in one comparison with the start of the day.
 */
#include "finance/screen.h"

#include "core/date_text.h"
#include "core/text.h"
#include "finance/book.h"
#include "finance/money.h"

#include <algorithm>

namespace FinanceScreen {

// The places `listed` in `entries`, latest issue date first (equal dates
// keep book order).
static void order(const QList<FinanceEntry> &entries, QList<qsizetype> &listed);

int yearOf(Instant at, const QTimeZone &zone) { return FinanceYear::dateIn(at, zone).year(); }

QList<int> yearChoices(int year)
{
    // Both ends are included: 2026 gives 2021 to 2027, earliest first.
    QList<int> out;
    for (int y = year - 5; y <= year + 1; ++y)
        out.append(y);
    return out;
}

QList<FinanceEntry> visible(const QList<FinanceEntry> &entries, bool archived, int year, const QString &query,
                            const QTimeZone &zone)
{
    // The entries listed are found first and copied once into a list of
    // their number: a list grown one entry at a time copies them again
    // each time it grows.
    QList<qsizetype> listed;
    const FinanceYear::Months months(year, zone);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const FinanceEntry &e = entries.at(i);
        // A month of 0 means outside the year, so this is the year test too. It goes by the
        // reference date: an entry issued in December 2025 and settled in January 2026 is listed
        // under 2026, while order() still sorts it by its December issue date.
        if (e.archived != archived || months.of(e) == 0)
            continue;
        if (!query.isEmpty() && !Text::containsFolded(e.title + e.entity, query))
            continue;
        listed.append(i);
    }
    order(entries, listed);
    return listedEntries(entries, listed);
}

YearShown yearShown(const QList<FinanceEntry> &entries, bool archived, int year, const QString &query,
                    const QTimeZone &zone)
{
    // Each entry's month is found once for the three.
    YearShown out;
    out.points = FinanceChartData::emptyPoints();
    QList<qsizetype> listed;
    const FinanceYear::Months months(year, zone);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const FinanceEntry &e = entries.at(i);
        const int month = months.of(e);
        if (month == 0)
            continue;
        // Totals and chart take the year's unarchived entries whatever `archived` and `query` ask
        // for: a search or a look at the archive narrows the list below and leaves the figures as
        // they were.
        if (!e.archived) {
            out.summary.add(e);
            FinanceChartData::add(out.points, e, month);
        }
        if (e.archived == archived && (query.isEmpty() || Text::containsFolded(e.title + e.entity, query)))
            listed.append(i);
    }
    order(entries, listed);
    out.listed = std::move(listed);
    return out;
}

QList<FinanceEntry> listedEntries(const QList<FinanceEntry> &entries, const QList<qsizetype> &listed)
{
    QList<FinanceEntry> out;
    out.reserve(listed.size());
    for (qsizetype i : listed)
        out.append(entries.at(i));
    return out;
}

static void order(const QList<FinanceEntry> &entries, QList<qsizetype> &listed)
{
    // Strictly later, so equal dates count as already in order: the sorted check accepts them and
    // the stable sort leaves them as found. Places 3 and 7 with the same date stay 3, 7. Both
    // algorithms need a strict order, which >= would not be.
    const auto later = [&entries](qsizetype a, qsizetype b) { return entries.at(a).date > entries.at(b).date; };
    // A book kept latest first is listed as it is.
    if (!std::is_sorted(listed.cbegin(), listed.cend(), later))
        std::stable_sort(listed.begin(), listed.end(), later);
}

bool overdue(const FinanceEntry &entry, Instant now, const QTimeZone &zone)
{
    // Settles the entries that cannot be overdue before the start of the day is worked out.
    // overdueBefore repeats the test because it can also be called on its own.
    if (!entry.due || entry.state != PaymentState::pending)
        return false;
    return overdueBefore(entry, startOfToday(now, zone));
}

QDateTime startOfToday(Instant now, const QTimeZone &zone) { return FinanceYear::dateIn(now, zone).startOfDay(zone); }

bool overdueBefore(const FinanceEntry &entry, const QDateTime &todayStarts)
{
    // Strict, so an entry due at 23:59 yesterday is overdue, while one due at any hour today is
    // not, even once that hour has passed.
    return entry.due && entry.state == PaymentState::pending && entry.due->toUtc() < todayStarts;
}

QString dateText(Instant at) { return Text::abbreviatedDate(at); }

QString caption(const FinanceEntry &entry)
{
    QStringList pieces;
    for (const QString &p : {entry.entity, entry.category, dateText(entry.date)})
        if (!p.isEmpty())
            pieces << p;
    return pieces.join(QStringLiteral(" · "));
}

QString overdueText(const FinanceEntry &entry)
{
    return QStringLiteral("Vencido · ") + (entry.due ? dateText(*entry.due) : QString());
}

QString spokenEntry(const FinanceEntry &entry)
{
    QStringList pieces;
    if (!entry.title.isEmpty())
        pieces << entry.title;
    pieces << Money::format(entry.cents) << FinanceKinds::label(entry.kind) << PaymentStates::label(entry.state)
           << dateText(entry.date);
    return pieces.join(QStringLiteral(" · "));
}

FinanceEntry blankEntry(Instant now) { return FinanceEntry(QString(), 0, FinanceKind::income, now); }

void setShowOnDashboard(WorkspaceData &space, bool on)
{
    FinanceBook::editFinance(space, [on](FinanceData &book) { book.showOnDashboard = on; });
}

void toggleArchived(WorkspaceData &space, const QUuid &entryID)
{
    FinanceBook::editFinance(space, [&entryID](FinanceData &book) {
        for (FinanceEntry &e : book.entries)
            if (e.id == entryID) {
                e.archived = !e.archived;
                // Leaves only the lambda, and keeps a second entry with the same id from being
                // flipped too.
                return;
            }
    });
}

} // namespace FinanceScreen
