/*
 * Ties the generic credential vault to Moloni: load, save and remove pass the same service name
 * and the space's id, so each finds what another wrote.
 */
#include "moloni/services/moloni_vault.h"
#include "core/json_impl.h"
#include "core/product.h"
#include "platform/credential_vault.h"

namespace MoloniVault {

// Stored connections are found by this name; a change to it would leave the existing ones behind.
QString service() { return QStringLiteral("pt.ombrel.os.moloni") + Product::keySuffix(); }
QString account(const QUuid &spaceID) { return uuidText(spaceID); }

std::optional<MoloniCredentials> load(SecretStore *secrets, const QUuid &spaceID)
{
    return CredentialVault::load<MoloniCredentials>(secrets, service(), spaceID);
}

void save(SecretStore *secrets, const MoloniCredentials &credentials, const QUuid &spaceID)
{
    CredentialVault::save(secrets, service(), spaceID, credentials,
                          QStringLiteral("Não foi possível guardar a ligação no Porta-chaves."));
}

void remove(SecretStore *secrets, const QUuid &spaceID)
{
    CredentialVault::remove(secrets, service(), spaceID,
                            QStringLiteral("Não foi possível remover a ligação."));
}

} // namespace MoloniVault
