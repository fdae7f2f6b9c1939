/*
 * Turns the text of a recurrence rule into a `Parts` value, or into nothing when a part is
 * malformed. `parse` cuts the text at its semicolons and hands each value to the helper for its
 * name; the helpers fill the shared `out` as they read. They may leave it half filled when they
 * fail, so `parse` drops the whole result at the first failure. Conditions that span several parts
 * are checked once all have been read. `Rule::fromText` wraps a successful parse together with the
 * trimmed text.
 */
#include "platform/calendar_rule.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <memory>

// Reading a rule's text: its parts, each checked as RFC 5545 writes it.

namespace CalendarRule {

namespace {

// A whole number with an optional sign, nothing else.
std::optional<qint64> wholeNumber(QByteArrayView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text = text.sliced(1);
    }
    // At most 18 digits are taken, leading zeros included, so the sum below cannot overflow a
    // qint64, which holds every 18-digit number. A lone sign is empty by now and is refused too.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 out = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        out = out * 10 + (c - '0');
    }
    return negative ? -out : out;
}

// A count or interval: a positive number; one too large for any calendar
// is kept at the largest a rule needs.
std::optional<qint64> positive(QByteArrayView text)
{
    // Plain digits too long for `wholeNumber` are caught first, as it would refuse them as if they
    // were malformed.
    if (text.size() > 18 && !text.startsWith('-') && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::numeric_limits<int>::max();
    const std::optional<qint64> n = wholeNumber(text);
    if (!n || *n < 1)
        return std::nullopt;
    // The result always fits an int: 3000000000 comes back as 2147483647.
    return std::min<qint64>(*n, std::numeric_limits<int>::max());
}

// A list of numbers each in [low, high], or as negative in [-high, -low]
// where `negativeToo`.
bool numbers(const QByteArray &text, int low, int high, bool negativeToo, QList<int> &out)
{
    for (const QByteArray &item : text.split(',')) {
        const std::optional<qint64> n = wholeNumber(item);
        // The `qMax` keeps zero out of the negative range. For BYMONTHDAY, with low 1 and high 31,
        // -1 and -31 pass while 0 and -32 fail. An empty item, as in "1,,2", fails in
        // `wholeNumber`.
        if (!n || !((*n >= low && *n <= high) || (negativeToo && *n <= -qMax(low, 1) && *n >= -high)))
            return false;
        out.append(int(*n));
    }
    return true;
}

// Days are numbered from 1 for Monday to 7 for Sunday, the same as `QDate::dayOfWeek`.
std::optional<int> weekday(QByteArrayView text)
{
    static const char *const names[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
    for (int i = 0; i < 7; ++i)
        if (text.compare(QByteArrayView(names[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    return std::nullopt;
}

std::optional<Frequency> frequency(const QByteArray &text)
{
    static const std::pair<const char *, Frequency> names[] = {
        {"SECONDLY", Frequency::secondly}, {"MINUTELY", Frequency::minutely}, {"HOURLY", Frequency::hourly},
        {"DAILY", Frequency::daily},       {"WEEKLY", Frequency::weekly},     {"MONTHLY", Frequency::monthly},
        {"YEARLY", Frequency::yearly}};
    for (const auto &[name, f] : names)
        if (qstricmp(text.constData(), name) == 0)
            return f;
    return std::nullopt;
}

// UNTIL: a date, or a date and time, in UTC when it ends in "Z".
bool until(const QByteArray &text, Parts &out)
{
    const bool utc = text.endsWith('Z') || text.endsWith('z');
    const QByteArray value = utc ? text.chopped(1) : text;
    const auto digits = [&](qsizetype from, qsizetype n) { return wholeNumber(QByteArrayView(value).sliced(from, n)); };
    // The length is settled before any slicing, since `sliced` needs its range to lie inside the
    // text: 8 characters as in 20250131, or 15 as in 20250131T093000.
    if (value.size() != 8 && !(value.size() == 15 && (value[8] == 'T' || value[8] == 't')))
        return false;
    // Every place but the "T" must be a digit. `wholeNumber` alone would let a sign through, as in
    // "+1" for a month, and the results below are dereferenced without a check.
    for (qsizetype i = 0; i < value.size(); ++i)
        if (i != 8 && (value[i] < '0' || value[i] > '9'))
            return false;
    const QDate date(int(*digits(0, 4)), int(*digits(4, 2)), int(*digits(6, 2)));
    if (!date.isValid())
        return false;
    out.untilDate = date;
    out.untilIsDate = value.size() == 8;
    // A "Z" after a bare date is accepted but carries no meaning, as there is no time for it to
    // qualify.
    out.untilUtc = utc && !out.untilIsDate;
    out.untilTime = QTime(0, 0);
    if (!out.untilIsDate) {
        // A leap second is the last second of its minute.
        const QTime time(int(*digits(9, 2)), int(*digits(11, 2)), int(std::min<qint64>(*digits(13, 2), 59)));
        if (!time.isValid())
            return false;
        out.untilTime = time;
    }
    return true;
}

// The parts that are lists of numbers: each number in [low, high], or as
// negative in [-high, -low] where `negativeToo`.
struct NumberPart {
    const char *name;
    int low, high;
    bool negativeToo;
    // The member of `Parts` to fill, so that one branch of `parse` serves every entry of the
    // table.
    QList<int> Parts::*list;
};
constexpr NumberPart numberParts[] = {
    {"BYSECOND", 0, 60, false, &Parts::bySecond},   {"BYMINUTE", 0, 59, false, &Parts::byMinute},
    {"BYHOUR", 0, 23, false, &Parts::byHour},       {"BYMONTHDAY", 1, 31, true, &Parts::byMonthDay},
    {"BYYEARDAY", 1, 366, true, &Parts::byYearDay}, {"BYWEEKNO", 1, 53, true, &Parts::byWeekNo},
    {"BYSETPOS", 1, 366, true, &Parts::bySetPos},
};

// The comparison is case-sensitive, so `name` must already be in upper case. Null means the name
// is not a number list and `parse` goes on to the other names.
const NumberPart *numberPart(const QByteArray &name)
{
    for (const NumberPart &part : numberParts)
        if (name == part.name)
            return &part;
    return nullptr;
}

// BYMONTH: months 1 to 12; a leap month ("5L") belongs to another calendar
// scale, which `leapMonth` notes.
bool months(const QByteArray &value, Parts &out, bool &leapMonth)
{
    bool ok = true;
    // Each item is a copy because the "L" is cut off it. "5L" is stored as plain 5, and only
    // `leapMonth` remembers the suffix.
    for (QByteArray item : value.split(',')) {
        if (item.endsWith('L') || item.endsWith('l')) {
            leapMonth = true;
            item.chop(1);
        }
        const std::optional<qint64> n = wholeNumber(item);
        ok = ok && n && *n >= 1 && *n <= 12;
        if (ok)
            out.byMonth.append(int(*n));
    }
    return ok;
}

// BYDAY: weekdays, each with its place among the period's (-53 to 53) or
// none.
bool days(const QByteArray &value, Parts &out)
{
    bool ok = true;
    for (const QByteArray &item : value.split(',')) {
        // The last two characters are the weekday and what precedes them is the place: "-1FR"
        // gives day 5 and place -1, "MO" gives day 1 and place 0.
        const std::optional<int> day = item.size() >= 2 ? weekday(QByteArrayView(item).last(2)) : std::nullopt;
        const QByteArrayView place = QByteArrayView(item).chopped(std::min<qsizetype>(item.size(), 2));
        const std::optional<qint64> nth = place.isEmpty() ? std::optional<qint64>(0) : wholeNumber(place);
        // Place 0 stands for "none given", so a written zero, as in "0MO", is refused rather than
        // taken for a plain weekday.
        ok = ok && day && nth && *nth >= -53 && *nth <= 53 && (*nth != 0 || place.isEmpty());
        if (ok)
            out.byDay.append(WeekDay{*day, int(*nth)});
    }
    return ok;
}

} // namespace

std::optional<Parts> parse(const QByteArray &text)
{
    Parts out;
    QList<QByteArray> seen;
    bool leapMonth = false, scale = false, skip = false, gregorian = true;
    for (const QByteArray &piece : text.trimmed().split(';')) {
        if (piece.isEmpty())
            continue; // a trailing semicolon, as some servers write
        const qsizetype equals = piece.indexOf('=');
        if (equals <= 0)
            return std::nullopt;
        const QByteArray name = piece.left(equals).trimmed().toUpper();
        const QByteArray value = piece.mid(equals + 1).trimmed();
        // A repeated part is refused; the list helpers append, so a second BYDAY would otherwise
        // merge into the first.
        if (seen.contains(name) || value.isEmpty())
            return std::nullopt;
        seen.append(name);
        bool ok = true;
        if (name == "FREQ") {
            const std::optional<Frequency> f = frequency(value);
            ok = bool(f);
            // The fallback values here and below only fill the field; `ok` is already false, and
            // the parse ends before they can be used.
            out.frequency = f.value_or(Frequency::daily);
        } else if (name == "INTERVAL" || name == "COUNT") {
            const std::optional<qint64> n = positive(value);
            ok = bool(n);
            (name == "INTERVAL" ? out.interval : out.count) = n.value_or(1);
        } else if (name == "UNTIL") {
            ok = until(value, out);
        } else if (const NumberPart *part = numberPart(name)) {
            ok = numbers(value, part->low, part->high, part->negativeToo, out.*(part->list));
        } else if (name == "BYMONTH") {
            ok = months(value, out, leapMonth);
        } else if (name == "BYDAY") {
            ok = days(value, out);
        } else if (name == "WKST") {
            const std::optional<int> day = weekday(value);
            ok = bool(day);
            out.weekStart = day.value_or(1);
        } else if (name == "RSCALE") {
            scale = true;
            gregorian = qstricmp(value.constData(), "GREGORIAN") == 0;
        } else if (name == "SKIP") {
            ok = qstricmp(value.constData(), "OMIT") == 0 || qstricmp(value.constData(), "BACKWARD") == 0
              || qstricmp(value.constData(), "FORWARD") == 0;
            skip = qstricmp(value.constData(), "OMIT") != 0;
        } else {
            ok = false;
        }
        if (!ok)
            return std::nullopt;
    }
    // This waits for the end because parts may come in any order: BYMONTH=5L may stand before the
    // RSCALE it depends on. Empty text also ends here, having no FREQ.
    if (!seen.contains("FREQ") || (leapMonth && !scale))
        return std::nullopt;
    // RSCALE=GREGORIAN with SKIP=OMIT changes nothing and leaves this false; with SKIP=BACKWARD,
    // or with another scale, the rule still parses but is marked.
    out.otherScale = scale && (!gregorian || skip || leapMonth);
    return out;
}

// Gives null when the text does not parse, so callers must check the pointer before using the
// rule.
std::shared_ptr<const Rule> Rule::fromText(const QByteArray &text)
{
    std::optional<Parts> parts = parse(text);
    if (!parts)
        return nullptr;
    return std::make_shared<Rule>(text.trimmed(), std::move(*parts));
}

} // namespace CalendarRule
