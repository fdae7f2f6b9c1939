#pragma once
#include <QString>
#include <optional>

// Euro amounts held as signed counts of cents. Both directions are integer
// code: no floating point, no locale currency formatter.
namespace Money {
// The cents of a typed amount, or nothing for any text that is not an
// accepted amount: 0,01 to 1 000 000 000,99 euros, a decimal comma (dots
// may then group thousands) or a decimal point, at most two decimals, an
// optional "€" and ordinary spaces anywhere. Never rounds.
std::optional<qint64> parse(const QString &text);
// The amount as shown in Portugal: "1234,56 €", "12 345,67 €",
// "-12,50 €", grouped by no-break spaces from five integer digits on, and a
// no-break space before the euro sign.
QString format(qint64 cents);
} // namespace Money
