/*
 * Turns cell content into text and back, and builds the choice lists of the cell editors. Dates
 * are written in UTC and read from a strict fixed-width form, each part being checked before an
 * instant is built. Every picker list pairs a label with the text to store and opens with an entry
 * whose stored text is empty, which is how a choice is cleared. Nothing here keeps state, so the
 * functions can be called in any order.
 */
#include "tables/cells.h"

#include "agents/bot.h"
#include "core/identity.h"
#include "records/clients.h"
#include "tables/table_math.h"
#include "world/workspace.h"

#include <QDateTime>
#include <cmath>

namespace TableCells {

namespace {

const QString none = QStringLiteral("—");

// Digits at [from, from + count) of `s` as a number, or -1.
int digits(const QString &s, qsizetype from, qsizetype count)
{
    // The caller must have checked the length, as `s` is indexed without a bounds test. Only ASCII
    // digits pass, so a sign or a space gives -1, which no valid result can equal.
    int v = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        if (s[i] < u'0' || s[i] > u'9')
            return -1;
        v = v * 10 + (s[i].unicode() - '0');
    }
    return v;
}

} // namespace

QString dateText(Instant at)
{
    // Whole seconds, towards the past, as the formatter writes them.
    const qint64 ms = qint64(std::floor(at.seconds)) * 1000 + Instant::referenceMSecs;
    // The floor above matters before the reference date: -0.5 s becomes -1 s, where a plain cast
    // would round it up to 0.
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<Instant> parseDate(const QString &text)
{
    // yyyy-MM-ddTHH:mm:ss followed by Z or ±HH:MM.
    if (text.size() != 20 && text.size() != 25)
        return std::nullopt;
    // The length test above makes these fixed positions valid to read.
    if (text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' || text[16] != u':')
        return std::nullopt;
    const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    int offset = 0;
    if (text.size() == 20) {
        if (text[19] != u'Z')
            return std::nullopt;
    } else {
        const QChar sign = text[19];
        const int oh = digits(text, 20, 2), om = digits(text, 23, 2);
        if ((sign != u'+' && sign != u'-') || text[22] != u':' || oh < 0 || om < 0 || oh > 23 || om > 59)
            return std::nullopt;
        // Seconds east of UTC: "+01:00" gives 3600, "-02:30" gives -9000.
        offset = (oh * 3600 + om * 60) * (sign == u'-' ? -1 : 1);
    }
    const QDate date(year, month, day);
    // QDate refuses days the calendar lacks, such as 30 February; a leap second written as 60 is
    // refused too.
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    // The clock time is read at its own offset, so 14:30 at +01:00 is the instant 13:30 UTC. The
    // offset itself is not kept.
    const QDateTime at(date, QTime(hour, minute, second), Qt::OffsetFromUTC, offset);
    if (!at.isValid())
        return std::nullopt;
    return Instant::fromMSecsSinceEpoch(at.toMSecsSinceEpoch());
}

QList<Entry> statusEntries()
{
    return {{none, QString()},
            {QStringLiteral("Por fazer"), QStringLiteral("Por fazer")},
            {QStringLiteral("Em curso"), QStringLiteral("Em curso")},
            {QStringLiteral("Concluído"), QStringLiteral("Concluído")}};
}

QList<Entry> agentEntries(const QList<Bot> &agents)
{
    QList<Entry> out{{none, QString()}, {QStringLiteral("Eu"), you}};
    // The id is stored rather than the name, so renaming an agent leaves the cells that refer to
    // it intact.
    for (const Bot &b : agents)
        out.append({b.name, uuidText(b.id)});
    return out;
}

QList<Entry> clientEntries(const WorkspaceData &data)
{
    QList<Entry> out{{none, QString()}};
    for (const QList<WorkClient> walked = Clients::customerList(data); const WorkClient &c : walked)
        out.append({c.name, uuidText(c.id)});
    return out;
}

QList<Entry> projectEntries(const WorkspaceData &data)
{
    QList<Entry> out{{none, QString()}};
    for (const WorkProject &p : data.projects)
        out.append({p.title, uuidText(p.id)});
    return out;
}

QList<Entry> operandEntries(const QList<WorkColumn> &columns)
{
    QList<Entry> out{{QStringLiteral("Escolher coluna"), QString()}};
    for (const WorkColumn &c : columns)
        if (ColumnKinds::numeric(c.kind))
            out.append({c.title, uuidText(c.id)});
    return out;
}

QString formulaText(const WorkRow &row, const WorkColumn &column, const QList<WorkColumn> &columns)
{
    const std::optional<Decimal> v = TableMath::value(row, column, columns);
    // This tests whether a value exists, not its size: a result of zero is shown as a number.
    return v ? v->toString() : none;
}

} // namespace TableCells
