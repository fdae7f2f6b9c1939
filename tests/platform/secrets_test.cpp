/*
 * Checks how the AI key is saved and read, first over a store in memory and then over the
 * session's keyring. The AIKey functions are handed the store they work on, so the same save and
 * read run over both. The memory store lets a test place raw bytes and make reads or writes fail
 * at will. The keyring tests need a D-Bus session, skip themselves without one, and remove the
 * items they made.
 */
#include "testing.h"

#include "platform/ai_key.h"
#include "platform/keychain_secret_store.h"
#include "platform/memory_secret_store.h"

#include <QCoreApplication>
#include <QTimer>

// These two names are where a saved key is looked for. If either changes, a key saved under the
// old names is no longer found.
TEST(AIKey, LivesInOneItemOfTheEditionsService)
{
    EXPECT_EQ(AIKey::service(), QStringLiteral("studio.ombrel.os.ai.teravin.beta"));
    EXPECT_EQ(AIKey::account(), QStringLiteral("openai"));
}

// The spaces around the first key must survive, so nothing is trimmed on the way in or out. A
// second save replaces the first within one item, and saving an empty string reads back as no key.
TEST(AIKey, SavesAndReadsExactlyWhatItIsGiven)
{
    MemorySecretStore secrets;
    EXPECT_EQ(AIKey::read(secrets), QString());
    AIKey::save(secrets, QStringLiteral(" sk-primeira "));
    EXPECT_EQ(AIKey::read(secrets), QStringLiteral(" sk-primeira "));
    AIKey::save(secrets, QStringLiteral("sk-segunda"));
    EXPECT_EQ(AIKey::read(secrets), QStringLiteral("sk-segunda"));
    EXPECT_EQ(secrets.items.size(), 1);
    AIKey::save(secrets, QString());
    EXPECT_EQ(AIKey::read(secrets), QString());
}

TEST(AIKey, ReadsFailuresAndNonUtf8AsNoKey)
{
    MemorySecretStore secrets;
    // The bytes go straight into the store because save takes a QString. 0xff and 0xfe occur in no
    // valid UTF-8 text.
    secrets.items.insert(MemorySecretStore::keyOf(AIKey::service(), AIKey::account()), QByteArray("sk-\xff\xfe"));
    EXPECT_EQ(AIKey::read(secrets), QString());
    // A good key is put in first, so the empty answer below can come only from the failed read.
    AIKey::save(secrets, QStringLiteral("sk-válida"));
    secrets.failReads = true;
    EXPECT_EQ(AIKey::read(secrets), QString());
}

// The message depends on whether an item was there before: a failed first save speaks of storing,
// a failed second one of updating. After either failure the store holds what it held before,
// nothing or "sk-1".
TEST(AIKey, TellsAFailedReplaceFromAFailedAdd)
{
    MemorySecretStore secrets;
    secrets.failWrites = true;
    EXPECT_EQ(refusal([&] { AIKey::save(secrets, QStringLiteral("sk-1")); }),
              QStringLiteral("Não foi possível guardar no porta-chaves do sistema."));
    EXPECT_TRUE(secrets.items.isEmpty());

    secrets.failWrites = false;
    AIKey::save(secrets, QStringLiteral("sk-1"));
    secrets.failWrites = true;
    EXPECT_EQ(refusal([&] { AIKey::save(secrets, QStringLiteral("sk-2")); }),
              QStringLiteral("Não foi possível atualizar o porta-chaves do sistema."));
    EXPECT_EQ(AIKey::read(secrets), QStringLiteral("sk-1"));
}

// Against the real Secret Service of the test session (scripts/run-tests
// starts a private D-Bus session with an unlocked gnome-keyring).
TEST(KeychainSecretStore, StoresReadsAndDeletesAKeyInTheKeyring)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no D-Bus session: run through scripts/run-tests";
    KeychainSecretStore keyring;
    // The process id keeps runs that share a keyring apart, and the name differs from the service
    // that holds the edition's own key.
    const QString service = QStringLiteral("studio.ombrel.os.ai.test-%1").arg(QCoreApplication::applicationPid());
    ASSERT_EQ(keyring.read(service, QStringLiteral("openai")).status, SecretStore::Status::notFound);

    // \xc3\xa1 is "á" in UTF-8. The store deals in bytes, so these and the space must come back
    // unchanged.
    ASSERT_EQ(keyring.write(service, QStringLiteral("openai"), "sk-\xc3\xa1 um"), SecretStore::Status::ok);
    SecretStore::Read r = keyring.read(service, QStringLiteral("openai"));
    EXPECT_EQ(r.status, SecretStore::Status::ok);
    EXPECT_EQ(r.data, QByteArray("sk-\xc3\xa1 um"));

    ASSERT_EQ(keyring.write(service, QStringLiteral("openai"), "sk-2"), SecretStore::Status::ok);
    EXPECT_EQ(keyring.read(service, QStringLiteral("openai")).data, QByteArray("sk-2"));

    // A call made while another waits is refused, not nested.
    std::optional<SecretStore::Status> nested;
    // The timer can fire only while an event loop runs, and here that is the one the next read
    // waits in, so its call falls inside that read. The optional tells a call that never ran from
    // one that was refused.
    QTimer::singleShot(0, [&] { nested = keyring.read(service, QStringLiteral("openai")).status; });
    EXPECT_EQ(keyring.read(service, QStringLiteral("openai")).status, SecretStore::Status::ok);
    ASSERT_TRUE(nested); // a zero timer runs long before the bus answers
    EXPECT_EQ(*nested, SecretStore::Status::failed);

    EXPECT_EQ(keyring.remove(service, QStringLiteral("openai")), SecretStore::Status::ok);
    EXPECT_EQ(keyring.read(service, QStringLiteral("openai")).status, SecretStore::Status::notFound);
}

// Unlike the test above, this one uses the fixed service and account that AIKey chooses itself.
// Removing the item under those names shows where save put it and leaves the keyring without it.
TEST(KeychainSecretStore, CarriesTheAIKeyThroughTheKeyring)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no D-Bus session: run through scripts/run-tests";
    KeychainSecretStore keyring;
    AIKey::save(keyring, QStringLiteral(" sk-chave "));
    EXPECT_EQ(AIKey::read(keyring), QStringLiteral(" sk-chave "));
    EXPECT_EQ(keyring.remove(AIKey::service(), AIKey::account()), SecretStore::Status::ok);
    EXPECT_EQ(AIKey::read(keyring), QString());
}
