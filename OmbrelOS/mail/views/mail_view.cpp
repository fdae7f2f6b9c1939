#include "mail/views/mail_view.h"
#include "core/date_text.h"
#include "mail/services/imap_reader.h"
#include "mail/mail_intake.h"
#include "mail/services/mail_vault.h"
#include "platform/background.h"
#include "platform/qt_imap_socket.h"
#include "ui/connector_panel.h"
#include "ui/kit.h"
#include "world/store.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>

MailView::MailView(const Services &services, const QUuid &spaceID, QWidget *parent, SocketFactory sockets)
    : QWidget(parent), m_services(services), m_spaceID(spaceID), m_sockets(std::move(sockets)),
      m_timeLimitMs(IMAPReader::defaultTimeLimitMs)
{
    if (!m_sockets)
        m_sockets = [] { return std::unique_ptr<ImapSocket>(new QtImapSocket); };
    setObjectName(QStringLiteral("mailView"));
    ConnectorPanel::paintSurface(this);
    QVBoxLayout *stack = ConnectorPanel::column(this, 20, 14);

    buildTitle(stack);
    buildForm(stack);
    buildConnected(stack);
    buildProgress(stack);
    buildReview(stack);

    // The last check's time follows the world.
    connect(&m_services.store, &Store::worldChanged, this, [this] {
        QTimer::singleShot(0, this, &MailView::refresh);
    }, Qt::QueuedConnection);

    // Showing: a stored account means connected. Its password stays out of the form.
    if (const auto stored = MailVault::load(m_services.secrets, m_spaceID)) {
        m_saved = true;
        m_host->setText(stored->host);
        m_user->setText(stored->user);
    }
    refresh();
}

// The connector's name and state, and what it reads and never does.
void MailView::buildTitle(QVBoxLayout *stack)
{
    m_status = Kit::secondaryLabel(QString());
    m_status->setObjectName(QStringLiteral("mailStatus"));
    stack->addLayout(ConnectorPanel::titleRow(QStringLiteral("envelope"), QStringLiteral("E-mail · IMAP em leitura"), m_status));
    stack->addWidget(ConnectorPanel::lead(
        QStringLiteral("Consulta os cabeçalhos das últimas 20 mensagens da INBOX por TLS (porta 993). Não lê corpos ou "
                       "anexos, não marca mensagens como lidas e não envia e-mails. Não determina se já respondeste."),
        Kit::TextStyle::callout));
}

// Not connected: the account's server, user and password.
void MailView::buildForm(QVBoxLayout *stack)
{
    auto *form = new QVBoxLayout;
    form->setSpacing(8);
    m_host = ConnectorPanel::field(QStringLiteral("Servidor IMAP · por exemplo imap.fornecedor.pt"), QStringLiteral("mailHost"));
    m_user = ConnectorPanel::field(QStringLiteral("Utilizador / endereço de e-mail"), QStringLiteral("mailUser"));
    m_password = ConnectorPanel::field(QStringLiteral("Palavra-passe de aplicação / IMAP"), QStringLiteral("mailPassword"), true);
    form->addWidget(m_host);
    form->addWidget(m_user);
    form->addWidget(m_password);
    form->addWidget(ConnectorPanel::lead(
        QStringLiteral("Usa os dados indicados pelo teu fornecedor. Contas que exigem apenas OAuth não são suportadas "
                       "por este conector. Não introduzas uma chave OpenAI aqui."),
        Kit::TextStyle::caption));
    m_test = Kit::button(QStringLiteral("Testar e guardar ligação"), QStringLiteral("mailTest"));
    Kit::setProminent(m_test);
    form->addWidget(m_test, 0, Qt::AlignLeft);
    m_form = ConnectorPanel::block(form);
    stack->addWidget(m_form);
    for (QLineEdit *e : {m_host, m_user, m_password})
        connect(e, &QLineEdit::textChanged, this, &MailView::refreshButtons);
    connect(m_test, &QPushButton::clicked, this, [this] { fetch(true); });
}

// Connected: check, reconfigure, disconnect; then when it last checked.
void MailView::buildConnected(QVBoxLayout *stack)
{
    QPushButton *check = Kit::button(QStringLiteral("Consultar e-mail"), QStringLiteral("mailCheck"));
    QPushButton *reconfigure = Kit::button(QStringLiteral("Reconfigurar"), QStringLiteral("mailReconfigure"));
    QPushButton *disconnect = Kit::button(QStringLiteral("Desligar"), QStringLiteral("mailDisconnect"));
    m_connected = ConnectorPanel::block(ConnectorPanel::actionRow({check, reconfigure, disconnect}));
    stack->addWidget(m_connected);
    connect(check, &QPushButton::clicked, this, [this] { fetch(false); });
    connect(reconfigure, &QPushButton::clicked, this, [this] {
        m_saved = false;
        m_preview.clear();
        refresh();
    });
    connect(disconnect, &QPushButton::clicked, this, &MailView::disconnectAccount);

    m_lastCheck = Kit::secondaryLabel(QString(), Kit::TextStyle::caption);
    m_lastCheck->setObjectName(QStringLiteral("mailLastCheck"));
    stack->addWidget(m_lastCheck);
}

// A check under way and a way to stop it; what went wrong.
void MailView::buildProgress(QVBoxLayout *stack)
{
    QPushButton *cancel = Kit::button(QStringLiteral("Cancelar"), QStringLiteral("mailCancel"));
    m_progress = ConnectorPanel::progressRow(QStringLiteral("A consultar…"), nullptr, cancel);
    stack->addWidget(m_progress);
    connect(cancel, &QPushButton::clicked, this, &MailView::cancelJob);

    m_errorLabel = ConnectorPanel::messageLine(QStringLiteral("mailError"), Kit::Color::orange);
    stack->addWidget(m_errorLabel);
}

// The messages read, for review before they enter the inbox.
void MailView::buildReview(QVBoxLayout *stack)
{
    m_review = new QWidget;
    auto *review = new QVBoxLayout(m_review);
    review->setContentsMargins(0, 0, 0, 0);
    review->setSpacing(10);
    review->addWidget(Kit::plainLabel(QStringLiteral("Rever antes de guardar na Caixa de entrada"), Kit::TextStyle::headline));
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(8);
    review->addLayout(m_rows);
    stack->addWidget(m_review);
}

MailView::~MailView() { cancelJob(); }

void MailView::cancelJob()
{
    if (m_job)
        m_job->cancel();
}

void MailView::refresh()
{
    m_status->setText(m_saved ? QStringLiteral("Conta guardada") : QStringLiteral("Por configurar"));
    m_form->setVisible(!m_saved);
    m_connected->setVisible(m_saved);
    m_connected->setEnabled(!m_busy);
    m_progress->setVisible(m_busy);
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());

    const WorkspaceData data = m_services.store.world().data(m_spaceID);
    if (data.mail && data.mail->updated) {
        m_lastCheck->setText(QStringLiteral("Última consulta: ")
                             + Text::abbreviatedDateTime(data.mail->updated->toDateTime()));
        m_lastCheck->show();
    } else {
        m_lastCheck->hide();
    }
    refreshButtons();
    rebuildPreview();
}

void MailView::refreshButtons()
{
    m_test->setEnabled(!m_host->text().isEmpty() && !m_user->text().isEmpty() && !m_password->text().isEmpty()
                       && !m_busy);
}

void MailView::rebuildPreview()
{
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_review->setVisible(!m_preview.isEmpty());
    for (qsizetype i = 0; i < m_preview.size(); ++i) {
        const MailHeader h = m_preview[i];
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("mailRow%1").arg(i));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel *subject = Kit::plainLabel(h.title, Kit::TextStyle::body);
        QFont bold = subject->font();
        bold.setBold(true);
        subject->setFont(bold);
        subject->setObjectName(QStringLiteral("mailSubject"));
        // Subjects and senders can be as long as anyone wrote them: they
        // wrap, so "Registar pedido" stays beside them in the sheet.
        subject->setWordWrap(true);
        texts->addWidget(subject);
        QLabel *from = Kit::plainLabel(h.from, Kit::TextStyle::caption);
        from->setObjectName(QStringLiteral("mailFrom"));
        from->setWordWrap(true);
        texts->addWidget(from);
        texts->addWidget(Kit::secondaryLabel(h.unread ? QStringLiteral("Não lido") : QStringLiteral("Lido"),
                                             Kit::TextStyle::caption));
        line->addLayout(texts, 1);
        QPushButton *registerButton = Kit::button(QStringLiteral("Registar pedido"), QStringLiteral("mailRegister%1").arg(i));
        line->addWidget(registerButton, 0, Qt::AlignVCenter);
        connect(registerButton, &QPushButton::clicked, this, [this, h] { add(h); });
        m_rows->addWidget(row);
    }
}

void MailView::fetch(bool isNew)
{
    std::optional<MailAccount> account;
    if (isNew) {
        account = MailIntake::fromForm(m_host->text(), m_user->text(), m_password->text());
    } else {
        account = MailVault::load(m_services.secrets, m_spaceID);
    }
    // A stored account that is gone or unreadable gets the host's refusal,
    // like a host that is no bare name: no check starts, nothing else changes.
    if (!account || !MailIntake::bareHost(account->host)) {
        m_error = MailIntake::hostMessage();
        refresh();
        return;
    }
    m_busy = true;
    m_error.clear();
    m_preview.clear();
    refresh();

    auto reader = std::make_shared<IMAPReader>(m_sockets(), m_timeLimitMs);
    m_job = reader;
    const MailAccount acc = *account;
    runInBackground<IMAPReader::Result>(
        this, [reader, acc] { return reader->fetch(acc); },
        [this, isNew, acc](IMAPReader::Result r) { finish(isNew, acc, r.headers, r.error, r.cancelled); });
}

void MailView::finish(bool isNew, const MailAccount &account, const QList<MailHeader> &headers, const QString &error,
                      bool cancelled)
{
    if (!cancelled && error.isEmpty()) {
        bool stored = true;
        if (isNew) {
            try {
                MailVault::save(m_services.secrets, account, m_spaceID);
            } catch (const WorkspaceError &e) {
                m_error = e.message();
                stored = false;
            }
        }
        if (stored) {
            m_saved = true;
            m_preview = headers;
            const Instant now = m_services.clock.now();
            m_services.store.commit([&](World &w) { MailIntake::recordCheck(w, m_spaceID, account, now); });
            if (headers.isEmpty())
                m_error = MailIntake::emptyInboxMessage();
        }
    } else if (!cancelled) {
        m_error = error;
    }
    m_busy = false;
    m_password->clear();
    refresh();
}

void MailView::add(const MailHeader &header)
{
    const Instant now = m_services.clock.now();
    // Told whatever the commit did with the header (a duplicate changes
    // nothing and is told the same), but only when the commit went through:
    // a failed save is the store's error, never a success.
    if (m_services.store.commit([&](World &w) { MailIntake::registerHeader(w, m_spaceID, header, now); }))
        m_services.store.setMessage(MailIntake::registeredMessage());
}

void MailView::disconnectAccount()
{
    try {
        MailVault::remove(m_services.secrets, m_spaceID);
    } catch (const WorkspaceError &e) {
        m_error = e.message();
        refresh();
        return;
    }
    m_saved = false;
    m_preview.clear();
    m_services.store.commit([&](World &w) { MailIntake::forget(w, m_spaceID); });
    refresh();
}
