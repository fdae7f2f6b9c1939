/*
 * Keeps each space's Shopify credentials in the keyring through the generic CredentialVault. This
 * code supplies the service name, the record type and the error texts; reading, writing and
 * removing happen in the vault.
 */
#include "connections/services/shopify_vault.h"
#include "core/json_impl.h"
#include "core/product.h"
#include "platform/credential_vault.h"

JSON_RECORD_IMPL(ShopifyCredentials)

namespace ShopifyVault {

QString service() { return QStringLiteral("studio.mubo.shopify") + Product::keySuffix(); }
QString account(const QUuid &spaceID) { return uuidText(spaceID); }

std::optional<ShopifyCredentials> load(SecretStore *secrets, const QUuid &spaceID)
{
    // The vault receives the space's id itself, not the text that account() builds.
    return CredentialVault::load<ShopifyCredentials>(secrets, service(), spaceID);
}

void save(SecretStore *secrets, const ShopifyCredentials &credentials, const QUuid &spaceID)
{
    CredentialVault::save(secrets, service(), spaceID, credentials,
                          QStringLiteral("Não foi possível guardar a ligação Shopify no Porta-chaves."));
}

void remove(SecretStore *secrets, const QUuid &spaceID)
{
    CredentialVault::remove(secrets, service(), spaceID,
                            QStringLiteral("Não foi possível desligar o Shopify."));
}

} // namespace ShopifyVault
