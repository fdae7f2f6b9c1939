// What a date field makes of the texts people type: the day they meant, or
// a line saying why the text is not one. Never a day nobody wrote.
#include "testing.h"

#include "core/typed_date.h"

TEST(TypedDate, ReadsTheDayAsWrittenOrRefusesIt)
{
    const QString notADate = QStringLiteral("Não é uma data. Escreve dia/mês/ano, por exemplo 05/01/2027.");
    const QString noYear = QStringLiteral("Falta o ano. Escreve dia/mês/ano, por exemplo 05/01/2027.");
    const struct {
        const char *typed;
        QDate day;
        QString refusal;
    } cases[] = {
        // numbers, with every separator, one or two digits, a two-digit year
        {"05/01/2027", QDate(2027, 1, 5), {}},
        {"5/1/2027", QDate(2027, 1, 5), {}},
        {"5/1/27", QDate(2027, 1, 5), {}},
        {"5-1-2027", QDate(2027, 1, 5), {}},
        {"5.1.2027", QDate(2027, 1, 5), {}},
        {" 5 1 2027 ", QDate(2027, 1, 5), {}},
        {"31/12/26", QDate(2026, 12, 31), {}},
        {"05012027", QDate(2027, 1, 5), {}},
        {"050127", QDate(2027, 1, 5), {}},
        {"29/02/2028", QDate(2028, 2, 29), {}},
        {"01/01/1999", QDate(1999, 1, 1), {}},
        {"2027-01-05", QDate(2027, 1, 5), {}},
        // the month by its Portuguese name or abbreviation
        {"5 jan 2027", QDate(2027, 1, 5), {}},
        {"30 out. 2027", QDate(2027, 10, 30), {}},
        {"5 de janeiro de 2027", QDate(2027, 1, 5), {}},
        {"5 de dez. de 2026", QDate(2026, 12, 5), {}},
        {"1 Março 27", QDate(2027, 3, 1), {}},
        {"1 marco 2027", QDate(2027, 3, 1), {}},
        {"7 SET 2027", QDate(2027, 9, 7), {}},
        // days that do not exist are refused, not moved
        {"31/02/2027", {}, QStringLiteral("O dia 31 não existe em fevereiro de 2027, que tem 28 dias.")},
        {"29/02/2027", {}, QStringLiteral("O dia 29 não existe em fevereiro de 2027, que tem 28 dias.")},
        {"31/04/2027", {}, QStringLiteral("O dia 31 não existe em abril de 2027, que tem 30 dias.")},
        {"0/1/2027", {}, QStringLiteral("O dia 0 não existe em janeiro de 2027, que tem 31 dias.")},
        {"31 fev 2027", {}, QStringLiteral("O dia 31 não existe em fevereiro de 2027, que tem 28 dias.")},
        {"5/13/2027", {}, QStringLiteral("O mês 13 não existe: os meses vão de 1 a 12.")},
        {"5/0/2027", {}, QStringLiteral("O mês 0 não existe: os meses vão de 1 a 12.")},
        {"00/00/0000", {}, QStringLiteral("O ano 0000 não serve: escreve-o com 4 algarismos (2027) ou com 2 (27).")},
        {"5/1/202", {}, QStringLiteral("O ano 202 não serve: escreve-o com 4 algarismos (2027) ou com 2 (27).")},
        {"5/1/20270", {}, QStringLiteral("O ano 20270 não serve: escreve-o com 4 algarismos (2027) ou com 2 (27).")},
        // a year left out is not guessed
        {"5/1", {}, noYear},
        {"5 jan", {}, noYear},
        // text that is not a date
        {"amanhã", {}, notADate},
        {"5 jan 2027 10:00", {}, notADate},
        {"jan 5 2027", {}, notADate},
        {"5 jan fev 2027", {}, notADate},
        {"5/1/2027/3", {}, notADate},
        {"123/1/2027", {}, notADate},
        {"5", {}, notADate},
        {"١/١/٢٠٢٧", {}, notADate},
    };
    for (const auto &c : cases) {
        const Text::TypedDate read = Text::readTypedDate(QString::fromUtf8(c.typed));
        EXPECT_EQ(read.day, c.day) << c.typed;
        EXPECT_EQ(read.refusal, c.refusal) << c.typed;
    }

    // Nothing typed is neither a date nor a refusal: the field decides.
    EXPECT_TRUE(Text::readTypedDate(QStringLiteral("  ")).isEmpty());
    EXPECT_FALSE(Text::readTypedDate(QStringLiteral("5/1")).isEmpty());
    EXPECT_EQ(Text::fieldDate(QDate(2027, 1, 5)), QStringLiteral("05/01/2027"));
}

// A time typed so far over an hour field's whole text: the time it begins,
// and whether its minutes are all there.
TEST(TypedTime, ReadsTheTimeTypedSoFar)
{
    const struct {
        const char *typed;
        QTime time; // invalid: no time begins so
        bool whole;
    } cases[] = {
        {"1", QTime(1, 0), false},     {"10", QTime(10, 0), false},   {"10:", QTime(10, 0), false},
        {"10:0", QTime(10, 0), false}, {"10:00", QTime(10, 0), true}, {"9:30", QTime(9, 30), true},
        {"93", QTime(9, 3), false},    {"930", QTime(9, 30), true},   {"100", QTime(10, 0), false},
        {"1000", QTime(10, 0), true},  {"23h59", QTime(23, 59), true}, {"7.05", QTime(7, 5), true},
        {"25:00", QTime(), false},     {"10:75", QTime(), false},     {":30", QTime(), false},
        {"10:000", QTime(), false},
    };
    for (const auto &c : cases) {
        const Text::TypedTime read = Text::readTypedTime(QString::fromLatin1(c.typed));
        EXPECT_EQ(read.time, c.time) << c.typed;
        EXPECT_EQ(read.whole, c.whole) << c.typed;
    }
}
