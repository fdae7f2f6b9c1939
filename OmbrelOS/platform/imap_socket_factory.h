#pragma once
// Makes the connection of each mail read: a socket serves one read and is
// then dropped. The program's factory makes real TLS connections; a test's
// makes its scripted servers.
#include "platform/imap_socket.h"

#include <functional>
#include <memory>

class ImapSocketFactory {
public:
    using Make = std::function<std::unique_ptr<ImapSocket>()>;

    explicit ImapSocketFactory(Make make) : m_make(std::move(make)) {}
    std::unique_ptr<ImapSocket> make() const { return m_make(); }

private:
    Make m_make;
};
