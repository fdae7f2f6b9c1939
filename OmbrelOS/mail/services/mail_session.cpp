#include "mail/services/mail_session.h"
#include "core/error.h"
#include "mail/mail_intake.h"
#include "mail/services/mail_vault.h"
#include "platform/background.h"
#include "platform/imap_socket_factory.h"
#include "world/store.h"

#include <memory>

MailSession::MailSession(Store &store, const ImapSocketFactory *sockets, SecretStore *secrets, const Clock &clock,
                         const QUuid &spaceID, QObject *parent)
    : QObject(parent), m_store(store), m_sockets(sockets), m_secrets(secrets), m_clock(clock), m_spaceID(spaceID)
{
    connect(&m_job, &ConnectorJob::changed, this, &MailSession::changed);
    // However a check ends, the password typed for it leaves the form.
    connect(&m_job, &ConnectorJob::ended, this, [this] { Q_EMIT fill(Field::password, QString()); });
    // The last check's time follows the world.
    connect(&m_store, &Store::worldChanged, this, &MailSession::changed, Qt::QueuedConnection);
}

MailSession::~MailSession() { m_job.cancel(); }

void MailSession::open()
{
    if (const auto stored = MailVault::load(m_secrets, m_spaceID)) {
        m_saved = true;
        Q_EMIT fill(Field::host, stored->host);
        Q_EMIT fill(Field::user, stored->user);
    }
    Q_EMIT changed();
}

std::optional<Instant> MailSession::lastCheck() const
{
    const std::optional<MailSettings> settings = m_store.world().data(m_spaceID).mail;
    return settings ? settings->updated : std::nullopt;
}

bool MailSession::canTest(const QString &host, const QString &user, const QString &password) const
{
    return !host.isEmpty() && !user.isEmpty() && !password.isEmpty() && !m_job.busy();
}

void MailSession::test(const QString &host, const QString &user, const QString &password)
{
    run(MailIntake::fromForm(host, user, password), true);
}

void MailSession::check() { run(MailVault::load(m_secrets, m_spaceID), false); }

void MailSession::run(const std::optional<MailAccount> &account, bool isNew)
{
    // A stored account that is gone or unreadable gets the host's refusal,
    // like a host that is no bare name: no check starts, nothing else changes.
    if (!account || !MailIntake::bareHost(account->host)) {
        m_job.setError(MailIntake::hostMessage());
        return;
    }
    m_preview.clear();
    Q_EMIT previewChanged();
    const CancelToken job = m_job.start();
    if (!m_sockets)
        return m_job.finish(job, QStringLiteral("Não foi possível ligar ao servidor IMAP com TLS. Verifica o servidor, a "
                                                "Internet e o certificado."));
    auto reader = std::make_shared<IMAPReader>(m_sockets->make(), m_timeLimitMs);
    // Cancelling closes the connection, which ends the worker's wait at once.
    connect(job.state(), &CancelState::cancelRequested, this, [weak = std::weak_ptr<IMAPReader>(reader)] {
        if (const auto r = weak.lock())
            r->cancel();
    });
    const MailAccount acc = *account;
    runInBackground<IMAPReader::Result>(
        this, [reader, acc] { return reader->fetch(acc); },
        [this, job, isNew, acc](IMAPReader::Result read) { finish(job, isNew, acc, read); });
}

void MailSession::finish(const CancelToken &job, bool isNew, const MailAccount &account, const IMAPReader::Result &read)
{
    // Nothing is kept from a check that was cancelled, however it ended.
    if (job.isCancelled())
        return;
    if (!read.ok())
        return read.loginRefused ? m_job.refuse(job, read.error, int(Field::password)) : m_job.finish(job, read.error);
    if (isNew) {
        try {
            MailVault::save(m_secrets, account, m_spaceID);
        } catch (const WorkspaceError &e) {
            return m_job.finish(job, e.message());
        }
    }
    m_saved = true;
    m_preview = read.headers;
    Q_EMIT previewChanged();
    const Instant now = m_clock.now();
    m_store.commit([&](World &w) { MailIntake::recordCheck(w, m_spaceID, account, now); });
    m_job.finish(job, read.headers.isEmpty() ? MailIntake::emptyInboxMessage() : QString());
}

void MailSession::add(const MailHeader &header)
{
    const Instant now = m_clock.now();
    // Told whatever the commit did with the header (a duplicate changes
    // nothing and is told the same), but only when the commit went through:
    // a failed save is the store's error, never a success.
    if (m_store.commit([&](World &w) { MailIntake::registerHeader(w, m_spaceID, header, now); }))
        m_store.setMessage(MailIntake::registeredMessage());
}

void MailSession::reconfigure()
{
    m_saved = false;
    m_preview.clear();
    Q_EMIT previewChanged();
    Q_EMIT changed();
}

void MailSession::disconnectAccount()
{
    if (!m_job.attempt([this] { MailVault::remove(m_secrets, m_spaceID); }))
        return;
    m_saved = false;
    m_preview.clear();
    Q_EMIT previewChanged();
    m_store.commit([&](World &w) { MailIntake::forget(w, m_spaceID); });
    Q_EMIT changed();
}

void MailSession::cancel() { m_job.cancel(); }
