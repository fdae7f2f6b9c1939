/*
 * Checks how mail accounts are stored and how mail headers become work requests, without a network
 * or a real keyring. The vault tests use a MemorySecretStore whose stored items can be inspected
 * and whose reads and writes can be made to fail. The intake tests check the account form, then
 * follow one header into a World: it is registered, refused as a duplicate, edited, and kept after
 * the account is forgotten.
 */
#include "testing.h"

#include "core/json_impl.h"
#include "mail/mail_intake.h"
#include "mail/services/mail_vault.h"
#include "platform/memory_secret_store.h"

namespace {

// A fixed id, so that the key expected in the secret store can be written out in full.
const QUuid spaceA = QUuid::fromString(QStringLiteral("{0A0A0A0A-0000-4000-8000-000000000001}"));

// Gives the ids back through its two arguments. Only the first space is active, which lets a test
// tell "the space asked for" from "the active space".
World worldWithSpaces(QUuid &active, QUuid &other)
{
    World w;
    CampusSpace a, b;
    a.id = active = newId();
    b.id = other = newId();
    a.name = QStringLiteral("Loja");
    b.name = QStringLiteral("Oficina");
    w.spaces = QList<CampusSpace>{a, b};
    w.activeSpaceID = a.id;
    return w;
}

} // namespace

TEST(MailVault, KeepsOneAccountPerSpaceAsJson)
{
    MemorySecretStore secrets;
    EXPECT_FALSE(MailVault::load(&secrets, spaceA));
    EXPECT_NO_THROW(MailVault::remove(&secrets, spaceA)); // nothing stored is no error

    MailVault::save(&secrets, {QStringLiteral("imap.a.pt"), QStringLiteral("Ana"), QStringLiteral("um")}, spaceA);
    // Saving again for the same space replaces the account: one item remains, with the second
    // password.
    MailVault::save(&secrets, {QStringLiteral("imap.a.pt"), QStringLiteral("Ana"), QStringLiteral("dois")}, spaceA);
    ASSERT_EQ(secrets.items.size(), 1);
    // The key pairs a service name with the space's id in upper case and without braces. Accounts
    // already stored are found by this exact form, so changing it would lose them.
    EXPECT_EQ(secrets.items.value(MemorySecretStore::keyOf(QStringLiteral("studio.ombrel.os.mail.teravin.beta"),
                                                           QStringLiteral("0A0A0A0A-0000-4000-8000-000000000001"))),
              QByteArray(R"({"host":"imap.a.pt","user":"Ana","password":"dois"})"));
    EXPECT_EQ(MailVault::load(&secrets, spaceA)->password, QStringLiteral("dois"));
    EXPECT_FALSE(MailVault::load(&secrets, newId()));

    // A value that is not a whole account reads as none; a failing keyring too.
    secrets.items[secrets.items.keys().first()] = R"({"host":"imap.a.pt","user":"Ana"})";
    EXPECT_FALSE(MailVault::load(&secrets, spaceA));
    secrets.failReads = true;
    EXPECT_FALSE(MailVault::load(&secrets, spaceA));
    EXPECT_FALSE(MailVault::load(nullptr, spaceA));

    secrets.failWrites = true;
    // Loading turns a failure into "no account", but saving must report it, or the user would
    // believe the account was kept. A missing store gives the same message as a failing one.
    EXPECT_EQ(refusal([&] { MailVault::save(&secrets, {}, spaceA); }), QStringLiteral("Não foi possível guardar a conta no porta-chaves do sistema."));
    EXPECT_EQ(refusal([&] { MailVault::save(nullptr, {}, spaceA); }), QStringLiteral("Não foi possível guardar a conta no porta-chaves do sistema."));
    // Removal still works while writes are set to fail.
    MailVault::remove(&secrets, spaceA);
    EXPECT_TRUE(secrets.items.isEmpty());
}

TEST(MailIntake, TakesOnlyABareHostName)
{
    // The longest host accepted has 254 characters: 251 letters plus ".pt" pass, and one more is
    // refused.
    EXPECT_TRUE(MailIntake::bareHost(QStringLiteral("imap.exemplo.pt")));
    EXPECT_TRUE(MailIntake::bareHost(QString(250, u'a') + QStringLiteral(".pt")));   // 253
    EXPECT_TRUE(MailIntake::bareHost(QString(251, u'a') + QStringLiteral(".pt")));   // 254
    EXPECT_FALSE(MailIntake::bareHost(QString(252, u'a') + QStringLiteral(".pt")));  // 255
    // In order: a port, a scheme, a space, a name without a dot, a path, a trailing line break and
    // an empty text.
    for (const char *bad : {"imap.exemplo.pt:993", "https://imap.exemplo.pt", "imap exemplo.pt", "localhost", "imap.pt/x",
                            "imap.pt\n", ""})
        EXPECT_FALSE(MailIntake::bareHost(QString::fromLatin1(bad))) << bad;
    // Host and user lose the white space around them, so a user of only blanks becomes empty. The
    // password is kept as typed, since spaces may be part of it.
    const MailAccount a = MailIntake::fromForm(QStringLiteral(" imap.a.pt\n"), QStringLiteral("\t  "), QStringLiteral(" p "));
    EXPECT_EQ(a.host, QStringLiteral("imap.a.pt"));
    EXPECT_EQ(a.user, QString());
    EXPECT_EQ(a.password, QStringLiteral(" p "));
}

TEST(MailIntake, AHeaderBecomesOneRequestOfItsSpace)
{
    QUuid active, other;
    World w = worldWithSpaces(active, other);
    const MailHeader h(QStringLiteral("imap.a.pt:Ana:7:3"), QStringLiteral("Orçamento"), QStringLiteral("Bruno <b@x.pt>"),
                       QStringLiteral("Mon, 1 Dec 2026 10:00 +0000"), true);
    // The result tells whether a request was added. The second call brings the same header id and
    // adds nothing, so the creation time checked below is still 100 and not 200.
    EXPECT_TRUE(MailIntake::registerHeader(w, other, h, Instant{100}));
    EXPECT_FALSE(MailIntake::registerHeader(w, other, h, Instant{200}));
    // The request goes to the space named in the call, even though another one is active.
    EXPECT_TRUE(w.data(active).inbox.isEmpty());
    const QList<WorkInbox> inbox = w.data(other).inbox;
    ASSERT_EQ(inbox.size(), 1);
    EXPECT_EQ(inbox[0].externalID, h.id);
    EXPECT_EQ(inbox[0].title, QStringLiteral("Orçamento"));
    EXPECT_EQ(inbox[0].detail, QStringLiteral("De: Bruno <b@x.pt>\nData: Mon, 1 Dec 2026 10:00 +0000\n"
                                              "Apenas cabeçalho consultado; abre a tua aplicação de e-mail para ler e responder."));
    EXPECT_EQ(inbox[0].source, QStringLiteral("E-mail · IMAP"));
    EXPECT_EQ(inbox[0].created, Instant{100});
    EXPECT_FALSE(inbox[0].processed);

    // A processed request still counts.
    w.editWorkspace(other, [](WorkspaceData &d) { d.inbox[0].processed = true; d.inbox[0].title = QStringLiteral("Feito"); });
    EXPECT_FALSE(MailIntake::registerHeader(w, other, h, Instant{300}));
    EXPECT_EQ(w.data(other).inbox[0].title, QStringLiteral("Feito"));

    // Settings carry host and user, never the password.
    MailIntake::recordCheck(w, other, {QStringLiteral("imap.a.pt"), QStringLiteral("Ana"), QStringLiteral("segredo")}, Instant{5.5});
    EXPECT_EQ(json::encode(*w.data(other).mail), QByteArray(R"({"host":"imap.a.pt","user":"Ana","updated":5.5})"));
    // Forgetting the account removes the space's mail settings only; requests already taken from
    // it stay.
    MailIntake::forget(w, other);
    EXPECT_FALSE(w.data(other).mail);
    EXPECT_EQ(w.data(other).inbox.size(), 1);

    // An id that belongs to no space is refused with a message, so a header can't vanish unnoticed
    // when its space was deleted in the meantime.
    EXPECT_EQ(refusal([&] { MailIntake::registerHeader(w, newId(), h, Instant{1}); }),
              QStringLiteral("O espaço de destino já não existe."));
}
