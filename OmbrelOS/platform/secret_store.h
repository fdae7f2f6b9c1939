#pragma once
// Where the program keeps secrets (API keys, passwords): the desktop's
// keyring and nowhere else. Calls are synchronous and made on the main
// thread; a secret is never logged, shown or written anywhere else.
#include <QByteArray>
#include <QString>

class SecretStore {
public:
    enum class Status { ok, notFound, failed };
    struct Read {
        Status status = Status::failed;
        QByteArray data;
    };

    virtual ~SecretStore() = default;
    virtual Read read(const QString &service, const QString &account) = 0;
    // Creates the item or replaces its data.
    virtual Status write(const QString &service, const QString &account, const QByteArray &data) = 0;
    virtual Status remove(const QString &service, const QString &account) = 0;
};
