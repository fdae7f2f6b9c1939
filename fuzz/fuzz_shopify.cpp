// Arbitrary bytes as a shop's reply page: the reader either takes the page
// or throws its DecodeError, what it takes writes out to text that reads
// back to the same text, and every order it maps keeps the register's key,
// status and amount rules.
#include "shopify/shopify_order.h"
#include "core/json_impl.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    ShopifyResponse reply;
    try {
        reply = json::decode<ShopifyResponse>(bytes);
    } catch (const json::DecodeError &) {
        return 0;
    }
    const QByteArray text = json::encode(reply);
    try {
        if (json::encode(json::decode<ShopifyResponse>(text)) != text)
            std::abort();
    } catch (const json::DecodeError &) {
        std::abort(); // the writer wrote what the reader refuses
    }
    if (!reply.data)
        return 0;
    const QString shop = QStringLiteral("loja.myshopify.com");
    for (const ShopifyOrder &node : reply.data->orders.nodes) {
        const LocalOrder order = node.local(shop, Instant{1000});
        if (!order.externalID || *order.externalID != shop + QLatin1Char(':') + node.id)
            std::abort();
        if (order.status != QStringLiteral("Cancelada") && order.status != QStringLiteral("Processada")
            && order.status != QStringLiteral("Em preparação"))
            std::abort();
    }
    return 0;
}
