// The reader against a real IMAP server (see dovecot.h).
#include "testing.h"
#include "dovecot.h"

#include "mail/services/imap_reader.h"

#include <QElapsedTimer>
#include <future>

namespace {

// The tests below expect this one text for an untrusted certificate, a wrong name, a closed port
// and a timeout alike.
const QString tlsMessage = QStringLiteral("Não foi possível ligar ao servidor IMAP com TLS. Verifica o servidor, a Internet e o certificado.");

// One server is shared by the tests of this suite, so they must leave the mailboxes as they found
// them. The users are added before the first start, as the server needs.
struct AgainstDovecot : ::testing::Test {
    static inline Dovecot *server = nullptr;

    static void SetUpTestSuite()
    {
        server = new Dovecot;
        QList<std::pair<quint32, Dovecot::Message>> messages;
        // UIDs run 3, 6, ... 75, so a UID can't be mistaken for a sequence number. Even messages
        // are seen and odd ones unread.
        for (quint32 i = 1; i <= 25; ++i)
            messages.append({i * 3, {"Subject: Mensagem " + QByteArray::number(i) + "\r\nFrom: Cliente <c@x.pt>\r\n"
                                     "Date: Mon, 7 Dec 2026 10:00:" + QByteArray::number(10 + i) + " +0000\r\nMessage-ID: <" + QByteArray::number(i) + "@x.pt>",
                                     i % 2 == 0}});
        // Replaces the header of message 25, UID 75, which stays unread. Its subject is two
        // encoded words on a folded line: the white space between them must be dropped when
        // decoding, while the "_" at the end of the first is a real space.
        messages[24].second.header = "Subject: =?UTF-8?Q?Or=C3=A7amento_de_?=\r\n =?UTF-8?Q?dezembro?=\r\nFrom: =?UTF-8?B?Sm9zw6k=?= <j@x.pt>\r\nDate: Mon, 7 Dec 2026 11:00:00 +0000";
        // The password holds a quote and a backslash, both of which must be escaped in an IMAP
        // quoted string, so a login that works shows that the escaping does.
        server->addUser(QStringLiteral("ana@ombrel.test"), QStringLiteral("se\"gr\\edo"), messages, 1234567);
        server->addUser(QStringLiteral("vazia@ombrel.test"), QStringLiteral("x"), {});
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        // Being static, this starts the server once, in the first test that runs, and keeps the
        // answer. If the start fails, each later test fails here with the same reason instead of
        // trying again.
        static const QString why = server->start();
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    }

    static IMAPReader::Result fetch(const MailAccount &account, QtImapSocket::Options options, int limitMs = 10000)
    {
        // Each call gets a new reader and a new socket, so no connection carries over from one
        // read to the next.
        IMAPReader reader(std::make_unique<QtImapSocket>(options), limitMs);
        return reader.fetch(account);
    }
};

} // namespace

TEST_F(AgainstDovecot, ReadsTheLastTwentyHeadersHighestFirst)
{
    // The host is in mixed case on purpose: the ids expected below carry it in lower case.
    const MailAccount ana(QStringLiteral("IMAP.Ombrel.Test"), QStringLiteral("ana@ombrel.test"), QStringLiteral("se\"gr\\edo"));
    const IMAPReader::Result r = fetch(ana, server->options());
    ASSERT_TRUE(r.ok()) << r.error.toStdString() << server->log().toStdString();
    ASSERT_EQ(r.headers.size(), 20);
    // The id joins host, user, UIDVALIDITY and UID, which is why the mailbox was given fixed
    // values for the last two.
    EXPECT_EQ(r.headers[0], MailHeader(QStringLiteral("imap.ombrel.test:ana@ombrel.test:1234567:75"),
                                       QStringLiteral("Orçamento de dezembro"), QStringLiteral("José <j@x.pt>"),
                                       QStringLiteral("Mon, 7 Dec 2026 11:00:00 +0000"), true));
    // Message 24 is even and so already seen; message 23, next in the list, is unread.
    EXPECT_EQ(r.headers[1].title, QStringLiteral("Mensagem 24"));
    EXPECT_FALSE(r.headers[1].unread);
    EXPECT_TRUE(r.headers[2].unread);
    // Twenty headers down from UID 75 in steps of 3 end at 75 - 19 * 3 = 18, which is message 6.
    // Messages 1 to 5 are left out.
    EXPECT_EQ(r.headers[19].id, QStringLiteral("imap.ombrel.test:ana@ombrel.test:1234567:18"));

    // Reading changed nothing on the server: the same again, unread still unread.
    const IMAPReader::Result again = fetch(ana, server->options());
    EXPECT_EQ(again.headers, r.headers);

    // A mailbox without messages is a success with an empty list, not an error.
    const IMAPReader::Result empty = fetch({QStringLiteral("imap.ombrel.test"), QStringLiteral("vazia@ombrel.test"), QStringLiteral("x")},
                                           server->options());
    EXPECT_TRUE(empty.ok()) << empty.error.toStdString();
    EXPECT_TRUE(empty.headers.isEmpty());
}

TEST_F(AgainstDovecot, FailuresGiveTheirMessages)
{
    const MailAccount ana(QStringLiteral("imap.ombrel.test"), QStringLiteral("ana@ombrel.test"), QStringLiteral("se\"gr\\edo"));
    MailAccount wrong = ana;
    wrong.password = QStringLiteral("errada");
    EXPECT_EQ(fetch(wrong, server->options()).error,
              QStringLiteral("A conta recusou o acesso IMAP. Pode exigir uma palavra-passe de aplicação; contas apenas OAuth não são suportadas nesta ligação."));

    // The certificate is checked: an authority only the test trusts, and the name.
    EXPECT_EQ(fetch(ana, server->options(false)).error, tlsMessage);
    MailAccount otherName = ana;
    // Only the account's name changes; the address in the options still leads to the same server.
    // The refusal therefore comes from comparing the name with the certificate.
    otherName.host = QStringLiteral("outro.ombrel.test");
    EXPECT_EQ(fetch(otherName, server->options()).error, tlsMessage);

    // Nothing listens there.
    QtImapSocket::Options closed = server->options();
    {
        // The probe is closed at the end of this block, which leaves a port that was free a moment
        // ago and has no listener.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closed.port = probe.serverPort();
    }
    EXPECT_EQ(fetch(ana, closed).error, tlsMessage);
}

TEST_F(AgainstDovecot, AServerThatStallsEndsAtTheTimeLimit)
{
    // Accepts the connection and never answers the TLS handshake.
    QTcpServer mute;
    // Listening is enough: the system completes the TCP connection by itself, and no code here
    // reads from it or replies.
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost, 0));
    QtImapSocket::Options options = server->options();
    options.port = mute.serverPort();
    QElapsedTimer t;
    t.start();
    // The limit is 400 ms. The lower bound of 350 shows that the reader really waited, with some
    // room for timer error; the upper one shows that it didn't wait far beyond its limit.
    EXPECT_EQ(fetch({QStringLiteral("imap.ombrel.test"), QStringLiteral("a"), QStringLiteral("b")}, options, 400).error, tlsMessage);
    EXPECT_GE(t.elapsed(), 350);
    EXPECT_LT(t.elapsed(), 3000);
}

// As the program does it: the read on a worker, the cancel from another
// thread (the screen's), at any moment of the exchange: connecting to a
// server that never answers, or anywhere in a real read.
TEST_F(AgainstDovecot, ACancelFromAnotherThreadEndsTheReadWithoutAnError)
{
    const MailAccount ana(QStringLiteral("imap.ombrel.test"), QStringLiteral("ana@ombrel.test"), QStringLiteral("se\"gr\\edo"));
    QTcpServer mute;
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost, 0));
    QtImapSocket::Options stalled = server->options();
    stalled.port = mute.serverPort();
    // The first row cancels during the stalled handshake. The others cancel a real read after 0,
    // 3, 15 and 40 ms, to hit different points of the exchange, even before the worker has begun.
    const struct {
        QtImapSocket::Options options;
        int afterMs;
    } rows[] = {{stalled, 150}, {server->options(), 0}, {server->options(), 3}, {server->options(), 15}, {server->options(), 40}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.afterMs);
        // The 20 second limit is far above the 5 seconds checked at the end, so a stalled read
        // that ends in time was ended by the cancel and not by the limit.
        IMAPReader reader(std::make_unique<QtImapSocket>(r.options), 20000);
        QElapsedTimer t;
        t.start();
        // A thread of Qt's, as the program's workers are: the socket's waits
        // need one. The result comes back through a promise, a hand-over
        // ThreadSanitizer sees.
        std::promise<IMAPReader::Result> read;
        std::future<IMAPReader::Result> done = read.get_future();
        // The lambda holds references to the reader, the promise and the account, so all three
        // must outlive the thread. Waiting for it before the loop body ends ensures that.
        const std::unique_ptr<QThread> worker(QThread::create([&] { read.set_value(reader.fetch(ana)); }));
        worker->start();
        QThread::msleep(r.afterMs);
        reader.cancel();
        const IMAPReader::Result result = done.get();
        // The result arrives before the thread has quite ended, and destroying a QThread that
        // still runs aborts the program.
        worker->wait();
        EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        // Both outcomes are right: a late cancel may find the read complete, with its 20 headers.
        // What must not happen is an error, or a short list passed off as a full read.
        EXPECT_TRUE(result.cancelled || result.headers.size() == 20);
        EXPECT_LT(t.elapsed(), 5000);
    }
}
