#include "moloni/moloni_vault.h"
#include "core/error.h"
#include "core/json_impl.h"
#include "core/product.h"
#include "platform/secret_store.h"

namespace MoloniVault {

QString service() { return QStringLiteral("pt.ombrel.os.moloni") + Product::keySuffix(); }
QString account(const QUuid &spaceID) { return uuidText(spaceID); }

std::optional<MoloniCredentials> load(SecretStore *secrets, const QUuid &spaceID)
{
    if (!secrets)
        return std::nullopt;
    const SecretStore::Read r = secrets->read(service(), account(spaceID));
    if (r.status != SecretStore::Status::ok)
        return std::nullopt;
    try {
        return json::decode<MoloniCredentials>(r.data);
    } catch (const json::DecodeError &) {
        return std::nullopt;
    }
}

void save(SecretStore *secrets, const MoloniCredentials &credentials, const QUuid &spaceID)
{
    if (!secrets
        || secrets->write(service(), account(spaceID), json::encode(credentials)) != SecretStore::Status::ok)
        throw WorkspaceError(QStringLiteral("Não foi possível guardar a ligação no Porta-chaves."));
}

void remove(SecretStore *secrets, const QUuid &spaceID)
{
    // Without a keyring there is nothing to remove.
    if (!secrets)
        return;
    if (secrets->remove(service(), account(spaceID)) == SecretStore::Status::failed)
        throw WorkspaceError(QStringLiteral("Não foi possível remover a ligação."));
}

} // namespace MoloniVault
