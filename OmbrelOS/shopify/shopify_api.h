#pragma once
// The rules of a shop's Admin GraphQL API: the shop name the user typed,
// the address it is read at, the client's messages and what one read
// yields. The read itself is in shopify/services/shopify_api.h.
#include "shopify/shopify_credentials.h"
#include "connections/orders.h"

#include <QUrl>
#include <optional>

namespace ShopifyAPI {

inline constexpr int pagesPerFetch = 4;
inline constexpr int requestTimeoutMs = 30000;  // no byte for this long
inline constexpr int resourceTimeoutMs = 90000; // one request, however busy

// The domain under which the platform serves every shop, with its dot.
QString shopDomainSuffix();
// "loja", " Loja.MyShopify.com " → "loja.myshopify.com". Only a bare shop
// name (letters, digits, inner dashes, at most 63) passes, with or without
// the suffix; anything else throws WorkspaceError.
QString normalizedShop(const QString &typed);
// "https://<shop>/admin/api/2026-10/graphql.json". OMBREL_SHOPIFY_BASE_URL
// replaces the scheme and host (a stand-in for tests); only https, or
// plain http to this machine's loopback address, is accepted there, so a
// token never travels in the clear. None when that setting is unusable.
std::optional<QUrl> endpoint(const QString &normalizedShop);

// The messages of the client's own refusals. None names an address or a token.
QString failedMessage();   // any status but 200, a refused redirect included
QString refusedMessage();  // GraphQL errors, or no data
QString tokenMessage();    // no token
QString contactMessage();  // no connection, TLS refused, dropped
QString timeoutMessage();

struct Progress {
    int page = 0;            // pages read so far
    qsizetype orders = 0;    // orders read so far
};

struct Outcome {
    QList<LocalOrder> orders; // newest first; empty unless it succeeded
    QString error;            // Portuguese, shown as it stands; empty on success
    bool cancelled = false;   // then nothing else counts
    bool tokenRefused = false; // the shop said no to the token (401, 403)
    bool ok() const { return !cancelled && error.isEmpty(); }
};

} // namespace ShopifyAPI
