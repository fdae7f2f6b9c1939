#pragma once
// The Shopify connection of one space, apart from its screen: a shop and an
// Admin API token tested by reading the shop's newest orders before the
// connection is kept in the keyring; the orders read, awaiting review;
// their import into the space's register, merged by the shop's order id;
// and the removal of the connection. It serves the space it was given,
// active or not. The screen shows this state and forwards the user's clicks.
//
// The token goes from the form into one run and is kept only in the
// keyring: the session holds no connection between runs.
#include "connections/orders.h"
#include "shopify/shopify_credentials.h"
#include "core/instant.h"
#include "jobs/connector_job.h"

#include <QObject>
#include <QUuid>
#include <optional>

class HttpClient;
class SecretStore;
class Store;

class ShopifySession final : public QObject {
    Q_OBJECT
public:
    // The form's fields the session fills in.
    enum class Field { shop, token };

    // `http` and `secrets` may be null (a program without them).
    ShopifySession(Store &store, HttpClient *http, SecretStore *secrets, const Clock &clock, const QUuid &spaceID,
                   QObject *parent = nullptr);
    ~ShopifySession() override; // cancels the run under way

    // Shown: a readable stored connection means connected; its shop goes
    // into the form, its token stays in the keyring.
    void open();

    const ConnectorJob &job() const { return m_job; }
    bool saved() const { return m_saved; }
    // The shop of the connection: as stored, then as the last run read it.
    const QString &shop() const { return m_shop; }
    const QList<LocalOrder> &preview() const { return m_preview; }
    // When the space's orders were last imported from Shopify.
    std::optional<Instant> lastImport() const;
    // Whether "Testar ligação" can start with what the form holds.
    bool canTest(const QString &shop, const QString &token) const;

    // "Testar ligação": reads the orders with the shop as typed and the
    // token less its surrounding blanks, and keeps both only once read.
    void test(const QString &shop, const QString &token);
    // "Preparar atualização": reads with the stored connection (none: nothing happens).
    void update();
    void importPreview();
    void reconfigure();
    void disconnectShop();
    void cancel();

Q_SIGNALS:
    void changed();
    void previewChanged();
    // The form's `field` shows `text` now.
    void fill(ShopifySession::Field field, const QString &text);

private:
    void run(const ShopifyCredentials &credentials, bool isNew);

    Store &m_store;
    HttpClient *m_http;
    SecretStore *m_secrets;
    const Clock &m_clock;
    QUuid m_spaceID;
    ConnectorJob m_job;
    bool m_saved = false;
    QString m_shop;
    QList<LocalOrder> m_preview;
};
