/*
 * Connects one space to a Shopify shop, reads its orders and imports them after the user has
 * looked at them. The state is kept in m_saved, m_busy, m_error, m_message and m_preview; refresh
 * copies it to the widgets, and rebuildPreview draws the order rows and ends with refresh. A
 * method therefore sets the fields first and calls one of these two last. fetch fills m_preview
 * through callbacks and leaves the world alone; importPreview commits it. Credentials are kept in
 * ShopifyVault under the space's id, and new ones are saved after a fetch with them has succeeded.
 */
#include "connections/views/shopify_view.h"
#include "connections/order_register.h"
#include "connections/services/shopify_api.h"
#include "connections/services/shopify_vault.h"
#include "core/error.h"
#include "ui/connector_panel.h"
#include "ui/kit.h"
#include "world/store.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QUrl>

ShopifyView::ShopifyView(const Services &services, const QUuid &spaceID, QWidget *parent)
    : QWidget(parent), m_services(services), m_spaceID(spaceID)
{
    setObjectName(QStringLiteral("shopifyView"));
    QVBoxLayout *stack = ConnectorPanel::column(this, 0, 16);

    // The order of these calls is the order on screen. All five must run before refresh, which
    // touches widgets from each of them.
    buildTitle(stack);
    buildForm(stack);
    buildConnected(stack);
    buildProgress(stack);
    buildReview(stack);

    // The last import's time follows the world.
    connect(&m_services.store, &Store::worldChanged, this, [this] { QTimer::singleShot(0, this, &ShopifyView::refresh); },
            Qt::QueuedConnection);

    // Showing: a stored connection means connected. Its token stays out of the form.
    if (const auto stored = ShopifyVault::load(m_services.secrets, m_spaceID)) {
        // Stored credentials count as connected without asking the shop, so a token that has since
        // been revoked shows up at the next fetch.
        m_saved = true;
        // Needed although the form is hidden: refresh takes the name shown in the connected block
        // from this field.
        m_shop->setText(stored->shop);
    }
    refresh();
    rebuildPreview();
}

// The connector's name and state, what it reads, and where its tokens are
// explained.
void ShopifyView::buildTitle(QVBoxLayout *stack)
{
    m_status = Kit::secondaryLabel(QString(), Kit::TextStyle::caption);
    m_status->setObjectName(QStringLiteral("shopifyStatus"));
    stack->addLayout(ConnectorPanel::titleRow(QStringLiteral("shippingbox"), QStringLiteral("Shopify"), m_status));
    stack->addWidget(ConnectorPanel::lead(
        QStringLiteral("Consulta até 200 encomendas recentes acessíveis pela API, com até 50 artigos por encomenda. O "
                       "histórico disponível depende das permissões da loja. A Teravin não altera nem processa "
                       "encomendas no Shopify.")));
    stack->addWidget(ConnectorPanel::helpLink(QStringLiteral("Autenticação e permissões Shopify"),
                                              QStringLiteral("shopifyHelp"),
                                              QUrl(QStringLiteral("https://shopify.dev/docs/api/usage/authentication"))),
                     0, Qt::AlignLeft);
}

// Not connected: the shop and its token.
void ShopifyView::buildForm(QVBoxLayout *stack)
{
    auto *form = new QVBoxLayout;
    form->setSpacing(8);
    m_shop = ConnectorPanel::field(QStringLiteral("Loja · exemplo") + ShopifyAPI::shopDomainSuffix(), QStringLiteral("shopifyShop"));
    m_token = ConnectorPanel::field(QStringLiteral("Token Admin API · read_orders"), QStringLiteral("shopifyToken"), true);
    form->addWidget(m_shop);
    form->addWidget(m_token);
    form->addWidget(ConnectorPanel::lead(
        QStringLiteral("Usa um token de uma aplicação autorizada na tua loja, com read_orders. Uma chave API ou "
                       "palavra-passe de utilizador não substitui este token. O token é guardado no porta-chaves do "
                       "sistema após testar a ligação."),
        Kit::TextStyle::caption));
    m_test = Kit::button(QStringLiteral("Testar ligação"), QStringLiteral("shopifyTest"));
    Kit::setProminent(m_test);
    form->addWidget(m_test, 0, Qt::AlignLeft);
    // Wrapped in a widget because refresh shows and hides the form as one, which a bare layout
    // does not offer.
    m_form = ConnectorPanel::block(form);
    stack->addWidget(m_form);
    for (QLineEdit *e : {m_shop, m_token})
        connect(e, &QLineEdit::textChanged, this, &ShopifyView::refreshButtons);
    // The lambda matters: connected directly, clicked would pass its own checked flag as isNew,
    // and fetch would use the stored credentials instead of the form.
    connect(m_test, &QPushButton::clicked, this, [this] { fetch(true); });
}

// Connected: the shop and three actions.
void ShopifyView::buildConnected(QVBoxLayout *stack)
{
    auto *connected = new QVBoxLayout;
    connected->setSpacing(8);
    m_shopName = Kit::plainLabel(QString(), Kit::TextStyle::headline);
    m_shopName->setObjectName(QStringLiteral("shopifyShopName"));
    connected->addWidget(m_shopName);
    QPushButton *update = Kit::button(QStringLiteral("Preparar atualização"), QStringLiteral("shopifyUpdate"));
    QPushButton *reconfigure = Kit::button(QStringLiteral("Reconfigurar"), QStringLiteral("shopifyReconfigure"));
    QPushButton *disconnect = Kit::button(QStringLiteral("Desligar"), QStringLiteral("shopifyDisconnect"));
    connected->addLayout(ConnectorPanel::actionRow({update, reconfigure, disconnect}));
    m_connected = ConnectorPanel::block(connected);
    stack->addWidget(m_connected);
    connect(update, &QPushButton::clicked, this, [this] { fetch(false); });
    connect(reconfigure, &QPushButton::clicked, this, [this] {
        // Switches back to the form but leaves the vault alone, so the stored connection is still
        // there if the screen is opened again without a new test.
        m_saved = false;
        m_preview.clear();
        // No rebuildPreview is needed: with an empty preview refresh hides the whole review block,
        // old rows included.
        refresh();
    });
    connect(disconnect, &QPushButton::clicked, this, &ShopifyView::disconnectShop);
}

// Running: what has been read so far, and a way to stop; then what went
// wrong or went well.
void ShopifyView::buildProgress(QVBoxLayout *stack)
{
    m_progressLabel = Kit::secondaryLabel(QString(), Kit::TextStyle::caption);
    m_progressLabel->setObjectName(QStringLiteral("shopifyProgress"));
    QPushButton *cancel = Kit::button(QStringLiteral("Cancelar"), QStringLiteral("shopifyCancel"));
    m_progress = ConnectorPanel::progressRow(QStringLiteral("A consultar encomendas…"), m_progressLabel, cancel);
    stack->addWidget(m_progress);
    connect(cancel, &QPushButton::clicked, this, &ShopifyView::cancelJob);

    m_errorLabel = ConnectorPanel::messageLine(QStringLiteral("shopifyError"), Kit::Color::orange);
    stack->addWidget(m_errorLabel);
    m_messageLabel = ConnectorPanel::messageLine(QStringLiteral("shopifyMessage"), Kit::Color::green);
    stack->addWidget(m_messageLabel);
}

// The orders read, for review before they are imported; when the last
// import ran.
void ShopifyView::buildReview(QVBoxLayout *stack)
{
    auto *review = new QVBoxLayout;
    review->setSpacing(8);
    m_reviewTitle = Kit::plainLabel(QString(), Kit::TextStyle::headline);
    m_reviewTitle->setObjectName(QStringLiteral("shopifyReviewTitle"));
    review->addWidget(m_reviewTitle);
    // The rows have a layout of their own, so rebuildPreview can empty it without touching the
    // title or the import button.
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(6);
    review->addLayout(m_rows);
    QPushButton *importButton = Kit::button(QStringLiteral("Importar / atualizar encomendas"), QStringLiteral("shopifyImport"));
    Kit::setProminent(importButton);
    review->addWidget(importButton, 0, Qt::AlignLeft);
    m_review = ConnectorPanel::block(review);
    stack->addWidget(m_review);
    connect(importButton, &QPushButton::clicked, this, &ShopifyView::importPreview);

    m_lastImport = Kit::secondaryLabel(QString(), Kit::TextStyle::caption);
    m_lastImport->setObjectName(QStringLiteral("shopifyLastImport"));
    stack->addWidget(m_lastImport);
}

// The view may close during a fetch. A callback that arrives afterwards finds its QPointer null
// and returns.
ShopifyView::~ShopifyView() { cancelJob(); }

// Only asks the job to stop. m_busy stays set and the progress row stays visible until the outcome
// callback of fetch arrives and resets them.
void ShopifyView::cancelJob()
{
    if (m_job)
        m_job->cancel();
}

void ShopifyView::refresh()
{
    m_status->setText(m_saved ? QStringLiteral("Credenciais guardadas") : QStringLiteral("Por configurar"));
    m_form->setVisible(!m_saved);
    m_connected->setVisible(m_saved);
    // Keeps a second fetch, a reconfiguration or a disconnection from starting during a fetch. The
    // cancel button sits in the progress row, outside this block, and stays usable.
    m_connected->setEnabled(!m_busy);
    m_shopName->setText(m_shop->text());
    m_progress->setVisible(m_busy);
    m_progressLabel->setText(m_progressText);
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
    m_messageLabel->setText(m_message);
    m_messageLabel->setVisible(!m_message.isEmpty());
    m_review->setVisible(!m_preview.isEmpty());

    // Read by this view's space id, not from the active space, so the time shown belongs to this
    // connection even if another space becomes active.
    const WorkspaceData data = m_services.store.world().data(m_spaceID);
    if (data.shopifyUpdated) {
        const QLocale locale;
        const QDateTime at = data.shopifyUpdated->toDateTime();
        m_lastImport->setText(QStringLiteral("Última importação · ") + locale.toString(at.date(), QLocale::ShortFormat)
                              + u' ' + locale.toString(at.time(), QLocale::ShortFormat));
        m_lastImport->show();
    } else {
        m_lastImport->hide();
    }
    // m_busy can change without any typing, so the test button has to be brought up to date here
    // as well.
    refreshButtons();
}

void ShopifyView::refreshButtons()
{
    m_test->setEnabled(!m_shop->text().isEmpty() && !m_token->text().isEmpty() && !m_busy);
}

void ShopifyView::rebuildPreview()
{
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_reviewTitle->setText(QStringLiteral("Rever importação · ") + QString::number(m_preview.size())
                           + QStringLiteral(" encomendas"));
    // Shows the first ten at most, while the title counts all and the import takes all: 37 orders
    // give ten rows and "37 encomendas".
    for (qsizetype i = 0; i < m_preview.size() && i < 10; ++i) {
        const LocalOrder &o = m_preview[i];
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("shopifyRow%1").arg(i));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(Kit::plainLabel(o.reference));
        line->addStretch();
        line->addWidget(Kit::secondaryLabel(o.status, Kit::TextStyle::caption));
        QLabel *amount = Kit::plainLabel(o.total.value_or(QString()) + u' ' + o.currency.value_or(QString()));
        amount->setObjectName(QStringLiteral("shopifyRowAmount"));
        line->addWidget(amount);
        m_rows->addWidget(row);
    }
    // Comes last, so callers that changed other state need no refresh of their own.
    refresh();
}

// isNew takes the credentials from the form and saves them on success; otherwise the stored ones
// are used and not written again.
void ShopifyView::fetch(bool isNew)
{
    std::optional<ShopifyCredentials> credentials;
    if (isNew)
        credentials = ShopifyCredentials(m_shop->text(), m_token->text().trimmed());
    else
        credentials = ShopifyVault::load(m_services.secrets, m_spaceID);
    // Reached without credentials only on the stored path, when the vault has none for this space.
    if (!credentials)
        return;
    // Checked before m_busy is set, because without an HTTP service no callback would come to
    // clear it.
    if (!m_services.http) {
        m_error = ShopifyAPI::contactMessage();
        refresh();
        return;
    }
    // Set before rebuildPreview, whose refresh then disables the buttons that could start another
    // fetch and shows the progress row. The old preview goes too, so orders from an earlier read
    // cannot be imported meanwhile.
    m_busy = true;
    m_error.clear();
    m_message.clear();
    m_progressText.clear();
    m_preview.clear();
    rebuildPreview();

    // A new token for each fetch, so cancelling an earlier one does not stop this one.
    const CancelToken token;
    m_job = token;
    // The callback saves this copy, so what reaches the vault is what was tested, even if the user
    // has edited the fields since.
    const ShopifyCredentials captured = *credentials;
    QPointer<ShopifyView> self(this);
    ShopifyAPI::fetch(
        *m_services.http, captured, token, m_services.clock,
        [self, token](const ShopifyAPI::Progress &p) {
            // A cancelled job may still report a page; its count is dropped.
            if (!self || token.isCancelled())
                return;
            self->m_progressText = QStringLiteral("Página %1 · %2 encomendas lidas").arg(p.page).arg(p.orders);
            self->refresh();
        },
        [self, isNew, captured](const ShopifyAPI::Outcome &outcome) {
            if (!self)
                return;
            ShopifyView &v = *self;
            if (outcome.ok()) {
                try {
                    // Comes first because it can throw. Then m_saved keeps its value, the preview
                    // stays empty, and the error is shown in place of the orders.
                    if (isNew)
                        ShopifyVault::save(v.m_services.secrets, captured, v.m_spaceID);
                    v.m_saved = true;
                    v.m_shop->setText(ShopifyAPI::normalizedShop(captured.shop));
                    v.m_preview = outcome.orders;
                    // An empty preview keeps the review hidden, so without this text a successful
                    // test would bring no orders and no explanation.
                    if (outcome.orders.isEmpty())
                        v.m_message = QStringLiteral("Ligação testada. Não há encomendas acessíveis para importar.");
                } catch (const WorkspaceError &e) {
                    v.m_error = e.message();
                }
            } else if (!outcome.cancelled) {
                v.m_error = outcome.error;
            }
            // Runs after success, failure and cancellation alike. The token field is emptied in
            // each case, so a failed test needs the token typed again, while the shop name stays.
            v.m_busy = false;
            v.m_progressText.clear();
            v.m_token->clear();
            v.rebuildPreview();
        });
}

void ShopifyView::importPreview()
{
    const QList<LocalOrder> orders = m_preview;
    const Instant now = m_services.clock.now();
    // Goes through commit with this view's space id, so the orders land in the space the shop
    // belongs to, whichever is active.
    const bool saved = m_services.store.commit([&](World &w) {
        w.editWorkspace(m_spaceID, [&](WorkspaceData &d) { OrderRegister::importOrders(d, orders, now); });
    });
    // A refused commit keeps the preview on screen, so the import can be tried again without
    // another fetch.
    if (!saved)
        return;
    // Counts all orders in the preview, without telling new ones from known ones: 40 read, 12 of
    // them known, still gives 40.
    m_message = QString::number(orders.size())
        + QStringLiteral(" encomendas importadas / atualizadas sem duplicar os registos existentes.");
    m_preview.clear();
    rebuildPreview();
}

void ShopifyView::disconnectShop()
{
    try {
        // Removed from the vault before any state changes. If this throws, the view still shows
        // the connection, which matches what may still be stored.
        ShopifyVault::remove(m_services.secrets, m_spaceID);
    } catch (const WorkspaceError &e) {
        m_error = e.message();
        refresh();
        return;
    }
    m_saved = false;
    m_token->clear();
    // Orders read through the removed connection can no longer be imported; those already in the
    // workspace are not touched.
    m_preview.clear();
    m_message = QStringLiteral("Ligação removida. As encomendas importadas mantêm-se guardadas.");
    rebuildPreview();
}
