/*
 * Decides from the text alone, with no name lookup, whether a URL may serve as a peer's base.
 */
#include "core/address.h"

#include <QHostAddress>

namespace Address {

std::optional<QUrl> peerBase(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        return std::nullopt;
    if (url.scheme() == QLatin1String("https"))
        return url;
    // QHostAddress reads only literal addresses, so the name localhost needs its own comparison.
    const bool loopback = QHostAddress(url.host()).isLoopback() || url.host() == QLatin1String("localhost");
    if (url.scheme() == QLatin1String("http") && loopback)
        return url;
    return std::nullopt;
}

} // namespace Address
