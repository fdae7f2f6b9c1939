#pragma once
// The address of a peer the program talks to, as a setting or a test's
// environment variable gives it.
#include <QString>
#include <QUrl>
#include <optional>

namespace Address {

// `text` as a base address: https anywhere, plain http only on this
// machine's loopback (so nothing secret travels in the clear), and never
// with user info, a query or a fragment. Anything else is refused.
std::optional<QUrl> peerBase(const QString &text);

} // namespace Address
