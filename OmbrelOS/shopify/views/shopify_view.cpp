/*
 * Shows one space's Shopify connection and forwards the user's clicks to a ShopifySession. The
 * constructor builds all blocks once; afterwards refresh() shows, hides and fills them from the
 * session's state, and rebuildPreview() makes the order rows again. Clicks change only the
 * session, whose signals lead back to these two methods. m_pressed remembers the last button used
 * and m_wasBusy the last busy state, so that refresh() can move the keyboard and announce a result
 * at the right moment.
 */
#include "shopify/views/shopify_view.h"
#include "shopify/services/shopify_api.h"
#include "shopify/services/shopify_session.h"
#include "shopify/shopify_api.h"
#include "core/date_text.h"
#include "core/error.h"
#include "ui/connector_panel.h"
#include "ui/kit.h"
#include "ui/refusal.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QUrl>

// The session is made before the blocks, because buildProgress() connects a button straight to it.
ShopifyView::ShopifyView(const Services &services, const QUuid &spaceID, QWidget *parent)
    : QWidget(parent),
      m_session(new ShopifySession(services.store, services.http, services.secrets, services.clock, spaceID, this))
{
    setObjectName(QStringLiteral("shopifyView"));
    QVBoxLayout *stack = ConnectorPanel::column(this, 0, 16);

    // The calls set the order from top to bottom. All of them must come before the first refresh,
    // which touches widgets of every block.
    buildTitle(stack);
    buildForm(stack);
    buildConnected(stack);
    buildProgress(stack);
    buildReview(stack);

    // Connected before open(), which already emits fill and changed for a stored connection.
    connect(m_session, &ShopifySession::changed, this, &ShopifyView::refresh);
    connect(m_session, &ShopifySession::previewChanged, this, &ShopifyView::rebuildPreview);
    connect(m_session, &ShopifySession::fill, this, [this](ShopifySession::Field field, const QString &text) {
        // setText, unlike clear(), also drops the field's undo steps.
        (field == ShopifySession::Field::shop ? m_shop : m_token)->setText(text);
    });
    m_session->open();
    // open() does not announce a preview, so the review title is set here; this also ends in a
    // refresh.
    rebuildPreview();
}

// The connector's name and state, what it reads, and where its tokens are
// explained.
void ShopifyView::buildTitle(QVBoxLayout *stack)
{
    m_status = Kit::secondaryLabel(QString(), Kit::TextStyle::caption);
    m_status->setObjectName(QStringLiteral("shopifyStatus"));
    stack->addLayout(ConnectorPanel::titleRow(QStringLiteral("shippingbox"), QStringLiteral("Shopify"), m_status));
    // The 200 and 50 in this text repeat pagesPerFetch times the query's page size, and its line
    // limit; they have to change together.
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
    m_form = ConnectorPanel::block(form);
    stack->addWidget(m_form);
    // Connected after m_test exists, because refreshButtons() uses it on each edit.
    for (QLineEdit *e : {m_shop, m_token})
        connect(e, &QLineEdit::textChanged, this, &ShopifyView::refreshButtons);
    connect(m_test, &QPushButton::clicked, this, [this] {
        Kit::clearRefusals(this);
        // Noted before the session is called, as the call can lead to a refresh that already asks
        // where the keyboard goes.
        m_pressed = m_test;
        // A shop that is no shop's name is refused at its field, before any run.
        try {
            // Called only for its exception. The text goes on as typed, and fetch() normalises it
            // again.
            ShopifyAPI::normalizedShop(m_shop->text());
        } catch (const WorkspaceError &e) {
            Kit::refuse(m_shop, e.message());
            return;
        }
        m_session->test(m_shop->text(), m_token->text());
    });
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
    // Kept as a member because it is the keyboard's fallback when connected; the other two buttons
    // matter only while they are m_pressed.
    m_update = update;
    connect(update, &QPushButton::clicked, this, [this, update] {
        m_pressed = update;
        m_session->update();
    });
    connect(reconfigure, &QPushButton::clicked, this, [this, reconfigure] {
        m_pressed = reconfigure;
        // Emits at once, so the refresh that hides this button runs inside the click.
        m_session->reconfigure();
    });
    connect(disconnect, &QPushButton::clicked, this, [this, disconnect] {
        m_pressed = disconnect;
        m_session->disconnectShop();
    });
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
    m_cancel = cancel;
    // Does not set m_pressed: after a cancel the keyboard can return to the button that started
    // the run.
    connect(cancel, &QPushButton::clicked, m_session, &ShopifySession::cancel);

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
    // A layout of its own, so rebuildPreview() can empty it without touching the title or the
    // import button.
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(6);
    review->addLayout(m_rows);
    QPushButton *importButton = Kit::button(QStringLiteral("Importar / atualizar encomendas"), QStringLiteral("shopifyImport"));
    Kit::setProminent(importButton);
    review->addWidget(importButton, 0, Qt::AlignLeft);
    m_review = ConnectorPanel::block(review);
    stack->addWidget(m_review);
    m_import = importButton;
    connect(importButton, &QPushButton::clicked, this, [this, importButton] {
        m_pressed = importButton;
        m_session->importPreview();
    });

    // Outside the review block, so the time stays visible when there is nothing to review.
    m_lastImport = Kit::secondaryLabel(QString(), Kit::TextStyle::caption);
    m_lastImport->setObjectName(QStringLiteral("shopifyLastImport"));
    stack->addWidget(m_lastImport);
}

// The run under way ends with the screen, while the screen can still hear it.
ShopifyView::~ShopifyView() { delete m_session; }

bool ShopifyView::busy() const { return m_session->job().busy(); }

// While a job runs, its "Cancelar"; then the button pressed, while it is
// still shown; else the action that comes next: the orders read to import,
// "Preparar atualização" when connected, "Testar ligação" when not.
QWidget *ShopifyView::keyboardTarget(bool busy, bool saved) const
{
    if (busy)
        return m_cancel;
    const bool reviewing = !m_session->preview().isEmpty();
    // Tells from the state whether a widget will be shown after this refresh. Asking isVisible()
    // would give the old answer, since refresh() calls this before it hides anything.
    const auto stays = [&](const QWidget *w) {
        if (!w)
            return false;
        // The test button also has to be enabled: after a failed test the token is empty, so the
        // keyboard goes to a field instead.
        if (w == m_test)
            return !saved && m_session->canTest(m_shop->text(), m_token->text());
        if (w == m_import)
            return reviewing;
        // Covers the three buttons of the connected block at once.
        if (m_connected->isAncestorOf(w))
            return saved;
        return false;
    };
    // The first that stays wins. After a first test that read orders, m_test is out because the
    // connection is saved, so the import button is taken; with no orders read it is "Preparar
    // atualização".
    for (QWidget *w : {m_pressed.data(), static_cast<QWidget *>(m_import), static_cast<QWidget *>(m_update)})
        if (stays(w))
            return w;
    // From here on the form is showing. With "loja" typed and the token emptied, the token field
    // is chosen; a blank shop or a token still present leads to the shop field.
    if (saved)
        return nullptr;
    // A failed test empties the token: the field to mend is where to be.
    return m_shop->text().trimmed().isEmpty() || !m_token->text().isEmpty() ? static_cast<QWidget *>(m_shop)
                                                                             : static_cast<QWidget *>(m_token);
}

// Sets the panel from the session's present state, whichever signal led here, so extra calls do no
// harm. The order matters: the keyboard moves first, the old busy state is compared before it is
// overwritten, and the outcome is said last, when the labels are right.
void ShopifyView::refresh()
{
    const ConnectorJob &job = m_session->job();
    // Compared below with what is still on screen: the form belongs there only when not saved, so
    // saved being equal to the form's visibility means the two blocks are about to swap.
    const bool saved = m_session->saved();
    // The keyboard goes where it belongs before anything it is on hides.
    if (ConnectorPanel::keyboardIn(this) && (job.busy() != m_wasBusy || (m_pressed && !m_pressed->isVisible()) ||
                                              !m_session->preview().isEmpty() != m_review->isVisible() ||
                                              saved == m_form->isVisible()))
        ConnectorPanel::handKeyboard(this, keyboardTarget(job.busy(), saved));
    // True only in the refresh where busy falls from true to false. The keyboard check above needs
    // the old m_wasBusy as well, so the update comes after both.
    const bool ended = m_wasBusy && !job.busy();
    m_wasBusy = job.busy();
    m_status->setText(saved ? QStringLiteral("Credenciais guardadas") : QStringLiteral("Por configurar"));
    m_form->setVisible(!saved);
    m_connected->setVisible(saved);
    // One switch for the whole block, so no update, reconfiguration or removal can be clicked
    // during a run.
    m_connected->setEnabled(!job.busy());
    m_shopName->setText(m_session->shop());
    m_progress->setVisible(job.busy());
    m_progressLabel->setText(job.progress());
    // A refused token is said beside its field, not on the sheet's line.
    QLineEdit *blamed = nullptr;
    // Only while the form is showing. When an update with the stored connection is refused, the
    // token field is hidden and the error goes to the sheet's line.
    if (!saved && job.blamed() == int(ShopifySession::Field::token))
        blamed = m_token;
    // A new run makes the refusals of the previous one obsolete.
    if (job.busy())
        Kit::clearRefusals(this);
    m_errorLabel->setText(blamed ? QString() : job.error());
    m_errorLabel->setVisible(!blamed && !job.error().isEmpty());
    m_messageLabel->setText(job.notice());
    m_messageLabel->setVisible(!job.notice().isEmpty());
    m_review->setVisible(!m_session->preview().isEmpty());

    if (const std::optional<Instant> at = m_session->lastImport()) {
        m_lastImport->setText(QStringLiteral("Última importação · ") + Text::abbreviatedDateTime(*at));
        m_lastImport->show();
    } else {
        m_lastImport->hide();
    }
    refreshButtons();

    // What came of it, said where the keyboard is: a job's end, or an
    // action's word (an import, a removal).
    QString outcome = !job.error().isEmpty() ? job.error() : job.notice();
    // The session sets a notice only when no orders were found, so a test that found some ends
    // without words. They are made from the review title, as in "Ligação testada. Rever importação
    // · 12 encomendas."; the title is current because the preview is announced before the run
    // finishes.
    if (ended && outcome.isEmpty() && !m_session->preview().isEmpty())
        outcome = QStringLiteral("Ligação testada. ") + m_reviewTitle->text() + u'.';
    ConnectorPanel::sayOutcome(m_said, outcome, job.busy(), ended, blamed);
}

// Runs on each edit of the two fields and at each refresh, since a run under way also blocks the
// test.
void ShopifyView::refreshButtons() { m_test->setEnabled(m_session->canTest(m_shop->text(), m_token->text())); }

void ShopifyView::rebuildPreview()
{
    // takeAt() hands over the layout item, and deleting that does not delete its widget, so both
    // are deleted.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<LocalOrder> &preview = m_session->preview();
    // Counts the whole preview, while the rows below stop at ten: 200 orders give the title 200
    // and ten rows, and the import still takes all 200.
    m_reviewTitle->setText(QStringLiteral("Rever importação · ") + QString::number(preview.size())
                           + QStringLiteral(" encomendas"));
    for (qsizetype i = 0; i < preview.size() && i < 10; ++i) {
        const LocalOrder &o = preview[i];
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("shopifyRow%1").arg(i));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(Kit::plainLabel(o.reference));
        line->addStretch();
        line->addWidget(Kit::secondaryLabel(o.status, Kit::TextStyle::caption));
        // The amount is the shop's own decimal text, neither parsed nor rounded; a missing amount
        // or currency shows as nothing.
        QLabel *amount = Kit::plainLabel(o.total.value_or(QString()) + u' ' + o.currency.value_or(QString()));
        amount->setObjectName(QStringLiteral("shopifyRowAmount"));
        line->addWidget(amount);
        m_rows->addWidget(row);
    }
    // After the title and rows, because refresh() may quote the title and decides whether the
    // review block shows.
    refresh();
}
