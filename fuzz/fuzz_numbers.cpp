// Arbitrary text as a typed amount of money, a table number and a table
// date: each reader either refuses it or gives a value that prints back to
// text it reads again as the same value.
#include "core/decimal.h"
#include "finance/money.h"
#include "tables/cells.h"

#include <cstdio>
#include <cstdlib>

namespace {
[[noreturn]] void failed(const char *what, const QString &text)
{
    std::fprintf(stderr, "%s: %s\n", what, text.toUtf8().constData());
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    if (const std::optional<qint64> cents = Money::parse(text)) {
        // Typed back as the user reads it: no-break spaces become spaces.
        QString shown = Money::format(*cents);
        shown.replace(QChar(0x00A0), QLatin1Char(' '));
        const std::optional<qint64> again = Money::parse(shown);
        if (again != cents)
            failed("an amount does not read back from its own text", text);
    }
    if (const std::optional<Decimal> number = Decimal::parse(text)) {
        const QString shown = number->toString();
        const std::optional<Decimal> again = Decimal::parse(shown);
        if (!number->isNaN() && (!again || again->toString() != shown))
            failed("a number does not read back from its own text", text);
        // Arithmetic on anything the reader accepts stays defined.
        (void)(*number * *number + *number).toString();
    }
    if (const std::optional<Instant> at = TableCells::parseDate(text)) {
        if (TableCells::parseDate(TableCells::dateText(*at)) != at)
            failed("a date does not read back from its own text", text);
    }
    return 0;
}
