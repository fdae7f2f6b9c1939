/*
 * Holds the rules a read depends on: what counts as a shop name, which address it is read at and
 * the Portuguese texts for each kind of failure. normalizedShop() has to run first, because
 * endpoint() puts its result into the URL as the host without checking it again.
 */
#include "shopify/shopify_api.h"
#include "core/address.h"
#include "core/error.h"


namespace ShopifyAPI {

QString shopDomainSuffix() { return QStringLiteral(".myshopify.com"); }

QString failedMessage()
{
    return QStringLiteral("A ligação Shopify falhou. Confirma a loja, a validade do token e a permissão read_orders. "
                          "Nenhuma encomenda foi alterada.");
}
QString refusedMessage()
{
    return QStringLiteral("O Shopify recusou a consulta. Confirma read_orders e as permissões da aplicação na loja.");
}
QString tokenMessage() { return QStringLiteral("Indica um token Admin API autorizado para leitura de encomendas."); }
QString contactMessage()
{
    return QStringLiteral("Não foi possível contactar o Shopify. Verifica a Internet e tenta novamente.");
}
QString timeoutMessage() { return QStringLiteral("O Shopify não respondeu a tempo. Tenta novamente mais tarde."); }

QString normalizedShop(const QString &typed)
{
    QString name = typed.trimmed().toLower();
    const QString suffix = shopDomainSuffix();
    if (name.endsWith(suffix))
        name.chop(suffix.size());
    // Plain ASCII ranges, since Qt's own letter test would let "ã" into a host name.
    const auto isAsciiAlnum = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
    };
    // The emptiness test must stay first: front() and back() need at least one character.
    bool ok = !name.isEmpty() && name.size() <= 63 && isAsciiAlnum(name.front()) && name.back() != u'-';
    for (qsizetype i = 0; ok && i < name.size(); ++i)
        ok = isAsciiAlnum(name[i]) || name[i] == u'-';
    if (!ok)
        throw WorkspaceError(QStringLiteral("Indica apenas o subdomínio da loja ou loja") + suffix
                             + QStringLiteral(", sem https:// nem caminhos."));
    return name + suffix;
}

std::optional<QUrl> endpoint(const QString &shop)
{
    const QString path = QStringLiteral("/admin/api/2026-10/graphql.json");
    const QString base = qEnvironmentVariable("OMBREL_SHOPIFY_BASE_URL").trimmed();
    if (base.isEmpty())
        return QUrl(QStringLiteral("https://") + shop + path);
    std::optional<QUrl> out = Address::peerBase(base);
    // A stand-in's address is a bare host: the path is the shop's own.
    if (!out || (!out->path().isEmpty() && out->path() != QLatin1String("/")))
        return std::nullopt;
    // Replaces the path alone, so the scheme, host and port of the setting remain.
    out->setPath(path);
    return out;
}

} // namespace ShopifyAPI
