/*
 * Prepares and checks what the user typed, then keeps the outcome in a space. The form and host
 * functions are pure and independent: building an account does not check its host, so a caller has
 * to ask for that separately. Each change to the world goes through World::editWorkspace, as a
 * lambda run on the space's data.
 */
#include "mail/mail_intake.h"
#include "core/text.h"

namespace MailIntake {

MailAccount fromForm(const QString &host, const QString &user, const QString &password)
{
    return MailAccount(host.trimmed(), user.trimmed(), password);
}

bool bareHost(const QString &host)
{
    // Counted in graphemes, not bytes: 254 pass and 255 do not. A dotless name such as "localhost"
    // is refused too.
    if (Text::graphemes(host) >= 255 || !host.contains(u'.'))
        return false;
    for (const QChar c : host)
        if (c.isSpace() || c == u'/' || c == u':' || c == u'\u0085' || c == u'\u2028' || c == u'\u2029')
            return false;
    return true;
}

void recordCheck(World &world, const QUuid &spaceID, const MailAccount &account, Instant now)
{
    world.editWorkspace(spaceID, [&](WorkspaceData &d) { d.mail = MailSettings(account.host, account.user, now); });
}

void forget(World &world, const QUuid &spaceID)
{
    world.editWorkspace(spaceID, [](WorkspaceData &d) { d.mail.reset(); });
}

bool registerHeader(World &world, const QUuid &spaceID, const MailHeader &header, Instant now)
{
    bool added = false;
    world.editWorkspace(spaceID, [&](WorkspaceData &d) {
        // This return leaves only the lambda; `added` stays false, which tells the caller the
        // header was already there.
        for (const WorkInbox &r : d.inbox)
            if (r.externalID == header.id)
                return;
        WorkInbox request(header.title, now,
                          QStringLiteral("De: ") + header.from + QStringLiteral("\nData: ") + header.date
                              + QStringLiteral("\nApenas cabeçalho consultado; abre a tua aplicação de e-mail para ler e responder."),
                          WorkInbox::mailSource());
        // The id the loop above compares; without it a second registration would append a
        // duplicate.
        request.externalID = header.id;
        d.inbox.append(request);
        added = true;
    });
    return added;
}

QString hostMessage() { return QStringLiteral("Indica apenas o nome do servidor IMAP, sem https:// nem porta."); }
QString emptyInboxMessage() { return QStringLiteral("Ligação testada. Não há mensagens na caixa de entrada."); }
QString registeredMessage() { return QStringLiteral("Cabeçalho registado neste espaço, sem duplicação."); }

} // namespace MailIntake
