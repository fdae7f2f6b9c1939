#pragma once
// A scripted IMAP server for the mail tests: messages 1..count whose
// header blocks read "Subject: <subject> <n>", message 1 already seen;
// LOGIN fails for any password but "certa"; `stall` leaves every command
// unanswered, so a check waits until it is closed.
#include "platform/fake_imap_socket.h"

#include <memory>

inline QByteArray scriptedBlock(int n, const QByteArray &subject)
{
    return "Subject: " + subject + " " + QByteArray::number(n) + "\r\nFrom: Cliente " + QByteArray::number(n) +
           " <c@x.pt>\r\nDate: Mon, 7 Dec 2026\r\n\r\n";
}

inline std::unique_ptr<FakeImapSocket> scriptedServer(int count, bool stall = false, const QByteArray &subject = "Pedido")
{
    auto s = std::make_unique<FakeImapSocket>();
    s->greeting = "* OK ready\r\n";
    s->atEnd = FakeImapSocket::AtEnd::stall;
    s->reply = [count, stall, subject](const QByteArray &line) -> QByteArray {
        if (stall)
            return {};
        const QByteArray tag = line.left(line.indexOf(' '));
        const QByteArray cmd = line.mid(tag.size() + 1).chopped(2);
        if (cmd.startsWith("LOGIN"))
            return tag + (cmd.endsWith("\"certa\"") ? " OK in\r\n" : " NO no\r\n");
        if (cmd == "EXAMINE INBOX")
            return "* OK [UIDVALIDITY 5]\r\n" + tag + " OK x\r\n";
        if (cmd == "UID SEARCH ALL") {
            QByteArray out = "* SEARCH";
            for (int i = 1; i <= count; ++i)
                out += ' ' + QByteArray::number(i);
            return out + "\r\n" + tag + " OK x\r\n";
        }
        const int uid = cmd.split(' ').value(2).toInt();
        const QByteArray b = scriptedBlock(uid, subject);
        return "* 1 FETCH (FLAGS (" + QByteArray(uid == 1 ? "\\Seen" : "") + ") BODY[] {" + QByteArray::number(b.size()) +
               "}\r\n" + b + ")\r\n" + tag + " OK x\r\n";
    };
    return s;
}
