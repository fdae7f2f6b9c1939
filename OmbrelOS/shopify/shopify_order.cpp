/*
 * Builds the GraphQL request and turns each order node of the reply into an order of the register.
 * The JSON records decode what text() asks for, and local() maps a decoded node, using parseDate()
 * for its creation time.
 */
#include "shopify/shopify_order.h"
#include "core/json_impl.h"

#include <QRegularExpression>
#include <QTimeZone>

JSON_RECORD_IMPL(ShopifyOrder::Lines)
JSON_RECORD_IMPL(ShopifyOrder::MoneySet::Amount)
JSON_RECORD_IMPL(ShopifyOrder::MoneySet)
JSON_RECORD_IMPL(ShopifyOrder)
JSON_RECORD_IMPL(ShopifyResponse::Failure)
JSON_RECORD_IMPL(ShopifyResponse::Page)
JSON_RECORD_IMPL(ShopifyResponse::Orders)
JSON_RECORD_IMPL(ShopifyResponse::Payload)
JSON_RECORD_IMPL(ShopifyResponse)

namespace ShopifyQuery {

// The selected fields must match the names in the records' field lists. The page size of 50 times
// pagesPerFetch gives the 200 orders that the screen's text promises.
QString text()
{
    return QStringLiteral(
        "query MuboOrders($cursor: String) { orders(first: 50, after: $cursor, sortKey: CREATED_AT, reverse: true) "
        "{ nodes { id name createdAt cancelledAt displayFinancialStatus displayFulfillmentStatus totalPriceSet "
        "{ shopMoney { amount currencyCode } } lineItems(first: 50) { nodes { name quantity } } } pageInfo "
        "{ hasNextPage endCursor } } }");
}

QByteArray body(const std::optional<QString> &cursor)
{
    json::Writer w;
    w.beginObject();
    w.key("query");
    w.string(text());
    w.key("variables");
    w.beginObject();
    w.key("cursor");
    // The first page has no cursor; the variable is then sent as null and not left out.
    if (cursor)
        w.string(*cursor);
    else
        w.rawValue("null");
    w.endObject();
    w.endObject();
    return w.take();
}

std::optional<Instant> parseDate(const QString &text)
{
    // Whole seconds and a zone, as the shop writes them; a fraction of a
    // second is not this form and does not count as a date here.
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDateTime at = QDateTime::fromString(text, Qt::ISODate);
    // The pattern checks digits only, so a month 13 gets this far and is turned down here.
    if (!at.isValid())
        return std::nullopt;
    return Instant::fromDateTime(at);
}

} // namespace ShopifyQuery

// A creation date that cannot be parsed does not lose the order: it takes the time of the read
// instead.
LocalOrder ShopifyOrder::local(const QString &shop, Instant now) const
{
    LocalOrder o(name, name, ShopifyQuery::parseDate(createdAt).value_or(now));
    // Cancellation is tested first, so an order both fulfilled and cancelled shows as "Cancelada".
    if (cancelledAt)
        o.status = QStringLiteral("Cancelada");
    else if (displayFulfillmentStatus == QLatin1String("FULFILLED"))
        o.status = QStringLiteral("Processada");
    else
        o.status = QStringLiteral("Em preparação");
    // The shop's domain in the key keeps the orders of two shops apart.
    o.externalID = shop + u':' + id;
    o.shop = shop;
    o.items = lineItems.nodes;
    o.total = totalPriceSet.shopMoney.amount;
    o.currency = totalPriceSet.shopMoney.currencyCode;
    o.financialStatus = displayFinancialStatus.value_or(QString());
    // The shop's own state is kept beside the Portuguese status, which folds all states but
    // FULFILLED into "Em preparação".
    o.fulfillment = displayFulfillmentStatus;
    o.updated = now;
    return o;
}
