/*
 * Runs IMAPReader against a fake socket and checks the commands it sends, the headers it returns
 * and the message each failure gives. Server answers the command lines, with tweak able to replace
 * an answer; read moves the socket into a reader, fetches once and copies out what the socket
 * recorded; failure keeps just the error. A successful read goes through greeting, LOGIN, EXAMINE,
 * UID SEARCH and one UID FETCH per message picked. Several tests sit exactly on a limit and then
 * just past it, so their byte counts must be redone when a string changes.
 */
#include "testing.h"

#include "mail/services/imap_reader.h"
#include "platform/fake_imap_socket.h"

#include <QElapsedTimer>
#include <QThread>
#include <thread>

namespace {

const QString refusedTls = QStringLiteral("Não foi possível ligar ao servidor IMAP com TLS. Verifica o servidor, a Internet e o certificado.");

QByteArray block(int n) { return "Subject: Mensagem " + QByteArray::number(n) + "\r\nFrom: a@b.pt\r\nDate: d" + QByteArray::number(n) + "\r\n\r\n"; }

// A well-behaved server with messages of the given UIDs; `tweak` may
// replace the answer to any command (given its tag and text).
struct Server {
    // What SEARCH lists. FETCH answers for any UID, listed here or not, so a tweak of SEARCH alone
    // can name others.
    QList<int> uids;
    QList<int> seen;
    std::function<std::optional<QByteArray>(const QByteArray &tag, const QByteArray &cmd)> tweak;

    // The reply function keeps a pointer to this Server, so the Server must outlive the socket and
    // stay where it is. It looks at the members anew for each command, so uids, seen and tweak may
    // still be set after this call.
    std::unique_ptr<FakeImapSocket> socket()
    {
        auto s = std::make_unique<FakeImapSocket>();
        s->greeting = "* OK ready\r\n";
        s->reply = [this](const QByteArray &line) -> QByteArray {
            const QByteArray tag = line.left(line.indexOf(' '));
            // Cuts the space after the tag and the closing CR LF: "S0002 EXAMINE INBOX" with its
            // line end gives the tag S0002 and the command EXAMINE INBOX.
            const QByteArray cmd = line.mid(tag.size() + 1).chopped(2);
            if (tweak)
                if (auto r = tweak(tag, cmd))
                    return *r;
            if (cmd.startsWith("LOGIN"))
                return tag + " OK logged in\r\n";
            // The zeros in 0077 show that the reader keeps UIDVALIDITY as text. The 3 in EXISTS
            // stays the same whatever uids holds: what to fetch comes from SEARCH.
            if (cmd == "EXAMINE INBOX")
                return "* 3 EXISTS\r\n* OK [UIDVALIDITY 0077] ok\r\n" + tag + " OK [READ-ONLY] done\r\n";
            if (cmd == "UID SEARCH ALL") {
                QByteArray out = "* SEARCH";
                for (int u : uids)
                    out += ' ' + QByteArray::number(u);
                return out + "\r\n" + tag + " OK done\r\n";
            }
            const int uid = QByteArray(cmd).split(' ').value(2).toInt();
            const QByteArray b = block(uid);
            // The size in braces counts the bytes of b exactly; a wrong one would make the reader
            // take the closing parenthesis into the header or cut the header short.
            return "* 1 FETCH (UID " + QByteArray::number(uid) + " FLAGS (" + (seen.contains(uid) ? "\\Seen" : "")
                + ") BODY[HEADER.FIELDS (SUBJECT FROM DATE MESSAGE-ID)] {" + QByteArray::number(b.size()) + "}\r\n" + b
                + ")\r\n" + tag + " OK done\r\n";
        };
        return s;
    }
};

struct Read {
    IMAPReader::Result result;
    QList<QByteArray> sent;
    int receives = 0;
};

Read read(std::unique_ptr<FakeImapSocket> socket, const MailAccount &account = {QStringLiteral("IMAP.Exemplo.pt"), QStringLiteral("Ana"), QStringLiteral("se\"gr\\edo")})
{
    // The reader takes ownership of the socket, so this pointer is good only while reader lives;
    // what the caller needs is copied out before that. The close is checked here too, so it is
    // fetch that must close, not the destructor.
    FakeImapSocket *s = socket.get();
    IMAPReader reader(std::move(socket), 2000);
    Read r{reader.fetch(account), {}};
    r.sent = s->sent;
    r.receives = s->receives;
    EXPECT_TRUE(s->closed());
    return r;
}

// Empty when the read succeeded.
QString failure(std::unique_ptr<FakeImapSocket> socket) { return read(std::move(socket)).result.error; }

} // namespace

TEST(IMAPReader, ReadsTheLastTwentyHeadersHighestFirst)
{
    Server server;
    for (int i = 1; i <= 25; ++i)
        server.uids << i * 2;
    server.seen = {50};
    auto socket = server.socket();
    socket->chunk = 7; // lines and literals split across receives
    const Read r = read(std::move(socket));
    ASSERT_TRUE(r.result.ok()) << r.result.error.toStdString();
    ASSERT_EQ(r.result.headers.size(), 20);
    EXPECT_EQ(r.result.headers.first(), MailHeader(QStringLiteral("imap.exemplo.pt:Ana:0077:50"), QStringLiteral("Mensagem 50"),
                                                   QStringLiteral("a@b.pt"), QStringLiteral("d50"), false));
    EXPECT_EQ(r.result.headers.last().id, QStringLiteral("imap.exemplo.pt:Ana:0077:12"));
    EXPECT_TRUE(r.result.headers.last().unread);

    // Exactly the read-only commands, tagged in turn, the password quoted.
    ASSERT_EQ(r.sent.size(), 23);
    EXPECT_EQ(r.sent[0], QByteArray("S0001 LOGIN \"Ana\" \"se\\\"gr\\\\edo\"\r\n"));
    EXPECT_EQ(r.sent[1], QByteArray("S0002 EXAMINE INBOX\r\n"));
    EXPECT_EQ(r.sent[2], QByteArray("S0003 UID SEARCH ALL\r\n"));
    // EXAMINE opens the mailbox read-only and BODY.PEEK leaves the \Seen flag alone, so looking
    // does not mark mail as read.
    EXPECT_EQ(r.sent[3], QByteArray("S0004 UID FETCH 50 (FLAGS BODY.PEEK[HEADER.FIELDS (SUBJECT FROM DATE MESSAGE-ID)])\r\n"));
    EXPECT_EQ(r.sent[22], QByteArray("S0023 UID FETCH 12 (FLAGS BODY.PEEK[HEADER.FIELDS (SUBJECT FROM DATE MESSAGE-ID)])\r\n"));
}

TEST(IMAPReader, ReadsWhatTheServerListsAndSkipsWhatHasNoHeader)
{
    Server server;
    server.tweak = [](const QByteArray &tag, const QByteArray &cmd) -> std::optional<QByteArray> {
        if (cmd == "EXAMINE INBOX") // the first UIDVALIDITY, in any case, wins
            return "* NO aviso\r\n* ok [uidvalidity 9] a\r\n* OK [UIDVALIDITY 8] b\r\n" + tag + " OK x\r\n";
        if (cmd == "UID SEARCH ALL") // first SEARCH line only; words that are not numbers skipped
            return "* SEARCH 3 x 7 -1 5\r\n* SEARCH 99\r\n" + tag + " OK x\r\n";
        if (cmd.startsWith("UID FETCH 7 "))
            return "* 1 FETCH (UID 7 FLAGS (\\Seen) BODY[HEADER.FIELDS (SUBJECT)] NIL)\r\n" + tag + " OK x\r\n";
        if (cmd.startsWith("UID FETCH 3 ")) // an empty literal is no header; \seen in lower case is unread
            return "* 1 FETCH (UID 3 FLAGS (\\seen) BODY[HEADER.FIELDS (SUBJECT)] {0}\r\n)\r\n" + tag + " OK x\r\n";
        return std::nullopt;
    };
    const Read r = read(server.socket());
    ASSERT_TRUE(r.result.ok()) << r.result.error.toStdString();
    // SEARCH gives 3, 7 and 5. All three are fetched, hence six commands, but 7 comes with NIL and
    // 3 with an empty literal, so only 5 is left; neither makes the read fail.
    EXPECT_EQ(pluck(r.result.headers, &MailHeader::id), (QList<QString>{"imap.exemplo.pt:Ana:9:5"}));
    EXPECT_EQ(r.sent.size(), 6);

    // An empty mailbox, or no SEARCH line at all: no FETCH, no headers.
    for (const QByteArray &search : {QByteArray("* SEARCH\r\n"), QByteArray()}) {
        Server empty;
        empty.tweak = [search](const QByteArray &tag, const QByteArray &cmd) -> std::optional<QByteArray> {
            if (cmd == "UID SEARCH ALL")
                return search + tag + " OK x\r\n";
            return std::nullopt;
        };
        const Read e = read(empty.socket());
        EXPECT_TRUE(e.result.ok());
        EXPECT_TRUE(e.result.headers.isEmpty());
        EXPECT_EQ(e.sent.size(), 3);
    }
}

TEST(IMAPReader, ReadsLatin1LinesAndLiterals)
{
    Server server;
    server.uids = {1};
    server.tweak = [](const QByteArray &tag, const QByteArray &cmd) -> std::optional<QByteArray> {
        // The literal is 17 bytes: 9 for the field name, colon and space, 4 for the text, 4 for
        // two line ends. The byte E1 alone is not UTF-8, so the field is read as Latin-1.
        if (cmd.startsWith("UID FETCH"))
            return "* 1 FETCH (FLAGS () BODY[] {17}\r\nSubject: Ol\xe1!\r\n\r\n)\r\n" + tag + " OK x\r\n";
        return std::nullopt;
    };
    const Read r = read(server.socket());
    ASSERT_EQ(r.result.headers.size(), 1);
    EXPECT_EQ(r.result.headers[0].title, QStringLiteral("Olá!"));
}

TEST(IMAPReader, RefusalsAndBrokenRepliesGiveTheirMessages)
{
    // Builds a tweak that answers commands starting with the given text and leaves the others
    // alone. TAG in the reply becomes the tag of the command, which is not known until it arrives.
    const auto answer = [](const QByteArray &command, QByteArray reply) {
        return [command, reply](const QByteArray &tag, const QByteArray &cmd) -> std::optional<QByteArray> {
            if (!cmd.startsWith(command))
                return std::nullopt;
            QByteArray r = reply;
            return r.replace("TAG", tag);
        };
    };
    // Some rows reach one limit while staying clear of another: 263 lines of 1000 bytes are far
    // fewer than 2000 lines, so it is the amount of text that is refused. 1999 untagged lines and
    // the tagged one make 2000. In the last row TAG1 becomes S00011, which begins with S0001 but
    // is not it, so the reader goes on until the connection ends.
    const struct {
        const char *why;
        std::function<std::optional<QByteArray>(const QByteArray &, const QByteArray &)> tweak;
        QString message;
    } cases[] = {
        {"login refused", answer("LOGIN", "TAG NO [AUTHENTICATIONFAILED] no\r\n"),
         QStringLiteral("A conta recusou o acesso IMAP. Pode exigir uma palavra-passe de aplicação; contas apenas OAuth não são suportadas nesta ligação.")},
        {"examine refused", answer("EXAMINE", "* NO aviso\r\nTAG BAD no\r\n"),
         QStringLiteral("O servidor recusou a consulta em leitura da caixa de entrada.")},
        {"fetch refused", answer("UID FETCH", "TAG NO gone\r\n"), QStringLiteral("O servidor recusou a consulta em leitura da caixa de entrada.")},
        {"no uidvalidity", answer("EXAMINE", "* OK [UIDNEXT 4]\r\nTAG OK x\r\n"),
         QStringLiteral("O servidor não forneceu uma identidade estável para a caixa de entrada.")},
        {"bye and close", answer("EXAMINE", "* BYE going\r\n"), QStringLiteral("O servidor de e-mail fechou a ligação.")},
        {"literal too large", answer("UID FETCH", "* 1 FETCH (BODY[] {65537}\r\n"), QStringLiteral("Cabeçalho de e-mail demasiado grande.")},
        {"literal size overflowing", answer("UID FETCH", "* 1 FETCH (BODY[] {99999999999999999999999}\r\n"),
         QStringLiteral("Cabeçalho de e-mail demasiado grande.")},
        {"2000 lines", answer("EXAMINE", QByteArray("* x\r\n").repeated(1999) + "TAG OK\r\n"), QStringLiteral("Resposta IMAP não suportada.")},
        {"too much reply text", answer("EXAMINE", QByteArray(QByteArray(1000, 'x') + "\r\n").repeated(263) + "TAG OK\r\n"),
         QStringLiteral("Resposta IMAP não suportada.")},
        {"a line larger than the buffer", answer("UID SEARCH", "* SEARCH " + QByteArray("1 ").repeated(140000) + "\r\n"),
         QStringLiteral("A resposta de e-mail excede o limite suportado.")},
        {"a tag's prefix is no tag", answer("LOGIN", "TAG1 OK\r\n"), QStringLiteral("O servidor de e-mail fechou a ligação.")},
    };
    for (const auto &c : cases) {
        Server server;
        server.uids = {1};
        server.tweak = c.tweak;
        EXPECT_EQ(failure(server.socket()), c.message) << c.why;
    }

    // 1998 untagged lines (the tagged one makes 1999) and a {0} literal, {12+}, {-1} and {} as plain text still pass.
    Server fine;
    fine.tweak = answer("EXAMINE", QByteArray("* x {12+}\r\n* y {-1}\r\n* z {}\r\n* w {0}\r\n") + QByteArray("* x\r\n").repeated(1993)
                                       + "* OK [UIDVALIDITY 1]\r\nTAG OK\r\n");
    EXPECT_TRUE(read(fine.socket()).result.ok());
}

// A header comes as one literal of at most 64 KiB. A server may split a
// reply into any number of literals, each under that bound: together they
// are held to it too, and the one that passes it is refused unread.
TEST(IMAPReader, TheLiteralsOfAReplyShareOneBound)
{
    // No single literal here is over 65536 bytes; only the sum decides. 65000 + 536 = 65536
    // passes, 65000 + 537 does not, and a thousand of 100 come to 100000.
    const struct {
        const char *why;
        QList<int> sizes;
        bool refused;
    } rows[] = {
        {"one literal of the whole bound", {65536}, false},
        {"two that make the bound exactly", {65000, 536}, false},
        {"two that pass it by a byte", {65000, 537}, true},
        {"sixteen of almost the bound each", QList<int>(16, 65535), true},
        {"a thousand small ones", QList<int>(1000, 100), true},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.why);
        // "* 1 FETCH (FLAGS () BODY[] {n}" then the literal, " X {n}" then
        // the next one, and so on: the subject runs on through all of them.
        QByteArray fetch = "* 1 FETCH (FLAGS () BODY[]";
        // Only the first literal carries the field name, and its filler is 9 bytes shorter to keep
        // the announced size true: for 65000 that is 9 + 64991.
        for (qsizetype i = 0; i < r.sizes.size(); ++i) {
            const QByteArray head = i == 0 ? "Subject: " : "";
            fetch += (i == 0 ? " {" : " X {") + QByteArray::number(r.sizes[i]) + "}\r\n" + head
                + QByteArray(r.sizes[i] - head.size(), char('a' + i % 26));
        }
        fetch += ")\r\n";
        Server server;
        // Two messages, to show that the bound starts afresh with each reply: at 65536 bytes each,
        // both come through.
        server.uids = {1, 2};
        server.tweak = [fetch](const QByteArray &tag, const QByteArray &cmd) -> std::optional<QByteArray> {
            if (!cmd.startsWith("UID FETCH"))
                return std::nullopt;
            return fetch + tag + " OK x\r\n";
        };
        const Read got = read(server.socket());
        if (!r.refused) {
            ASSERT_TRUE(got.result.ok()) << got.result.error.toStdString();
            ASSERT_EQ(got.result.headers.size(), 2);
            // The whole of the literals less the 9 bytes of "Subject: "; the X between them is no
            // part of the header.
            EXPECT_EQ(got.result.headers[0].title.size(), 65536 - 9);
            continue;
        }
        EXPECT_EQ(got.result.error, QStringLiteral("Cabeçalho de e-mail demasiado grande."));
        EXPECT_TRUE(got.result.headers.isEmpty());
        // The first FETCH ended the read, a receive or so past the bound:
        // four before it, then the bound's worth of 16 KiB receives.
        EXPECT_EQ(got.sent.size(), 4);
        // With 64 KiB and 16 KiB this is 4 + 4 + 3 = 11. Reading the sixteen literals to the end
        // would take about 64 receives, so the test tells an early stop from a late one.
        EXPECT_LT(got.receives, 4 + int(IMAPReader::literalLimit / IMAPReader::receiveBytes) + 3);
    }
}

TEST(IMAPReader, TheBufferHoldsExactlyItsLimit)
{
    // The SEARCH line's line end is the buffer's last byte when it is full;
    // one byte longer, the buffer must take one more before the line ends.
    for (const int extra : {0, 1}) {
        Server server;
        server.tweak = [extra](const QByteArray &tag, const QByteArray &cmd) -> std::optional<QByteArray> {
            if (cmd != "UID SEARCH ALL")
                return std::nullopt;
            // The 11 are the 9 bytes of "* SEARCH " and the CR LF, so the line is exactly
            // bufferLimit bytes long, or one more with extra.
            return "* SEARCH " + QByteArray(IMAPReader::bufferLimit - 11 + extra, ' ') + "\r\n" + tag + " OK x\r\n";
        };
        EXPECT_EQ(failure(server.socket()), extra ? QStringLiteral("A resposta de e-mail excede o limite suportado.") : QString());
    }
}

TEST(IMAPReader, ConnectionFailuresGiveTheirMessages)
{
    Server server;
    auto refused = server.socket();
    refused->refuse = true;
    EXPECT_EQ(failure(std::move(refused)), refusedTls);

    auto preauth = server.socket();
    preauth->greeting = "* PREAUTH hi\r\n";
    EXPECT_EQ(failure(std::move(preauth)), QStringLiteral("O servidor não apresentou uma sessão IMAP suportada."));

    auto unsent = server.socket();
    unsent->sendFails = true;
    EXPECT_EQ(failure(std::move(unsent)), QStringLiteral("Não foi possível enviar o pedido IMAP."));

    auto silent = server.socket();
    silent->greeting.clear();
    silent->atEnd = FakeImapSocket::AtEnd::interrupted;
    EXPECT_EQ(failure(std::move(silent)), QStringLiteral("A ligação ao e-mail foi interrompida."));

    // A control character in the account is refused before anything is sent.
    const Read bad = read(server.socket(), MailAccount(QStringLiteral("h.pt"), QStringLiteral("ana\r\nS0002 DELETE INBOX"), QStringLiteral("x")));
    EXPECT_EQ(bad.result.error, QStringLiteral("A conta contém caracteres inválidos."));
    EXPECT_TRUE(bad.sent.isEmpty());
}

TEST(IMAPReader, AServerThatStallsEndsAtTheTimeLimit)
{
    Server server;
    auto socket = server.socket();
    socket->greeting.clear();
    socket->atEnd = FakeImapSocket::AtEnd::stall;
    QElapsedTimer t;
    t.start();
    IMAPReader reader(std::move(socket), 300);
    EXPECT_EQ(reader.fetch({QStringLiteral("h.pt"), QStringLiteral("u"), QStringLiteral("p")}).error,
              QStringLiteral("A ligação ao e-mail foi interrompida."));
    // The read must have waited, not failed at once; 50 ms under the limit allow for coarse
    // timers.
    EXPECT_GE(t.elapsed(), 250);
}

TEST(IMAPReader, ACancelEndsAStalledReadWithoutAnError)
{
    Server server;
    auto socket = server.socket();
    socket->atEnd = FakeImapSocket::AtEnd::stall;
    // Set after socket() and still used, as the reply function reads tweak at each command. LOGIN
    // gets an untagged line and never its tagged end, so the reader waits on.
    server.tweak = [](const QByteArray &, const QByteArray &) { return QByteArray("* still thinking\r\n"); };
    // A limit far longer than the pause before the cancel, so that only the cancel can end this
    // read.
    IMAPReader reader(std::move(socket), 60000);
    std::thread canceller([&] {
        QThread::msleep(100);
        reader.cancel();
    });
    const IMAPReader::Result r = reader.fetch({QStringLiteral("h.pt"), QStringLiteral("u"), QStringLiteral("p")});
    canceller.join();
    EXPECT_TRUE(r.cancelled);
    EXPECT_TRUE(r.error.isEmpty());
    EXPECT_TRUE(r.headers.isEmpty());
}
