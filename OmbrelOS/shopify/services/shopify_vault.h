#pragma once
// A space's Shopify connection in the keyring: one item per space, service
// "studio.mubo.shopify" plus the edition's suffix, account the space's id in
// upper case, value the credentials as JSON.
#include "shopify/shopify_credentials.h"
#include "platform/credential_vault.h"

struct ShopifyVaultItem {
    using Record = ShopifyCredentials;
    static constexpr const char *service = "studio.mubo.shopify";
    static QString saveFailure()
    {
        return QStringLiteral("Não foi possível guardar a ligação Shopify no porta-chaves do sistema.");
    }
    static QString removeFailure() { return QStringLiteral("Não foi possível desligar o Shopify."); }
};

using ShopifyVault = ConnectorVault<ShopifyVaultItem>;
