#pragma once
// What a cell of each kind holds as text and which choices its editor
// offers: the date text form, the flag texts, and the entries of the state,
// agent, client and project pickers. Screen-free, so the rules are tested
// without widgets.
#include "core/instant.h"
#include "tables/table.h"

#include <QList>
#include <utility>

struct WorkspaceData;
struct Bot;

namespace TableCells {

// A (label, stored value) entry of a cell's picker.
using Entry = std::pair<QString, QString>;

// The internet date-time form in UTC, whole seconds: 2025-03-05T14:30:00Z.
QString dateText(Instant at);
// The instant of a date text, read strictly: four-digit year, month, day,
// "T", hours, minutes and seconds, then "Z" or an offset "+01:00". A date
// without a time, fractional seconds, or any other form is not a date.
std::optional<Instant> parseDate(const QString &text);

inline const QString checked = QStringLiteral("true");
inline const QString unchecked = QStringLiteral("false");
// Only the exact text "true" shows checked.
inline bool isChecked(const QString &text) { return text == checked; }

// The text kept for the user as agent.
inline const QString you = QStringLiteral("Tu");

QList<Entry> statusEntries();
// "—", "Eu" (stored "Tu"), then every agent in stored order, suspended ones
// included.
QList<Entry> agentEntries(const QList<Bot> &agents);
// "—", then every client in stored order, archived ones included.
QList<Entry> clientEntries(const WorkspaceData &data);
// "—", then every project in stored order, archived ones included.
QList<Entry> projectEntries(const WorkspaceData &data);
// "Escolher coluna", then every number and money column of `columns`.
QList<Entry> operandEntries(const QList<WorkColumn> &columns);

// What a calculated cell shows: its value as plain decimal text, or "—".
QString formulaText(const WorkRow &row, const WorkColumn &column, const QList<WorkColumn> &columns);

} // namespace TableCells
