#pragma once
// A space's Moloni connection in the keyring: one item per space, service
// "pt.ombrel.os.moloni" plus the edition's suffix, account the space's id
// in upper case, value the credentials as JSON.
#include "moloni/moloni_records.h"

#include <optional>

class SecretStore;

namespace MoloniVault {
QString service();
QString account(const QUuid &spaceID);
// The stored connection, or none: nothing stored, no keyring, a keyring
// that cannot be read or a value that does not decode all read as none.
std::optional<MoloniCredentials> load(SecretStore *secrets, const QUuid &spaceID);
// Creates or replaces the item. Throws WorkspaceError "Não foi possível
// guardar a ligação no Porta-chaves."; a failed save leaves the old value.
void save(SecretStore *secrets, const MoloniCredentials &credentials, const QUuid &spaceID);
// Removing an item that is not there is no error. Throws WorkspaceError
// "Não foi possível remover a ligação."
void remove(SecretStore *secrets, const QUuid &spaceID);
} // namespace MoloniVault
