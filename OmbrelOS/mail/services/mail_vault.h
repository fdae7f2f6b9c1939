#pragma once
// A space's mail account in the keyring: one item per space, service
// "studio.ombrel.os.mail" plus the edition's suffix, account the space's id
// in upper case, value the account as JSON.
#include "mail/mail_account.h"
#include "platform/credential_vault.h"

struct MailVaultItem {
    using Record = MailAccount;
    static constexpr const char *service = "studio.ombrel.os.mail";
    static QString saveFailure()
    {
        return QStringLiteral("Não foi possível guardar a conta no porta-chaves do sistema.");
    }
    static QString removeFailure()
    {
        return QStringLiteral("Não foi possível remover a conta do porta-chaves do sistema.");
    }
};

using MailVault = ConnectorVault<MailVaultItem>;
