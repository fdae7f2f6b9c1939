#pragma once
// The connection data of a space's mailbox as the user typed it. It lives
// only in the keyring (MailVault), never in the world document, so the
// password reaches neither the database, the backups nor a campus export.
#include "core/json_fwd.h"

struct MailAccount {
    QString host;     // a bare server name: no scheme, port or path
    QString user;     // sent exactly as stored; part of every header's id
    QString password; // sent only inside LOGIN

    MailAccount() = default;
    MailAccount(QString host, QString user, QString password)
        : host(std::move(host)), user(std::move(user)), password(std::move(password)) {}

    template <class F>
    static void fields(F &&f)
    {
        f("host", &MailAccount::host);
        f("user", &MailAccount::user);
        f("password", &MailAccount::password);
    }
};
JSON_RECORD(MailAccount)

// One message header as the reader returns it; kept only in memory, in the
// screen's review list.
struct MailHeader {
    // host in lower case : user as typed : UIDVALIDITY as sent : UID. Stable
    // while the server keeps the mailbox's UIDVALIDITY; never the password.
    QString id;
    QString title;   // Subject, decoded; "Sem assunto" when there is none
    QString from;    // From, decoded; empty when absent
    QString date;    // Date exactly as sent, unfolded and trimmed
    bool unread = true;

    MailHeader() = default;
    MailHeader(QString id, QString title, QString from, QString date, bool unread)
        : id(std::move(id)), title(std::move(title)), from(std::move(from)), date(std::move(date)), unread(unread) {}
    bool operator==(const MailHeader &) const = default;
};
