#pragma once
// A space's mail account in the keyring: one item per space, service
// "studio.ombrel.os.mail" plus the edition's suffix, account the space's id
// in upper case, value the account as JSON.
#include "mail/mail_account.h"

#include <optional>

class SecretStore;

namespace MailVault {
QString service();
QString account(const QUuid &spaceID);
// The stored account, or none: nothing stored, no keyring, a keyring that
// cannot be read or a value that does not decode all read as none.
std::optional<MailAccount> load(SecretStore *secrets, const QUuid &spaceID);
// Creates or replaces the item. Throws WorkspaceError "Não foi possível
// guardar a conta no Porta-chaves."; a failed save leaves the old value.
void save(SecretStore *secrets, const MailAccount &account, const QUuid &spaceID);
// Removing an item that is not there is no error. Throws WorkspaceError
// "Não foi possível remover a conta do Porta-chaves."
void remove(SecretStore *secrets, const QUuid &spaceID);
} // namespace MailVault
