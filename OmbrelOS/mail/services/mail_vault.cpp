/*
 * Keeps each space's mail account in the keyring by handing every call to CredentialVault, with
 * the service name and the space's id as the key. Nothing is cached here.
 */
#include "mail/services/mail_vault.h"
#include "core/json_impl.h"
#include "core/product.h"
#include "platform/credential_vault.h"

namespace MailVault {

// Changing this name or the suffix leaves accounts saved under the old one out of reach.
QString service() { return QStringLiteral("studio.ombrel.os.mail") + Product::keySuffix(); }
QString account(const QUuid &spaceID) { return uuidText(spaceID); }

std::optional<MailAccount> load(SecretStore *secrets, const QUuid &spaceID)
{
    return CredentialVault::load<MailAccount>(secrets, service(), spaceID);
}

void save(SecretStore *secrets, const MailAccount &mail, const QUuid &spaceID)
{
    CredentialVault::save(secrets, service(), spaceID, mail,
                          QStringLiteral("Não foi possível guardar a conta no Porta-chaves."));
}

void remove(SecretStore *secrets, const QUuid &spaceID)
{
    CredentialVault::remove(secrets, service(), spaceID,
                            QStringLiteral("Não foi possível remover a conta do Porta-chaves."));
}

} // namespace MailVault
