/*
 * Ties the finance enums to their labels and merges imported documents into a book while keeping
 * what the user decided. Each label table serves both the label functions and the JSON code, so
 * changing a label also changes what is stored and recognised. Imports match on `externalID`
 * alone.
 */
#include "finance/finance.h"
#include "core/json_impl.h"

#include <QSet>

namespace {
const json::EnumTable<FinanceKind, 2> kindTable{{
    {FinanceKind::income, u"Entrada"},
    {FinanceKind::expense, u"Saída"},
}};
const json::EnumTable<PaymentState, 3> stateTable{{
    {PaymentState::pending, u"Pendente"},
    {PaymentState::settled, u"Liquidado"},
    {PaymentState::unknown, u"Por confirmar"},
}};
} // namespace

namespace FinanceKinds {
QString label(FinanceKind k) { return kindTable.text(k); }
std::optional<FinanceKind> from(const QString &label) { return kindTable.from(label); }
QList<FinanceKind> all() { return kindTable.all(); }
} // namespace FinanceKinds

namespace PaymentStates {
QString label(PaymentState s) { return stateTable.text(s); }
std::optional<PaymentState> from(const QString &label) { return stateTable.from(label); }
QList<PaymentState> all() { return stateTable.all(); }
} // namespace PaymentStates

FinanceEntry::FinanceEntry(QString title, qint64 cents, FinanceKind kind, Instant date)
    : id(newId()), title(std::move(title)), cents(cents), kind(kind), date(date)
{
}

void FinanceData::importEntries(const QList<FinanceEntry> &incoming, const QStringList &archiveIDs, Instant now)
{
    const QSet<QString> archiveKeys(archiveIDs.cbegin(), archiveIDs.cend());
    // Runs before the merge, which keeps the archived flag: a stored key in both lists ends up
    // archived with refreshed data. Entries appended below are not touched by it.
    for (FinanceEntry &e : entries)
        if (e.externalID && archiveKeys.contains(*e.externalID))
            e.archived = true;

    for (const FinanceEntry &in : incoming) {
        qsizetype at = -1;
        // An entry without a key matches nothing, so importing it twice gives two entries.
        if (in.externalID) {
            // Also sees entries appended earlier in this call, so two incoming ones with the same
            // new key end as one.
            for (qsizetype i = 0; i < entries.size(); ++i) {
                if (entries[i].externalID == in.externalID) {
                    at = i;
                    break;
                }
            }
        }
        if (at < 0) {
            entries.append(in);
            continue;
        }
        // The document's own data is refreshed; what the user decided stays.
        const FinanceEntry &kept = entries[at];
        FinanceEntry merged = in;
        // The id stays, so references to the stored entry still hold.
        merged.id = kept.id;
        merged.state = kept.state;
        merged.paidDate = kept.paidDate;
        merged.projectID = kept.projectID;
        merged.clientID = kept.clientID;
        merged.archived = kept.archived;
        entries[at] = std::move(merged);
    }
    // Set even when nothing came in.
    importedAt = now;
}

void json::write(Writer &w, FinanceKind v) { writeEnum(w, v, kindTable); }
void json::read(Value &v, FinanceKind &out, Context &c) { readEnum(v, out, c, kindTable); }
void json::write(Writer &w, PaymentState v) { writeEnum(w, v, stateTable); }
void json::read(Value &v, PaymentState &out, Context &c) { readEnum(v, out, c, stateTable); }

JSON_RECORD_IMPL(FinanceEntry)
JSON_RECORD_IMPL(FinanceData)

RECORD_MEMBERS_IMPL(FinanceEntry)

FinanceData::FinanceData() = default;
RECORD_MEMBERS_IMPL(FinanceData)
