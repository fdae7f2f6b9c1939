#pragma once
// The mail screen's rules, apart from the screen: which host a check may
// use, what a successful check records, and how a header becomes an inbox
// request of a space (once, however often it is registered).
#include "mail/mail_account.h"
#include "world/world.h"

namespace MailIntake {
// The account built from the form: host and user without surrounding white
// space or line breaks, the password exactly as typed.
MailAccount fromForm(const QString &host, const QString &user, const QString &password);
// A bare server name: under 255 characters, at least one ".", and no white
// space, "/" or ":".
bool bareHost(const QString &host);
// Records the successful check of `account` in the space: its host and user
// and `now`, never the password. Throws as World::editWorkspace does.
void recordCheck(World &world, const QUuid &spaceID, const MailAccount &account, Instant now);
// Forgets the space's mail settings (its requests stay).
void forget(World &world, const QUuid &spaceID);
// Appends the inbox request made from `header`, unless a request of the
// space (processed or not) already carries its id. True when appended.
bool registerHeader(World &world, const QUuid &spaceID, const MailHeader &header, Instant now);

// The refusal of a host that is not a bare name, and of "Consultar e-mail"
// when no account is stored.
QString hostMessage();
QString emptyInboxMessage();
QString registeredMessage();
} // namespace MailIntake
