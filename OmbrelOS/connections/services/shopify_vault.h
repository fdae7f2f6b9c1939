#pragma once
// A space's Shopify connection in the keyring: one item per space, service
// "studio.mubo.shopify" plus the edition's suffix, account the space's id in
// upper case, value the credentials as JSON.
#include "connections/shopify_credentials.h"

#include <QUuid>
#include <optional>

class SecretStore;

namespace ShopifyVault {
QString service();
QString account(const QUuid &spaceID);
// The stored connection, or none: nothing stored, no keyring, a keyring that
// cannot be read or a value that does not decode all read as none.
std::optional<ShopifyCredentials> load(SecretStore *secrets, const QUuid &spaceID);
// Creates or replaces the item. Throws WorkspaceError "Não foi possível
// guardar a ligação Shopify no Porta-chaves."; a failed save leaves the old value.
void save(SecretStore *secrets, const ShopifyCredentials &credentials, const QUuid &spaceID);
// Removing an item that is not there is no error. Throws WorkspaceError
// "Não foi possível desligar o Shopify."
void remove(SecretStore *secrets, const QUuid &spaceID);
} // namespace ShopifyVault
