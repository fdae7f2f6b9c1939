#pragma once
// The user's AI provider key: one keyring item for the whole application
// (service "studio.ombrel.os.ai" plus the edition's suffix, account
// "openai"), never in the world document, the settings or a log.
#include "platform/secret_store.h"

namespace AIKey {
QString service();
QString account();
// The stored key exactly as saved, or the empty text when there is none,
// the keyring cannot be read or the data is not UTF-8.
QString read(SecretStore &secrets);
// Stores `key` exactly as given (trimming and refusing an empty key are the
// caller's checks). Throws WorkspaceError "Não foi possível atualizar o
// porta-chaves do sistema." when an existing item could not be replaced
// and "Não foi possível guardar no porta-chaves do sistema." when a new one
// could not be made.
void save(SecretStore &secrets, const QString &key);
} // namespace AIKey
