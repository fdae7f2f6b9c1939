#pragma once
// The finance entry editor without its screen: the working copy of one
// entry, the amount as typed, the links and dates as the form holds them,
// and the one save that writes the entry into a space's book through the
// store. Nothing reaches the world before `save()` succeeds.
//
// Links are held as the upper-case text of the record's id, the empty text
// meaning none; they become ids only when saved.
#include "finance/finance.h"

#include <QUuid>
#include <optional>

class Store;

// One row of a picker: what it shows and the id text it stands for.
struct FinanceChoice {
    QString label;
    QString tag;
    bool operator==(const FinanceChoice &) const = default;
};

class FinanceEditorModel {
public:
    // Fills the working copy from `entry`; the current moment (for a due or
    // payment date the entry does not have yet) is the store's clock.
    FinanceEditorModel(Store &store, FinanceEntry entry, std::optional<QUuid> spaceID);

    // The amount as the form first shows it: empty for 0 cents, otherwise
    // the exact decimal value with a point and no grouping, trailing zeros
    // dropped: 1250 → "12.5", 1200 → "12", 5 → "0.05", -1250 → "-12.5".
    static QString amountText(qint64 cents);
    static QString validationText();

    const FinanceEntry &entry() const { return m_entry; }
    const std::optional<QUuid> &spaceID() const { return m_spaceID; }

    // ---- The form ----
    FinanceEntry value; // title, kind, entity, category, date and state are edited here
    QString amount;
    QString project;
    QString client;
    bool hasDue = false;
    Instant due;
    Instant paid;
    QString error; // the last failed save; empty shows nothing
    // The field the last failed save refused first, where one answers for it.
    enum class Field { none, title, amount };
    Field errorField = Field::none;

    bool imported() const { return bool(value.externalID); } // the kind is then fixed
    bool showsPaidDate() const { return value.state == PaymentState::settled; }

    // ---- Read from the store's current world on every call ----
    QString spaceName() const; // the active space's name
    // "Sem associação" first, then every project (clients) of the active
    // space in stored order, archived ones included.
    QList<FinanceChoice> projectOptions() const;
    QList<FinanceChoice> clientOptions() const;

    // Checks the space, the amount and the description, applies the links
    // and dates to the working copy and commits it into the space's book
    // (replacing the entry with its id in place, or appending). False with
    // `error` set when nothing was stored.
    bool save();

private:
    Store &m_store;
    FinanceEntry m_entry;
    std::optional<QUuid> m_spaceID;
};
