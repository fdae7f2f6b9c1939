#pragma once
// A space's Moloni connection in the keyring: one item per space, service
// "pt.ombrel.os.moloni" plus the edition's suffix, account the space's id
// in upper case, value the credentials as JSON.
#include "moloni/moloni_records.h"
#include "platform/credential_vault.h"

struct MoloniVaultItem {
    using Record = MoloniCredentials;
    static constexpr const char *service = "pt.ombrel.os.moloni";
    static QString saveFailure()
    {
        return QStringLiteral("Não foi possível guardar a ligação no porta-chaves do sistema.");
    }
    static QString removeFailure() { return QStringLiteral("Não foi possível remover a ligação."); }
};

using MoloniVault = ConnectorVault<MoloniVaultItem>;
