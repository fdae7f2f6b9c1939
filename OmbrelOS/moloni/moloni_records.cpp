#include "moloni/moloni_records.h"
#include "core/error.h"
#include "core/json_impl.h"

#include <QDate>
#include <QSet>

JSON_RECORD_IMPL(MoloniCredentials)
JSON_RECORD_IMPL(MoloniAPI::Token)
JSON_RECORD_IMPL(MoloniCompany)
JSON_RECORD_IMPL(MoloniDocument::Currency)
JSON_RECORD_IMPL(MoloniDocument)

namespace {

// The first ten characters as year-month-day, local midnight of that day.
std::optional<Instant> day(const QString &text)
{
    const QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return std::nullopt;
    return Days::startOfDay(d);
}

constexpr qint64 maxCents = 100'000'000'000LL; // one thousand million euros

} // namespace

namespace MoloniReplies {

MoloniAPI::Token token(QByteArrayView bytes) { return json::decode<MoloniAPI::Token>(bytes); }

QList<MoloniCompany> companies(QByteArrayView bytes) { return json::decode<QList<MoloniCompany>>(bytes); }

QList<MoloniDocument> documents(QByteArrayView bytes) { return json::decode<QList<MoloniDocument>>(bytes); }

QString importKey(qint64 company, qint64 document)
{
    return QStringLiteral("moloni:%1:%2").arg(company).arg(document);
}

std::optional<qint64> cents(const Decimal &euros)
{
    if (euros.isNaN())
        return std::nullopt;
    const QString text = (euros * Decimal::fromInteger(100)).toString();
    const bool negative = text.startsWith(u'-');
    const QStringView digits = QStringView(text).mid(negative ? 1 : 0);
    const qsizetype point = digits.indexOf(u'.');
    const QStringView whole = point < 0 ? digits : digits.left(point);
    if (whole.size() > 17)
        return std::nullopt;
    qint64 n = whole.toLongLong();
    if (point >= 0 && digits.at(point + 1) >= u'5')
        ++n; // a half or more goes away from zero
    return negative ? -n : n;
}

} // namespace MoloniReplies

std::optional<FinanceEntry> MoloniDocument::entry(qint64 company, FinanceKind kind) const
{
    if (status != 1)
        return std::nullopt;
    const bool euro = !exchange_currency_id || *exchange_currency_id == 0
                      || (exchange_currency && exchange_currency->iso4217 == QStringLiteral("EUR"));
    if (!euro)
        throw WorkspaceError(
            QStringLiteral("Há documentos noutra moeda. Esta versão importa apenas EUR; nenhum documento foi importado."));
    const std::optional<Instant> issued = day(date);
    if (!issued)
        throw WorkspaceError(QStringLiteral("Uma fatura tem uma data inválida. A importação foi interrompida."));
    const std::optional<qint64> amount = MoloniReplies::cents(net_value);
    if (!amount || *amount < 1 || *amount > maxCents)
        throw WorkspaceError(QStringLiteral("Uma fatura tem um valor não suportado."));

    FinanceEntry e;
    e.id = QUuid::createUuid();
    e.title = (kind == FinanceKind::income ? QStringLiteral("Fatura ") : QStringLiteral("Fatura fornecedor "))
              + QString::number(number);
    e.cents = *amount;
    e.kind = kind;
    e.state = PaymentState::unknown;
    e.date = *issued;
    e.due = expiration_date ? day(*expiration_date) : std::nullopt;
    e.entity = entity_name.value_or(QString());
    e.externalID = MoloniReplies::importKey(company, document_id);
    return e;
}
