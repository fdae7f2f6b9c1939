#pragma once
// A space's Shopify connection as the user typed it: the shop (bare name or
// name with the platform's domain, normalised on every read) and the Admin
// API token, trimmed. It lives only in the keyring (ShopifyVault), never in
// the world document.
#include "core/json_fwd.h"

struct ShopifyCredentials {
    QString shop;
    QString token;

    ShopifyCredentials() = default;
    ShopifyCredentials(QString shop, QString token) : shop(std::move(shop)), token(std::move(token)) {}
    bool operator==(const ShopifyCredentials &) const = default;

    template <class F>
    static void fields(F &&f)
    {
        f("shop", &ShopifyCredentials::shop);
        f("token", &ShopifyCredentials::token);
    }
};
JSON_RECORD(ShopifyCredentials)
