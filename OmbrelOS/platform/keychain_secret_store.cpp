/*
 * Stores, reads and deletes keyring secrets through QtKeychain, making its asynchronous jobs look
 * like blocking calls. Each operation sets m_busy, runs a stack-allocated job in a nested event
 * loop and translates the job's error into a Status. Timers still fire in that loop, so a callback
 * can re-enter the store; it then gets failed at once.
 */
#include "platform/keychain_secret_store.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace {

// Runs `job` to its end in a local loop that lets no user input through.
void wait(QKeychain::Job &job)
{
    // The callers keep the job on their stack, so it must not delete itself when it finishes.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// Clears the flag on every return path; being declared before the job, it outlives it.
struct Guard {
    explicit Guard(bool &busy) : busy(busy) { busy = true; }
    ~Guard() { busy = false; }
    bool &busy;
};

SecretStore::Status statusOf(const QKeychain::Job &job)
{
    switch (job.error()) {
    case QKeychain::NoError:
        return SecretStore::Status::ok;
    case QKeychain::EntryNotFound:
        return SecretStore::Status::notFound;
    default:
        return SecretStore::Status::failed;
    }
}

} // namespace

SecretStore::Read KeychainSecretStore::read(const QString &service, const QString &account)
{
    if (m_busy)
        return {Status::failed, {}};
    Guard g(m_busy);
    QKeychain::ReadPasswordJob job(service);
    job.setKey(account);
    wait(job);
    const Status s = statusOf(job);
    return {s, s == Status::ok ? job.binaryData() : QByteArray()};
}

SecretStore::Status KeychainSecretStore::write(const QString &service, const QString &account, const QByteArray &data)
{
    if (m_busy)
        return Status::failed;
    Guard g(m_busy);
    QKeychain::WritePasswordJob job(service);
    job.setKey(account);
    job.setBinaryData(data);
    wait(job);
    // Unlike remove, a write never reports notFound; that too becomes failed.
    return statusOf(job) == Status::ok ? Status::ok : Status::failed;
}

SecretStore::Status KeychainSecretStore::remove(const QString &service, const QString &account)
{
    if (m_busy)
        return Status::failed;
    Guard g(m_busy);
    QKeychain::DeletePasswordJob job(service);
    job.setKey(account);
    wait(job);
    return statusOf(job);
}
