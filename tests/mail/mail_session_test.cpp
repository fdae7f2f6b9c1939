/*
 * Drives a MailSession from form input to stored account against scripted IMAP servers. MailFlow
 * gives the session a factory that makes one fake server per connection and keeps it in servers,
 * so a test can see what was sent, or whether it was closed, once the reader is done. The reading
 * happens on a pool thread: a test calls test or check, waits with waitIdle, then compares the
 * job's error, the preview, the form fills, the keyring and the stored world.
 */
#include "scripted_imap.h"
#include "session_fixture.h"
#include "testing.h"

#include "mail/services/mail_session.h"
#include "mail/services/mail_vault.h"
#include "platform/imap_socket_factory.h"

#include <QThreadPool>

namespace {

const QString loginMessage = QStringLiteral("A conta recusou o acesso IMAP. Pode exigir uma palavra-passe de aplicação; "
                                            "contas apenas OAuth não são suportadas nesta ligação.");

// Hands the reader a connection while the test keeps the server to look at
// after the reader has gone.
class Borrowed final : public ImapSocket {
public:
    explicit Borrowed(std::shared_ptr<FakeImapSocket> server) : m_server(std::move(server)) {}
    bool open(const QString &host, QDeadlineTimer deadline) override { return m_server->open(host, deadline); }
    Chunk receive(qsizetype maxBytes) override { return m_server->receive(maxBytes); }
    bool send(const QByteArray &bytes) override { return m_server->send(bytes); }
    void close() override { m_server->close(); }

private:
    // Shared with MailFlow's servers list, so the server and the commands it recorded stay
    // readable after the reader destroys this socket.
    std::shared_ptr<FakeImapSocket> m_server;
};

struct MailFlow : SessionTest<MailSession> {
    // Read when a connection is made, so a change takes effect at the next test or check, without
    // opening the session again.
    int messages = 3;
    bool stall = false;
    QList<std::shared_ptr<FakeImapSocket>> servers; // every connection made, in order
    // The server joins the list before the session gets its socket, so servers.last() is the
    // connection just made. The lambda captures this and reads the fixture's current messages and
    // stall.
    const ImapSocketFactory sockets{[this] {
        servers.append(scriptedServer(messages, stall));
        return std::unique_ptr<ImapSocket>(new Borrowed(servers.last()));
    }};

    MailFlow() : SessionTest(Days::local(2026, 12, 7, 9, 30)) {}
    void SetUp() override
    {
        SessionTest::SetUp();
        session = open(&sockets);
        session->setTimeLimit(5000);
    }
    QList<WorkInbox> inbox() const { return store->world().data(space).inbox; }
};

} // namespace

TEST_F(MailFlow, ATestedAccountIsKeptAndItsHeadersBecomeRequestsOnce)
{
    // Only emptiness counts here: a missing password is enough to refuse, while the single spaces
    // of the next line pass, although test trims the host and the user before use.
    EXPECT_FALSE(session->canTest(QStringLiteral("imap.exemplo.pt"), QStringLiteral("Ana"), QString()));
    EXPECT_TRUE(session->canTest(QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" ")));
    session->test(QStringLiteral(" imap.exemplo.pt \n"), QStringLiteral(" Ana "), QStringLiteral("certa"));
    EXPECT_TRUE(session->job().busy());
    waitIdle();

    EXPECT_EQ(session->job().error(), QString());
    EXPECT_TRUE(session->saved());
    ASSERT_EQ(servers.size(), 1);
    EXPECT_EQ(servers[0]->host, QStringLiteral("imap.exemplo.pt"));
    EXPECT_TRUE(servers[0]->sent.first().startsWith("S0001 LOGIN \"Ana\" \"certa\""));
    const auto stored = MailVault::load(&secrets, space);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->user, QStringLiteral("Ana"));
    EXPECT_EQ(stored->password, QStringLiteral("certa"));
    EXPECT_EQ(session->lastCheck(), clock.now());
    // After a test that reached the server the form's password is emptied, while host and user are
    // left as typed.
    EXPECT_EQ(fills, (QList<std::pair<Field, QString>>{{Field::password, QString()}}));
    ASSERT_EQ(session->preview().size(), 3);
    const MailHeader first = session->preview().last(); // message 1, the oldest
    EXPECT_EQ(first.title, QStringLiteral("Pedido 1"));
    EXPECT_FALSE(first.unread);

    session->add(first);
    session->add(first);
    drive::written(*store);
    ASSERT_EQ(inbox().size(), 1);
    // Host, user, the mailbox's UIDVALIDITY and the message's UID, joined by colons. Both adds
    // carry this same identity and leave one request.
    EXPECT_EQ(inbox()[0].externalID, QStringLiteral("imap.exemplo.pt:Ana:5:1"));
    EXPECT_EQ(inbox()[0].detail, QStringLiteral("De: Cliente 1 <c@x.pt>\nData: Mon, 7 Dec 2026\nApenas cabeçalho "
                                                "consultado; abre a tua aplicação de e-mail para ler e responder."));
    EXPECT_EQ(store->message(), QStringLiteral("Cabeçalho registado neste espaço, sem duplicação."));
    EXPECT_EQ(session->preview().size(), 3);

    // Reopened: connected, the host and user back in the form; an empty
    // INBOX is told in the error's place.
    fills.clear();
    session = open(&sockets);
    session->setTimeLimit(5000);
    EXPECT_TRUE(session->saved());
    // The password is not filled in again, even though the keyring holds it; only host and user
    // come back.
    EXPECT_EQ(fills, (QList<std::pair<Field, QString>>{{Field::host, QStringLiteral("imap.exemplo.pt")},
                                                       {Field::user, QStringLiteral("Ana")}}));
    messages = 0;
    session->check();
    waitIdle();
    EXPECT_EQ(session->job().error(), QStringLiteral("Ligação testada. Não há mensagens na caixa de entrada."));
    EXPECT_TRUE(session->preview().isEmpty());

    // "Desligar": the account and the last check go, the requests stay.
    session->disconnectAccount();
    drive::written(*store);
    EXPECT_FALSE(session->saved());
    EXPECT_FALSE(MailVault::load(&secrets, space));
    EXPECT_FALSE(session->lastCheck());
    EXPECT_EQ(inbox().size(), 1);
}

TEST_F(MailFlow, RefusalsKeepWhatWasStored)
{
    // Not a bare server name: no connection at all.
    session->test(QStringLiteral("imap.exemplo.pt:993"), QStringLiteral("Ana"), QStringLiteral("certa"));
    EXPECT_FALSE(session->job().busy());
    EXPECT_EQ(session->job().error(), QStringLiteral("Indica apenas o nome do servidor IMAP, sem https:// nem porta."));
    EXPECT_TRUE(servers.isEmpty());
    EXPECT_TRUE(fills.isEmpty()) << "the password typed stays for another try";

    session->test(QStringLiteral("imap.exemplo.pt"), QStringLiteral("Ana"), QStringLiteral("errada"));
    waitIdle();
    EXPECT_EQ(session->job().error(), loginMessage);
    // One fill for two tests: the refused server name left the password alone, the refused login
    // cleared it.
    EXPECT_EQ(fills, (QList<std::pair<Field, QString>>{{Field::password, QString()}}));
    EXPECT_FALSE(session->saved());
    EXPECT_FALSE(MailVault::load(&secrets, space));
    EXPECT_FALSE(store->world().data(space).mail);

    // Read, but the keyring refuses the account: not connected, nothing recorded.
    secrets.failWrites = true;
    session->test(QStringLiteral("imap.exemplo.pt"), QStringLiteral("Ana"), QStringLiteral("certa"));
    waitIdle();
    EXPECT_EQ(session->job().error(), QStringLiteral("Não foi possível guardar a conta no porta-chaves do sistema."));
    EXPECT_FALSE(session->saved());
    // The headers had been read by then, but they are not shown for an account that could not be
    // kept.
    EXPECT_TRUE(session->preview().isEmpty());
    EXPECT_FALSE(store->world().data(space).mail);

    // Without a way to connect the check fails as an unreachable server would.
    session = open<const ImapSocketFactory>(nullptr);
    session->test(QStringLiteral("imap.exemplo.pt"), QStringLiteral("Ana"), QStringLiteral("certa"));
    EXPECT_FALSE(session->job().busy());
    EXPECT_EQ(session->job().error(), QStringLiteral("Não foi possível ligar ao servidor IMAP com TLS. Verifica o "
                                                     "servidor, a Internet e o certificado."));
}

TEST_F(MailFlow, CancellingClosesTheConnectionAndKeepsNothing)
{
    stall = true;
    session->test(QStringLiteral("imap.exemplo.pt"), QStringLiteral("Ana"), QStringLiteral("certa"));
    // The connection is made before test returns, so the server can be looked at without waiting;
    // only the reading goes on elsewhere.
    ASSERT_EQ(servers.size(), 1);
    EXPECT_FALSE(servers[0]->closed());

    session->cancel();
    EXPECT_TRUE(servers[0]->closed());
    EXPECT_FALSE(session->job().busy());
    EXPECT_EQ(fills, (QList<std::pair<Field, QString>>{{Field::password, QString()}}));
    // The worker, woken by the closed connection, ends; its end says nothing.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
    // Delivers whatever the finished worker queued for this thread. Without it the checks below
    // could pass before a late result had its chance to change anything.
    QCoreApplication::processEvents();
    EXPECT_EQ(session->job().error(), QString());
    EXPECT_FALSE(session->saved());
    EXPECT_FALSE(MailVault::load(&secrets, space));
    EXPECT_FALSE(store->world().data(space).mail);

    // A session that goes away closes its connection too.
    session->test(QStringLiteral("imap.exemplo.pt"), QStringLiteral("Ana"), QStringLiteral("certa"));
    ASSERT_EQ(servers.size(), 2);
    // stall is still set, so the worker is in the middle of its read when the session is
    // destroyed.
    session.reset();
    EXPECT_TRUE(servers[1]->closed());
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(MailVault::load(&secrets, space));
}
