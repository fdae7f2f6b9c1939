/*
 * Reads dates and times typed by hand into QDate and QTime values, or says why a date cannot be
 * read. A date passes through three stages: partsOf() cuts the folded text into digit runs and
 * month words, written() decides which part is day, month or year, and readTypedDate() checks the
 * numbers against the calendar. A refusal at a later stage carries its own message to the user.
 * Times take a separate, shorter path that also accepts unfinished typing.
 */
#include "core/typed_date.h"

#include "core/date_text.h"

#include <QList>
#include <algorithm>
#include <optional>
#include <variant>

namespace {

QString notADate() { return QStringLiteral("Não é uma data. Escreve dia/mês/ano, por exemplo 05/01/2027."); }

QString missingYear() { return QStringLiteral("Falta o ano. Escreve dia/mês/ano, por exemplo 05/01/2027."); }

// Lower case and without accents, so "Março", "março" and "marco" are one word.
QString folded(const QString &text)
{
    QString out;
    // NFD splits "ç" into "c" and a combining cedilla, a non-spacing mark, which is then dropped.
    for (const QChar c : text.toLower().normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out;
}

// The month a folded word names, by its whole name or its three-letter
// abbreviation; 0 for any other word.
int monthNamed(const QString &word)
{
    // Spelt as folded() leaves them, hence "marco". The first three letters differ in all twelve,
    // so an abbreviation names one month; "sete" matches neither form and gives 0.
    static const char *const names[] = {"janeiro", "fevereiro", "marco",    "abril",   "maio",     "junho",
                                        "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
    for (int m = 0; m < 12; ++m) {
        const QLatin1StringView name(names[m]);
        if (word == name || word == name.first(3))
            return m + 1;
    }
    return 0;
}

struct Part {
    QString text;
    int month = 0; // a month named by a word; 0 for digits
};

// The parts of a typed date: runs of digits and month words, apart by the
// separators people type. Nothing when the text holds anything else.
std::optional<QList<Part>> partsOf(const QString &text)
{
    const QString s = folded(text);
    QList<Part> parts;
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s.at(i);
        if (c == u'/' || c == u'-' || c == u'.' || c == u',' || c.isSpace()) {
            ++i;
            continue;
        }
        const bool digits = c >= u'0' && c <= u'9';
        if (!digits && !c.isLetter())
            return std::nullopt;
        qsizetype end = i;
        // A run ends where its kind of character does, so "5jan2027" splits into 5, jan and 2027
        // without separators. The character at i belongs to the run, so the outer loop moves on
        // each time.
        while (end < s.size() && (digits ? s.at(end) >= u'0' && s.at(end) <= u'9' : s.at(end).isLetter()))
            ++end;
        const QString run = s.mid(i, end - i);
        i = end;
        if (digits) {
            parts.append({run, 0});
        } else if (run != QLatin1String("de")) { // "5 de janeiro de 2027"
            const int month = monthNamed(run);
            if (month == 0)
                return std::nullopt;
            parts.append({run, month});
        }
    }
    return parts;
}

// Day, month and year as typed, before they are checked.
struct Written {
    // Kept as text because the number of digits still matters: "27" becomes 2027, while "0027" is
    // refused.
    QString day, month, year;
    int monthByName = 0;
};

// Tells the parts apart by position and digit count; the string alternative is the refusal to
// show. No parts at all, as from "/" or "de", ends in the default case.
std::variant<Written, QString> written(const QList<Part> &parts)
{
    qsizetype named = -1;
    for (qsizetype i = 0; i < parts.size(); ++i)
        if (parts[i].month != 0) {
            if (named >= 0)
                return notADate();
            named = i;
        }
    if (named >= 0) { // day, month word, year
        // The month word must come second: "jan 5 2027" is refused here, while "5 jan" goes on to
        // be told its year is missing.
        if (named != 1 || parts.size() > 3)
            return notADate();
        if (parts.size() == 2)
            return missingYear();
        return Written{parts[0].text, QString(), parts[2].text, parts[1].month};
    }
    switch (parts.size()) {
    case 1: { // all together: ddMMyyyy or ddMMyy
        const QString &all = parts[0].text;
        // "050127" gives 05, 01 and 27; "05012027" gives 05, 01 and 2027. Four digits, as in
        // "0501", are taken as a day and month without a year.
        if (all.size() == 8 || all.size() == 6)
            return Written{all.first(2), all.mid(2, 2), all.mid(4), 0};
        return all.size() == 4 ? missingYear() : notADate();
    }
    case 2:
        // "5/1" lacks its year; "1/2027" is not a date.
        return parts[0].text.size() <= 2 && parts[1].text.size() <= 2 ? missingYear() : notADate();
    case 3:
        if (parts[0].text.size() == 4) // year first, as in 2027-01-05
            return Written{parts[2].text, parts[1].text, parts[0].text, 0};
        return Written{parts[0].text, parts[1].text, parts[2].text, 0};
    default:
        return notADate();
    }
}

} // namespace

namespace Text {

QString fieldDate(const QDate &day) { return day.toString(u"dd/MM/yyyy"); }

QString missingDateText() { return QStringLiteral("Escreve uma data, por exemplo 05/01/2027."); }

TypedDate readTypedDate(const QString &text)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return {};
    // Anything over 64 characters is refused without being split.
    const std::optional<QList<Part>> parts = typed.size() <= 64 ? partsOf(typed) : std::nullopt;
    if (!parts)
        return {QDate(), notADate()};
    const std::variant<Written, QString> read = written(*parts);
    if (const QString *refusal = std::get_if<QString>(&read))
        return {QDate(), *refusal};
    const Written &w = std::get<Written>(read);
    if (w.day.size() > 2 || w.month.size() > 2)
        return {QDate(), notADate()};

    // A two-digit year is of this century; any other year is written whole.
    int year = w.year.toInt();
    // "27" gives 2027 and "00" gives 2000. A run too long for an int makes toInt() return 0, but
    // its length refuses it anyway.
    if (w.year.size() == 2)
        year += 2000;
    else if (w.year.size() != 4 || year < 1000)
        return {QDate(), QStringLiteral("O ano %1 não serve: escreve-o com 4 algarismos (2027) ou com 2 (27).").arg(w.year)};
    const int month = w.monthByName ? w.monthByName : w.month.toInt();
    if (month < 1 || month > 12)
        return {QDate(), QStringLiteral("O mês %1 não existe: os meses vão de 1 a 12.").arg(month)};
    // Built only after the month is checked, because the day's limit comes from it: February 2027
    // has 28 days, so 31/02/2027 is refused, and 29/02/2028 passes.
    const QDate first(year, month, 1);
    const int day = w.day.toInt();
    if (day < 1 || day > first.daysInMonth())
        return {QDate(), QStringLiteral("O dia %1 não existe em %2, que tem %3 dias.")
                             .arg(day)
                             .arg(monthAndYear(first))
                             .arg(first.daysInMonth())};
    return {QDate(year, month, day), QString()};
}

TypedTime readTypedTime(const QString &text)
{
    QString hours, minutes;
    // An absent separator gives -1, so the maximum is the one present. With two kinds the later
    // one wins, and the earlier stays in `hours`, where the digit check refuses it.
    const qsizetype apart = std::max({text.indexOf(u':'), text.indexOf(u'.'), text.indexOf(u'h')});
    if (apart >= 0) {
        hours = text.left(apart);
        minutes = text.mid(apart + 1);
    } else if (text.size() == 1 || (text.size() == 2 && text.toInt() < 24)) {
        hours = text;
    } else {
        // "93" on its way to "930", "100" to "1000".
        qsizetype split = text.size() <= 3 ? 1 : text.size() - 2;
        // "100" splits into 10 and 0. "930" stays 9 and 30, as 93 is no hour, and "129" stays 1
        // and 29, as no minutes begin with 9.
        if (text.size() == 3 && text.left(2).toInt() < 24 && text.at(2) < u'6')
            split = 2;
        hours = text.left(split);
        minutes = text.mid(split);
    }
    const auto digits = [](const QString &s) {
        return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    // An empty text stops here, having no hours. The digits are checked because toInt() alone
    // would accept a sign, as in "-1".
    if (hours.isEmpty() || hours.size() > 2 || minutes.size() > 2 || !digits(hours) || !digits(minutes))
        return {};
    const QTime at(hours.toInt(), minutes.isEmpty() ? 0 : minutes.toInt());
    // "10:3" gives 10:03 but is not whole, since another digit may follow; "10:75" gives an
    // invalid time.
    return {at, at.isValid() && minutes.size() == 2};
}

} // namespace Text
