#pragma once
// The mail connection of one space, apart from its screen: an IMAP account
// tested by reading the newest INBOX headers before it is kept in the
// keyring; the headers read, for review, each of which may become an inbox
// request of the space; and the removal of the account. It serves the
// space it was given, active or not. The screen shows this state and
// forwards the user's clicks.
//
// Each check reads on a worker with a connection of its own, made by the
// program's socket factory; cancelling closes that connection at once.
#include "core/instant.h"
#include "jobs/connector_job.h"
#include "mail/mail_account.h"
#include "mail/services/imap_reader.h"

#include <QObject>
#include <QUuid>
#include <optional>

class ImapSocketFactory;
class SecretStore;
class Store;

class MailSession final : public QObject {
    Q_OBJECT
public:
    // The form's fields the session fills in.
    enum class Field { host, user, password };

    // `sockets` and `secrets` may be null (a program without them).
    MailSession(Store &store, const ImapSocketFactory *sockets, SecretStore *secrets, const Clock &clock,
                const QUuid &spaceID, QObject *parent = nullptr);
    ~MailSession() override; // cancels the check under way

    // Shown: a stored account means connected; its host and user go into
    // the form, its password stays in the keyring.
    void open();

    // How long one check may take (45 seconds unless a test shortens it).
    void setTimeLimit(int milliseconds) { m_timeLimitMs = milliseconds; }

    const ConnectorJob &job() const { return m_job; }
    bool saved() const { return m_saved; }
    const QList<MailHeader> &preview() const { return m_preview; }
    // When the space's account was last checked.
    std::optional<Instant> lastCheck() const;
    // Whether "Testar e guardar ligação" can start with what the form holds.
    bool canTest(const QString &host, const QString &user, const QString &password) const;

    // "Testar e guardar ligação": checks the account typed, and keeps it
    // only once its check succeeded.
    void test(const QString &host, const QString &user, const QString &password);
    // "Consultar e-mail": checks the stored account.
    void check();
    // "Registar pedido": the header becomes an inbox request of the space, once.
    void add(const MailHeader &header);
    void reconfigure();
    void disconnectAccount();
    void cancel();

Q_SIGNALS:
    void changed();
    void previewChanged();
    // The form's `field` shows `text` now.
    void fill(MailSession::Field field, const QString &text);

private:
    void run(const std::optional<MailAccount> &account, bool isNew);
    void finish(const CancelToken &job, bool isNew, const MailAccount &account, const IMAPReader::Result &read);

    Store &m_store;
    const ImapSocketFactory *m_sockets;
    SecretStore *m_secrets;
    const Clock &m_clock;
    QUuid m_spaceID;
    int m_timeLimitMs = IMAPReader::defaultTimeLimitMs;
    ConnectorJob m_job;
    bool m_saved = false;
    QList<MailHeader> m_preview;
};
