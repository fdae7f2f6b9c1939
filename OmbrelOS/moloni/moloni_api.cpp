#include "moloni/moloni_api.h"
#include "core/address.h"
#include "core/json_impl.h"


namespace MoloniAPI {

std::optional<QUrl> baseUrl()
{
    QString text = qEnvironmentVariable("OMBREL_MOLONI_BASE_URL").trimmed();
    if (text.isEmpty())
        text = QStringLiteral("https://api.moloni.pt/v1/");
    if (!text.endsWith(u'/'))
        text += u'/';
    return Address::peerBase(text);
}

QUrl helpPage() { return QUrl(QStringLiteral("https://www.moloni.pt/dev/autenticacao")); }

QString contactMessage()
{
    return QStringLiteral("Não foi possível contactar o Moloni. Verifica a Internet e tenta novamente.");
}

QByteArray encoded(const QMap<QString, QString> &fields)
{
    // QMap keeps its keys in ascending order: the order of the pairs.
    QByteArray out;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value());
    }
    return out;
}

} // namespace MoloniAPI

namespace MoloniDiagnostics {

QString clientRefused()
{
    return QStringLiteral("Moloni: Developer ID ou Client Secret inválido. Verifica os dados na área Developer da conta.");
}
QString userRefused()
{
    return QStringLiteral("Moloni: autorização expirada ou credenciais de utilizador recusadas. Usa Reautenticar.");
}

QString message(int status, QByteArrayView data)
{
    // The service's error code, when the reply is JSON that gives one.
    QString code;
    try {
        json::readDocument(data, [&](json::Value &top, json::Context &c) {
            if (json::kind(top, c) != json::Kind::object)
                return json::skip(top, c);
            json::readMembers(top, c, {"error"}, [&](int, json::Value &v) {
                if (json::kind(v, c) != json::Kind::text)
                    return json::skip(v, c);
                json::read(v, code, c);
            });
        });
    } catch (const json::DecodeError &) {
        code.clear();
    }
    if (code == QLatin1String("invalid_client"))
        return clientRefused();
    if (code == QLatin1String("invalid_grant"))
        return userRefused();
    if (code == QLatin1String("invalid_token"))
        return QStringLiteral("Moloni: token recusado. Volta a autenticar a ligação.");
    if (code == QLatin1String("access_denied"))
        return QStringLiteral("Moloni: acesso recusado. Verifica se a API está ativa e se tens acesso à empresa.");
    return QStringLiteral("Moloni recusou o pedido (HTTP %1). Verifica a ativação da API, credenciais e permissões da empresa.")
        .arg(status);
}

} // namespace MoloniDiagnostics
