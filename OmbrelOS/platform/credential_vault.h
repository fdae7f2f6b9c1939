#pragma once
// The one way connectors keep a space's connection data in the keyring:
// one item per connector and space (the connector's service; account: the
// space's id in its canonical text), holding the record as JSON. Each
// connector's vault names its service, record and failure texts.
#include "core/error.h"
#include "core/identity.h"
#include "core/json_impl.h"
#include "core/product.h"

#include <QUuid>
#include <optional>

class SecretStore;

namespace CredentialVault {
// The stored bytes, or none: no keyring, no item, or any failure to read.
std::optional<QByteArray> read(SecretStore *secrets, const QString &service, const QUuid &spaceID);
// Creates or replaces the item; throws WorkspaceError(`failure`) when it could not.
void write(SecretStore *secrets, const QString &service, const QUuid &spaceID, const QByteArray &data,
           const QString &failure);
// Removes the item (none is no failure); throws WorkspaceError(`failure`).
void remove(SecretStore *secrets, const QString &service, const QUuid &spaceID, const QString &failure);

// The stored record, or none when there is none or it does not read.
template <class R>
std::optional<R> load(SecretStore *secrets, const QString &service, const QUuid &spaceID)
{
    const std::optional<QByteArray> data = read(secrets, service, spaceID);
    if (!data)
        return std::nullopt;
    try {
        return json::decode<R>(*data);
    } catch (const json::DecodeError &) {
        return std::nullopt;
    }
}

template <class R>
void save(SecretStore *secrets, const QString &service, const QUuid &spaceID, const R &record, const QString &failure)
{
    write(secrets, service, spaceID, json::encode(record), failure);
}
} // namespace CredentialVault

// A connector's vault. `Item` names it:
//   using Record = ...;                           the record kept, as JSON
//   static constexpr const char *service = "...";  the keyring service, before
//                                                  the edition's suffix
//   static QString saveFailure(), removeFailure(); the texts of the failures
template <class Item>
struct ConnectorVault {
    using Record = typename Item::Record;

    static QString service() { return QLatin1String(Item::service) + Product::keySuffix(); }
    // The space's id in upper case.
    static QString account(const QUuid &spaceID) { return uuidText(spaceID); }
    // The stored record, or none: nothing stored, no keyring, a keyring that
    // cannot be read or a value that does not decode all read as none.
    static std::optional<Record> load(SecretStore *secrets, const QUuid &spaceID)
    {
        return CredentialVault::load<Record>(secrets, service(), spaceID);
    }
    // Creates or replaces the item; throws WorkspaceError(saveFailure()), and
    // a failed save leaves the old value.
    static void save(SecretStore *secrets, const Record &record, const QUuid &spaceID)
    {
        CredentialVault::save(secrets, service(), spaceID, record, Item::saveFailure());
    }
    // Removing an item that is not there is no error; throws
    // WorkspaceError(removeFailure()).
    static void remove(SecretStore *secrets, const QUuid &spaceID)
    {
        CredentialVault::remove(secrets, service(), spaceID, Item::removeFailure());
    }
};
