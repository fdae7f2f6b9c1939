/*
 * Runs a space's Shopify connection from credentials to imported orders. test() and update() both
 * enter run(), which fetches the orders, keeps new credentials once they have worked and leaves
 * the orders in m_preview. importPreview() then commits those to the store and drops them when
 * they are written. m_job holds the state of the run, its error and its notice, while m_saved and
 * m_shop describe the connection; signals tell the screen to read them again.
 */
#include "shopify/services/shopify_session.h"
#include "connections/order_register.h"
#include "shopify/services/shopify_api.h"
#include "shopify/services/shopify_vault.h"
#include "core/error.h"
#include "world/store.h"

#include <QPointer>

ShopifySession::ShopifySession(Store &store, HttpClient *http, SecretStore *secrets, const Clock &clock,
                               const QUuid &spaceID, QObject *parent)
    : QObject(parent), m_store(store), m_http(http), m_secrets(secrets), m_clock(clock), m_spaceID(spaceID)
{
    // Passed on, so the screen needs to listen only to the session for the job's state.
    connect(&m_job, &ConnectorJob::changed, this, &ShopifySession::changed);
    // However a run ends, the token typed for it leaves the form.
    connect(&m_job, &ConnectorJob::ended, this, [this] { Q_EMIT fill(Field::token, QString()); });
    // The last import's time follows the world.
    connect(&m_store, &Store::worldChanged, this, &ShopifySession::changed, Qt::QueuedConnection);
}

// A late answer finds the run cancelled and the guarded pointer null, so it touches nothing of the
// dead session.
ShopifySession::~ShopifySession() { m_job.cancel(); }

void ShopifySession::open()
{
    // With nothing stored the session stays as it was, and the form is left for the user to fill.
    if (const auto stored = ShopifyVault::load(m_secrets, m_spaceID)) {
        m_saved = true;
        m_shop = stored->shop;
        Q_EMIT fill(Field::shop, m_shop);
    }
    Q_EMIT changed();
}

std::optional<Instant> ShopifySession::lastImport() const { return m_store.world().data(m_spaceID).shopifyUpdated; }

// Tests only for emptiness. A token of blanks passes here, is trimmed to nothing by test() and is
// then refused by fetch() with tokenMessage().
bool ShopifySession::canTest(const QString &shop, const QString &token) const
{
    return !shop.isEmpty() && !token.isEmpty() && !m_job.busy();
}

void ShopifySession::test(const QString &shop, const QString &token) { run(ShopifyCredentials(shop, token.trimmed()), true); }

void ShopifySession::update()
{
    if (const auto stored = ShopifyVault::load(m_secrets, m_spaceID))
        run(*stored, false);
}

void ShopifySession::run(const ShopifyCredentials &credentials, bool isNew)
{
    // Without a client there is no run to start, so the error is set on the job directly.
    if (!m_http) {
        m_job.setError(ShopifyAPI::contactMessage());
        return;
    }
    // The old preview goes first: a run that fails or is cancelled leaves nothing to import.
    m_preview.clear();
    Q_EMIT previewChanged();
    const CancelToken job = m_job.start();
    QPointer<ShopifySession> self(this);
    ShopifyAPI::fetch(
        *m_http, credentials, job, m_clock,
        [self, job](const ShopifyAPI::Progress &p) {
            if (self)
                self->m_job.report(job, QStringLiteral("Página %1 · %2 encomendas lidas").arg(p.page).arg(p.orders));
        },
        // The credentials live as long as the run: kept once it read the
        // orders, dropped with it otherwise.
        [self, job, isNew, credentials](const ShopifyAPI::Outcome &outcome) {
            // A cancelled run changes nothing here, so no cancelled outcome reaches the checks
            // below.
            if (!self || job.isCancelled())
                return;
            ShopifySession &s = *self;
            // A refused token names the form field as the culprit, by its enum value as an int;
            // the view compares against the same value.
            if (!outcome.ok())
                return outcome.tokenRefused ? s.m_job.refuse(job, outcome.error, int(Field::token))
                                            : s.m_job.finish(job, outcome.error);
            // Saving comes before the state changes: if the keyring refuses, the run ends with
            // that error, the orders are not shown and m_saved keeps its value. An update skips
            // the save, as its credentials came from the keyring.
            try {
                if (isNew)
                    ShopifyVault::save(s.m_secrets, credentials, s.m_spaceID);
                s.m_saved = true;
                s.m_shop = ShopifyAPI::normalizedShop(credentials.shop);
            } catch (const WorkspaceError &e) {
                return s.m_job.finish(job, e.message());
            }
            Q_EMIT s.fill(Field::shop, s.m_shop);
            s.m_preview = outcome.orders;
            Q_EMIT s.previewChanged();
            if (outcome.orders.isEmpty())
                s.m_job.setNotice(QStringLiteral("Ligação testada. Não há encomendas acessíveis para importar."));
            // Last, so that shop, preview and notice are in place when the run is reported over.
            s.m_job.finish(job);
        });
}

void ShopifySession::importPreview()
{
    const QList<LocalOrder> orders = m_preview;
    const Instant now = m_clock.now();
    // A failed commit or write is the store's error; the preview stays for
    // another try.
    if (!m_store.commit([&](World &w) {
            w.editWorkspace(m_spaceID, [&](WorkspaceData &d) { OrderRegister::importOrders(d, orders, now); });
        }))
        return;
    // The commit changes the world in memory; the preview is given up only once the write
    // succeeded. The count is captured because the list is cleared before the notice is built.
    m_store.whenWritten(this, [this, count = orders.size()](bool written) {
        if (!written)
            return;
        m_preview.clear();
        Q_EMIT previewChanged();
        m_job.setNotice(QString::number(count)
                        + QStringLiteral(" encomendas importadas / atualizadas sem duplicar os registos existentes."));
    });
}

void ShopifySession::reconfigure()
{
    // Only the session forgets the connection. The keyring item stays until a new test replaces it
    // or disconnectShop() removes it, and open() would find it again.
    m_saved = false;
    m_preview.clear();
    Q_EMIT previewChanged();
    Q_EMIT changed();
}

void ShopifySession::disconnectShop()
{
    // A failed removal returns here, so the screen goes on showing the connection that is still
    // stored.
    if (!m_job.attempt([this] { ShopifyVault::remove(m_secrets, m_spaceID); }))
        return;
    m_saved = false;
    m_preview.clear();
    Q_EMIT previewChanged();
    Q_EMIT fill(Field::token, QString());
    m_job.setNotice(QStringLiteral("Ligação removida. As encomendas importadas mantêm-se guardadas."));
}

void ShopifySession::cancel() { m_job.cancel(); }
