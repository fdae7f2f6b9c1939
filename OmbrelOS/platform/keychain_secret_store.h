#pragma once
#include "platform/secret_store.h"

// The desktop keyring through QtKeychain (the Secret Service), with the
// clear-text fallback switched off. Each call waits for its job in a local
// event loop that excludes user input, so timers and network jobs keep
// running but no click can start another action meanwhile; a call made while
// another is waiting is refused as a failure rather than nested.
class KeychainSecretStore final : public SecretStore {
public:
    Read read(const QString &service, const QString &account) override;
    Status write(const QString &service, const QString &account, const QByteArray &data) override;
    Status remove(const QString &service, const QString &account) override;

private:
    bool m_busy = false;
};
