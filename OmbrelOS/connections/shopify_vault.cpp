/*
 * Stores each space's Shopify credentials as JSON directly in the SecretStore. The three
 * operations build the same service and account pair, so what save() writes is what load() and
 * remove() address.
 */
#include "connections/shopify_vault.h"
#include "core/error.h"
#include "core/json_impl.h"
#include "core/product.h"
#include "platform/secret_store.h"

JSON_RECORD_IMPL(ShopifyCredentials)

namespace ShopifyVault {

QString service() { return QStringLiteral("studio.mubo.shopify") + Product::keySuffix(); }
QString account(const QUuid &spaceID) { return uuidText(spaceID); }

std::optional<ShopifyCredentials> load(SecretStore *secrets, const QUuid &spaceID)
{
    // A missing store, an unsuccessful read and undecodable data give the same empty result, so
    // callers cannot tell them apart.
    if (!secrets)
        return std::nullopt;
    const SecretStore::Read r = secrets->read(service(), account(spaceID));
    if (r.status != SecretStore::Status::ok)
        return std::nullopt;
    try {
        return json::decode<ShopifyCredentials>(r.data);
    } catch (const json::DecodeError &) {
        return std::nullopt;
    }
}

void save(SecretStore *secrets, const ShopifyCredentials &credentials, const QUuid &spaceID)
{
    // A null store throws like a failed write, so the caller learns that nothing was kept.
    if (!secrets || secrets->write(service(), account(spaceID), json::encode(credentials)) != SecretStore::Status::ok)
        throw WorkspaceError(QStringLiteral("Não foi possível guardar a ligação Shopify no Porta-chaves."));
}

void remove(SecretStore *secrets, const QUuid &spaceID)
{
    // Without a keyring there is nothing to remove.
    if (!secrets)
        return;
    // Only a failed status throws; every other one counts as removed.
    if (secrets->remove(service(), account(spaceID)) == SecretStore::Status::failed)
        throw WorkspaceError(QStringLiteral("Não foi possível desligar o Shopify."));
}

} // namespace ShopifyVault
