#pragma once
// What crosses the wire with a shop: the one GraphQL document the client
// sends, the shape of its reply, and the mapping of an order node to an
// order of the register. The reply types are only ever read.
#include "connections/orders.h"

// One order node of the reply.
struct ShopifyOrder {
    struct Lines {
        QList<OrderLine> nodes;
        template <class F>
        static void fields(F &&f) { f("nodes", &Lines::nodes); }
    };
    struct MoneySet {
        struct Amount {
            QString amount;       // the decimal text the shop sends
            QString currencyCode;
            template <class F>
            static void fields(F &&f)
            {
                f("amount", &Amount::amount);
                f("currencyCode", &Amount::currencyCode);
            }
        };
        Amount shopMoney;
        template <class F>
        static void fields(F &&f) { f("shopMoney", &MoneySet::shopMoney); }
    };

    QString id;                  // the shop's global id of the order
    QString name;                // the shop's display name ("#1001")
    QString createdAt;           // ISO 8601
    // The shop's schema allows no payment state at all (null): such an
    // order still imports, with an empty payment state.
    std::optional<QString> displayFinancialStatus;
    QString displayFulfillmentStatus;
    std::optional<QString> cancelledAt;
    Lines lineItems;
    MoneySet totalPriceSet;

    template <class F>
    static void fields(F &&f)
    {
        f("id", &ShopifyOrder::id);
        f("name", &ShopifyOrder::name);
        f("createdAt", &ShopifyOrder::createdAt);
        f("displayFinancialStatus", &ShopifyOrder::displayFinancialStatus);
        f("displayFulfillmentStatus", &ShopifyOrder::displayFulfillmentStatus);
        f("cancelledAt", &ShopifyOrder::cancelledAt);
        f("lineItems", &ShopifyOrder::lineItems);
        f("totalPriceSet", &ShopifyOrder::totalPriceSet);
    }

    // A new order of the register for this node of the shop `shop` (the
    // normalised domain), read at `now`: keyed "<shop>:<id>", status
    // "Cancelada", "Processada" (fulfilled) or "Em preparação".
    LocalOrder local(const QString &shop, Instant now) const;
};

// The reply envelope of one page.
struct ShopifyResponse {
    struct Failure {
        QString message;
        template <class F>
        static void fields(F &&f) { f("message", &Failure::message); }
    };
    struct Page {
        bool hasNextPage = false;
        std::optional<QString> endCursor;
        template <class F>
        static void fields(F &&f)
        {
            f("hasNextPage", &Page::hasNextPage);
            f("endCursor", &Page::endCursor);
        }
    };
    struct Orders {
        QList<ShopifyOrder> nodes;
        Page pageInfo;
        template <class F>
        static void fields(F &&f)
        {
            f("nodes", &Orders::nodes);
            f("pageInfo", &Orders::pageInfo);
        }
    };
    struct Payload {
        Orders orders;
        template <class F>
        static void fields(F &&f) { f("orders", &Payload::orders); }
    };

    std::optional<Payload> data;
    std::optional<QList<Failure>> errors;

    template <class F>
    static void fields(F &&f)
    {
        f("data", &ShopifyResponse::data);
        f("errors", &ShopifyResponse::errors);
    }
};

namespace ShopifyQuery {
// The query, always the same: 50 orders a page, newest first, each with its
// first 50 lines, then the paging information.
QString text();
// The request body: {"query":…,"variables":{"cursor":<cursor or null>}}.
QByteArray body(const std::optional<QString> &cursor);
// An ISO 8601 internet date and time (seconds, a zone; no fraction), or none.
std::optional<Instant> parseDate(const QString &text);
} // namespace ShopifyQuery

JSON_RECORD(ShopifyOrder::Lines)
JSON_RECORD(ShopifyOrder::MoneySet::Amount)
JSON_RECORD(ShopifyOrder::MoneySet)
JSON_RECORD(ShopifyOrder)
JSON_RECORD(ShopifyResponse::Failure)
JSON_RECORD(ShopifyResponse::Page)
JSON_RECORD(ShopifyResponse::Orders)
JSON_RECORD(ShopifyResponse::Payload)
JSON_RECORD(ShopifyResponse)
