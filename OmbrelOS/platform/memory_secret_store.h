/*
 * Keeps secrets in a hash under one key made from service and account. Each failure flag is looked
 * at before the hash, so a refused read reports `failed` even for an absent item, and a refused
 * write leaves the old value.
 */
#pragma once
// An in-memory keyring for unit tests; `failWrites`/`failReads` make it
// refuse as a locked or absent keyring would.
#include "platform/secret_store.h"

#include <QHash>

class MemorySecretStore final : public SecretStore {
public:
    Read read(const QString &service, const QString &account) override
    {
        if (failReads)
            return {Status::failed, {}};
        const auto it = items.constFind(keyOf(service, account));
        if (it == items.constEnd())
            return {Status::notFound, {}};
        return {Status::ok, *it};
    }
    Status write(const QString &service, const QString &account, const QByteArray &data) override
    {
        if (failWrites)
            return Status::failed;
        items.insert(keyOf(service, account), data);
        return Status::ok;
    }
    Status remove(const QString &service, const QString &account) override
    {
        return items.remove(keyOf(service, account)) ? Status::ok : Status::notFound;
    }

    // The null character keeps the two parts apart: "ab" with "c" and "a" with "bc" would
    // otherwise share a key.
    static QString keyOf(const QString &service, const QString &account) { return service + QChar(0) + account; }

    QHash<QString, QByteArray> items;
    bool failReads = false;
    bool failWrites = false;
};
