#pragma once
// What the finance screen shows and the two changes it makes itself (the
// dashboard flag, archiving), without the screen: the visible list, the
// overdue test, the year choices, the card captions.
#include "finance/summary.h"

struct WorkspaceData;

namespace FinanceScreen {
// The calendar year of an instant in `zone`.
int yearOf(Instant at, const QTimeZone &zone = QTimeZone::systemTimeZone());
// The seven years the picker offers around `year`: year − 5 … year + 1.
QList<int> yearChoices(int year);

// The entries listed: those whose archived flag equals `archived`, whose
// reference date falls in `year`, and whose title followed directly by its
// entity contains `query` (any case; an empty query matches all), ordered
// by issue date, latest first, equal dates keeping book order.
QList<FinanceEntry> visible(const QList<FinanceEntry> &entries, bool archived, int year, const QString &query,
                            const QTimeZone &zone = QTimeZone::systemTimeZone());

// What the screen shows of a year, found in one walk over the entries: the
// year's totals (FinanceSummary), its chart's points
// (FinanceChartData::points) and the entries listed (visible), as their
// places in `entries`: a book's year can hold thousands, not copied.
struct YearShown {
    FinanceSummary summary;
    QList<FinanceChartPoint> points;
    QList<qsizetype> listed;
};
YearShown yearShown(const QList<FinanceEntry> &entries, bool archived, int year, const QString &query,
                    const QTimeZone &zone = QTimeZone::systemTimeZone());
// The entries at `listed`, copied in that order.
QList<FinanceEntry> listedEntries(const QList<FinanceEntry> &entries, const QList<qsizetype> &listed);

// A pending entry whose due date is before the start of today (in `zone`).
bool overdue(const FinanceEntry &entry, Instant now, const QTimeZone &zone = QTimeZone::systemTimeZone());
// The same for many entries against one day: the start of today, found
// once (finding the system's zone costs more than a card's other fields).
QDateTime startOfToday(Instant now, const QTimeZone &zone = QTimeZone::systemTimeZone());
bool overdueBefore(const FinanceEntry &entry, const QDateTime &todayStarts);

// A day as written on the cards and the grid: "13 de dez. de 2026".
QString dateText(Instant at);
// The card's second line: entity, category and issue date, the empty ones
// left out, joined by " · ".
QString caption(const FinanceEntry &entry);
// "Vencido · <due date>".
QString overdueText(const FinanceEntry &entry);
// What a card's buttons act on, as a reader hears it with each of them:
// the title, amount, kind, payment state and issue date, joined by " · ",
// so that two entries of the same title are told apart.
QString spokenEntry(const FinanceEntry &entry);

// The blank entry "Novo movimento" opens: income, pending, dated `now`.
FinanceEntry blankEntry(Instant now);

// Sets the space's dashboard flag (creating its book if needed).
void setShowOnDashboard(WorkspaceData &space, bool on);
// Inverts the archived flag of the first entry with the id in the space's
// book; the book is written back unchanged when none has it.
void toggleArchived(WorkspaceData &space, const QUuid &entryID);
} // namespace FinanceScreen
