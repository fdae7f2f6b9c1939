#include "platform/ai_key.h"
#include "core/error.h"
#include "core/product.h"

#include <QStringDecoder>

namespace AIKey {

QString service() { return QStringLiteral("studio.ombrel.os.ai") + Product::keySuffix(); }
QString account() { return QStringLiteral("openai"); }

QString read(SecretStore &secrets)
{
    const SecretStore::Read r = secrets.read(service(), account());
    if (r.status != SecretStore::Status::ok)
        return {};
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decode(r.data);
    if (decode.hasError())
        return {};
    return text;
}

void save(SecretStore &secrets, const QString &key)
{
    // Replacing keeps the one item; only a missing item is made anew, and
    // the two failures are told apart as the user needs them.
    const SecretStore::Read existing = secrets.read(service(), account());
    const bool replacing = existing.status == SecretStore::Status::ok;
    if (existing.status == SecretStore::Status::failed)
        throw WorkspaceError(QStringLiteral("Não foi possível atualizar o porta-chaves do sistema."));
    if (secrets.write(service(), account(), key.toUtf8()) != SecretStore::Status::ok)
        throw WorkspaceError(replacing ? QStringLiteral("Não foi possível atualizar o porta-chaves do sistema.")
                                       : QStringLiteral("Não foi possível guardar no porta-chaves do sistema."));
}

} // namespace AIKey
