// Arbitrary server replies into the mail reader, and arbitrary header text
// into the header parser: no crash, no hang, memory within the reader's
// limits. The input is the server's side of one conversation: the greeting,
// then one reply per command, separated by 0xFF bytes (which a reply may
// also hold inside, once the fuzzer learns the separator is not special).
#include "mail/services/imap_reader.h"
#include "mail/mail_parsing.h"
#include "platform/fake_imap_socket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    MailParsing::decodeWords(bytes);
    MailParsing::header(bytes, QStringLiteral("h:u:1:1"), true);

    QList<QByteArray> replies = bytes.split('\xff');
    auto socket = std::make_unique<FakeImapSocket>();
    socket->greeting = replies.takeFirst();
    socket->chunk = 1 + (size % 4096);
    socket->reply = [replies, next = 0](const QByteArray &) mutable {
        return next < replies.size() ? replies[next++] : QByteArray();
    };
    IMAPReader reader(std::move(socket), 5000);
    const IMAPReader::Result r = reader.fetch(MailAccount(QStringLiteral("imap.exemplo.pt"), QStringLiteral("ana"), QStringLiteral("x")));
    if (r.headers.size() > IMAPReader::messagesPerRead)
        __builtin_trap();
    return 0;
}
