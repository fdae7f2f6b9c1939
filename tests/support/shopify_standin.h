#pragma once
// A shop on 127.0.0.1: answers the order query as the Admin GraphQL API
// does, `total` orders newest first in pages of 50 with cursors "c1",
// "c2", …, and records the cursor of every request. `page` may replace the
// answer to any page (1-based). Points the client at itself through
// OMBREL_SHOPIFY_BASE_URL while it lives. `page` counts requests; the
// orders served follow the cursor asked for.
#include "http_standin.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

class ShopStandIn {
public:
    HttpStandIn server;
    int total = 0;
    QByteArray token = "shpat_certo";
    // Replaces the answer to page n (1-based) when it returns a reply.
    std::function<std::optional<HttpStandIn::Reply>(int page)> page = [](int) { return std::nullopt; };
    QList<QJsonValue> cursors; // the "cursor" variable of each request, in order

    ShopStandIn()
    {
        qputenv("OMBREL_SHOPIFY_BASE_URL", server.url().toString().toUtf8());
        server.handler = [this](const HttpStandIn::Request &r) { return answer(r); };
    }
    ~ShopStandIn() { qunsetenv("OMBREL_SHOPIFY_BASE_URL"); }

    static QByteArray node(int n, const QByteArray &fulfilment = "UNFULFILLED", const QByteArray &financial = "\"PAID\"")
    {
        return "{\"id\":\"gid://shopify/Order/" + QByteArray::number(n) + "\",\"name\":\"#" + QByteArray::number(1000 + n)
            + "\",\"createdAt\":\"2026-12-01T10:00:00Z\",\"cancelledAt\":null,\"displayFinancialStatus\":" + financial
            + ",\"displayFulfillmentStatus\":\"" + fulfilment
            + "\",\"totalPriceSet\":{\"shopMoney\":{\"amount\":\"" + QByteArray::number(n) + ".50\",\"currencyCode\":\"EUR\"}},"
              "\"lineItems\":{\"nodes\":[{\"name\":\"Caneca\",\"quantity\":2}]}}";
    }
    static QByteArray pageBody(const QList<QByteArray> &nodes, bool next, const QByteArray &cursor)
    {
        return "{\"data\":{\"orders\":{\"nodes\":[" + nodes.join(',') + "],\"pageInfo\":{\"hasNextPage\":"
            + (next ? "true" : "false") + ",\"endCursor\":" + cursor + "}}},\"extensions\":{\"cost\":{}}}";
    }

private:
    HttpStandIn::Reply answer(const HttpStandIn::Request &r)
    {
        const QJsonObject body = QJsonDocument::fromJson(r.body).object();
        cursors.append(body.value(QStringLiteral("variables")).toObject().value(QStringLiteral("cursor")));
        if (r.header("X-Shopify-Access-Token") != token)
            return HttpStandIn::Reply{401, "{\"errors\":\"[API] Invalid API key or access token\"}"};
        if (auto replaced = page(int(cursors.size())))
            return *replaced;
        // The page asked for: the first without a cursor, then the one after "c<n>".
        const QJsonValue cursor = cursors.last();
        const int n = cursor.isString() ? cursor.toString().mid(1).toInt() + 1 : 1;
        const int from = (n - 1) * 50;
        QList<QByteArray> nodes;
        for (int i = from; i < total && i < from + 50; ++i)
            nodes.append(node(total - i)); // newest first
        const bool next = from + 50 < total;
        return HttpStandIn::Reply{200, pageBody(nodes, next, nodes.isEmpty() ? QByteArray("null") : QByteArray("\"c" + QByteArray::number(n) + "\""))};
    }
};
