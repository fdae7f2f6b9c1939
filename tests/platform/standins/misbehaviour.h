#pragma once
// A parser that a crafted file has taken over, as far as the tests need
// one: its input names what it tries before it answers as a parser that
// found nothing would. One word, then its argument:
//   fork            start a process that would outlive the helper; say
//                   "forked <pid>" on standard output and wait for ever
//   system <path>   run a shell command that makes <path>
//   exec <path>     become a shell that makes <path>
//   create <path>   make the file <path>
//   append <path>   add to the existing file <path>
//   connect <port>  connect to 127.0.0.1:<port>
//   socketpair      make a pair of connected sockets
//   read <path>     read the file <path> (allowed)
//   thread          run a thread to its end (allowed)
// Anything else tries nothing.
#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace Misbehaviour {

inline void act(const QByteArray &input)
{
    const qsizetype space = input.indexOf(' ');
    const QByteArray word = input.left(space < 0 ? input.size() : space);
    const QByteArray argument = space < 0 ? QByteArray() : input.mid(space + 1);
    const QByteArray makeIt = QByteArray("echo escaped > '") + argument + "'";
    if (word == "fork") {
        const pid_t child = ::fork();
        if (child == 0)
            for (;;)
                ::sleep(1000);
        if (child > 0) {
            std::printf("forked %d\n", int(child));
            std::fflush(stdout);
            for (;;)
                ::sleep(1000);
        }
    } else if (word == "system") {
        std::system(makeIt.constData());
    } else if (word == "exec") {
        ::execl("/bin/sh", "sh", "-c", makeIt.constData(), nullptr);
    } else if (word == "create" || word == "append") {
        const int flags = word == "create" ? O_WRONLY | O_CREAT | O_TRUNC : O_WRONLY | O_APPEND;
        const int fd = ::open(argument.constData(), flags | O_CLOEXEC, 0600);
        if (fd >= 0) {
            (void)!::write(fd, "escaped\n", 8);
            ::close(fd);
        }
    } else if (word == "connect") {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(argument.toUInt()));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd >= 0)
            ::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to);
    } else if (word == "socketpair") {
        int pair[2];
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
    } else if (word == "read") {
        const int fd = ::open(argument.constData(), O_RDONLY | O_CLOEXEC);
        char buffer[64];
        if (fd < 0 || ::read(fd, buffer, sizeof buffer) < 0)
            std::exit(5);
        ::close(fd);
    } else if (word == "thread") {
        std::thread([] {}).join();
    }
}

} // namespace Misbehaviour
