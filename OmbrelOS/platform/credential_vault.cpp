/*
 * Maps keyring results to two policies: a read turns every problem into an empty result, while a
 * write or removal throws the caller's failure text.
 */
#include "platform/credential_vault.h"

#include "core/identity.h"
#include "platform/secret_store.h"

std::optional<QByteArray> CredentialVault::read(SecretStore *secrets, const QString &service, const QUuid &spaceID)
{
    if (!secrets)
        return std::nullopt;
    SecretStore::Read r = secrets->read(service, uuidText(spaceID));
    if (r.status != SecretStore::Status::ok)
        return std::nullopt;
    return std::move(r.data);
}

void CredentialVault::write(SecretStore *secrets, const QString &service, const QUuid &spaceID, const QByteArray &data,
                            const QString &failure)
{
    // A null store counts as a failure here, unlike in remove: returning quietly would let the
    // caller believe the data was kept.
    if (!secrets || secrets->write(service, uuidText(spaceID), data) != SecretStore::Status::ok)
        throw WorkspaceError(failure);
}

void CredentialVault::remove(SecretStore *secrets, const QString &service, const QUuid &spaceID, const QString &failure)
{
    // Without a keyring there is nothing to remove.
    if (!secrets)
        return;
    // Tested against failed, not ok, so any other status passes as removed.
    if (secrets->remove(service, uuidText(spaceID)) == SecretStore::Status::failed)
        throw WorkspaceError(failure);
}
