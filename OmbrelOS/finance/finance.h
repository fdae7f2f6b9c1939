#pragma once
#include "core/json_fwd.h"

#include <QStringList>

// Direction of the money of an entry.
enum class FinanceKind { income, expense };
// Whether an entry was paid; `unknown` for imported documents whose
// source does not say.
enum class PaymentState { pending, settled, unknown };

// The label is the stored value, the identity and the text shown.
namespace FinanceKinds {
QString label(FinanceKind k);
std::optional<FinanceKind> from(const QString &label);
QList<FinanceKind> all();
} // namespace FinanceKinds

namespace PaymentStates {
QString label(PaymentState s);
std::optional<PaymentState> from(const QString &label);
QList<PaymentState> all();
} // namespace PaymentStates

// One money movement or document of a space's finance book. The amount is
// unsigned in meaning: `kind` gives the direction.
struct FinanceEntry {
    QUuid id;
    QString title;
    qint64 cents = 0;
    FinanceKind kind = FinanceKind::income;
    PaymentState state = PaymentState::pending;
    Instant date;
    std::optional<Instant> due;
    std::optional<Instant> paidDate;
    QString category = QStringLiteral("Geral");
    QString entity;
    std::optional<QString> externalID; // key in the source it was imported from
    std::optional<QUuid> projectID;
    std::optional<QUuid> clientID;
    bool archived = false;

    FinanceEntry() = default; // blank, for reading
    // A new pending entry dated now unless `date` is given.
    FinanceEntry(QString title, qint64 cents, FinanceKind kind, Instant date);
    RECORD_MEMBERS(FinanceEntry)

    template <class F>
    static void fields(F &&f)
    {
        f("id", &FinanceEntry::id);
        f("title", &FinanceEntry::title);
        f("cents", &FinanceEntry::cents);
        f("kind", &FinanceEntry::kind);
        f("state", &FinanceEntry::state);
        f("date", &FinanceEntry::date);
        f("due", &FinanceEntry::due);
        f("paidDate", &FinanceEntry::paidDate);
        f("category", &FinanceEntry::category);
        f("entity", &FinanceEntry::entity);
        f("externalID", &FinanceEntry::externalID);
        f("projectID", &FinanceEntry::projectID);
        f("clientID", &FinanceEntry::clientID);
        f("archived", &FinanceEntry::archived);
    }
};

// The finance book of one space. A default-made value is the empty book.
struct FinanceData {
    QList<FinanceEntry> entries;
    bool showOnDashboard = false;
    std::optional<qint64> companyID;   // company of the last import, in the invoicing service
    std::optional<QString> companyName;
    std::optional<Instant> importedAt; // when a merge last ran

    // Merges imported entries. Stored entries whose key is in `archiveIDs`
    // are archived first; then each incoming entry with a key replaces, in
    // place, the first entry with the same key (keeping that entry's id,
    // state, payment date, project, client and archived flag), and every
    // other incoming entry is appended. Sets `importedAt` to `now`.
    void importEntries(const QList<FinanceEntry> &incoming, const QStringList &archiveIDs, Instant now);
    FinanceData();
    RECORD_MEMBERS(FinanceData)

    template <class F>
    static void fields(F &&f)
    {
        f("entries", &FinanceData::entries);
        f("showOnDashboard", &FinanceData::showOnDashboard);
        f("companyID", &FinanceData::companyID);
        f("companyName", &FinanceData::companyName);
        f("importedAt", &FinanceData::importedAt);
    }
};

namespace json {
void write(Writer &w, FinanceKind v);
void read(Value &v, FinanceKind &out, Context &c);
void write(Writer &w, PaymentState v);
void read(Value &v, PaymentState &out, Context &c);
} // namespace json
JSON_RECORD(FinanceEntry)
JSON_RECORD(FinanceData)
