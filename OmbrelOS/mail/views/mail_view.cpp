#include "mail/views/mail_view.h"
#include "core/date_text.h"
#include "mail/services/imap_reader.h"
#include "mail/mail_intake.h"
#include "mail/services/mail_vault.h"
#include "platform/background.h"
#include "platform/qt_imap_socket.h"
#include "ui/kit.h"
#include "world/store.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>

namespace {

QLineEdit *field(const QString &placeholder, const QString &objectName)
{
    auto *edit = Kit::name(new QLineEdit, objectName, placeholder);
    edit->setPlaceholderText(placeholder);
    return edit;
}

} // namespace

MailView::MailView(const Services &services, const QUuid &spaceID, QWidget *parent, SocketFactory sockets)
    : QWidget(parent), m_services(services), m_spaceID(spaceID), m_sockets(std::move(sockets)),
      m_timeLimitMs(IMAPReader::defaultTimeLimitMs)
{
    if (!m_sockets)
        m_sockets = [] { return std::unique_ptr<ImapSocket>(new QtImapSocket); };
    setObjectName(QStringLiteral("mailView"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Kit::color(Kit::Color::surface));
    setPalette(pal);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(14);
    stack->setAlignment(Qt::AlignTop);

    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(Kit::symbolLabel(QStringLiteral("envelope"), 20));
    QLabel *title = Kit::plainLabel(QStringLiteral("E-mail · IMAP em leitura"), Kit::TextStyle::boldTitle2);
    titleRow->addWidget(title);
    titleRow->addStretch();
    m_status = Kit::secondaryLabel(QString());
    m_status->setObjectName(QStringLiteral("mailStatus"));
    titleRow->addWidget(m_status);
    stack->addLayout(titleRow);

    QLabel *lead = Kit::secondaryLabel(
        QStringLiteral("Consulta os cabeçalhos das últimas 20 mensagens da INBOX por TLS (porta 993). Não lê corpos ou "
                       "anexos, não marca mensagens como lidas e não envia e-mails. Não determina se já respondeste."),
        Kit::TextStyle::callout);
    lead->setWordWrap(true);
    stack->addWidget(lead);

    // Not connected: the form.
    m_form = new QWidget;
    auto *form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(8);
    m_host = field(QStringLiteral("Servidor IMAP · por exemplo imap.fornecedor.pt"), QStringLiteral("mailHost"));
    m_user = field(QStringLiteral("Utilizador / endereço de e-mail"), QStringLiteral("mailUser"));
    m_password = field(QStringLiteral("Palavra-passe de aplicação / IMAP"), QStringLiteral("mailPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    form->addWidget(m_host);
    form->addWidget(m_user);
    form->addWidget(m_password);
    QLabel *help = Kit::secondaryLabel(
        QStringLiteral("Usa os dados indicados pelo teu fornecedor. Contas que exigem apenas OAuth não são suportadas "
                       "por este conector. Não introduzas uma chave OpenAI aqui."),
        Kit::TextStyle::caption);
    help->setWordWrap(true);
    form->addWidget(help);
    m_test = Kit::button(QStringLiteral("Testar e guardar ligação"), QStringLiteral("mailTest"));
    Kit::setProminent(m_test);
    form->addWidget(m_test, 0, Qt::AlignLeft);
    stack->addWidget(m_form);
    for (QLineEdit *e : {m_host, m_user, m_password})
        connect(e, &QLineEdit::textChanged, this, &MailView::refreshButtons);
    connect(m_test, &QPushButton::clicked, this, [this] { fetch(true); });

    // Connected: three actions.
    m_connected = new QWidget;
    auto *actions = new QHBoxLayout(m_connected);
    actions->setContentsMargins(0, 0, 0, 0);
    QPushButton *check = Kit::button(QStringLiteral("Consultar e-mail"), QStringLiteral("mailCheck"));
    QPushButton *reconfigure = Kit::button(QStringLiteral("Reconfigurar"), QStringLiteral("mailReconfigure"));
    QPushButton *disconnect = Kit::button(QStringLiteral("Desligar"), QStringLiteral("mailDisconnect"));
    actions->addWidget(check);
    actions->addWidget(reconfigure);
    actions->addWidget(disconnect);
    actions->addStretch();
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

    m_progress = new QWidget;
    auto *progress = new QHBoxLayout(m_progress);
    progress->setContentsMargins(0, 0, 0, 0);
    auto *spinner = new QProgressBar;
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(60, 8);
    progress->addWidget(spinner);
    progress->addWidget(Kit::plainLabel(QStringLiteral("A consultar…")));
    QPushButton *cancel = Kit::button(QStringLiteral("Cancelar"), QStringLiteral("mailCancel"));
    progress->addWidget(cancel);
    progress->addStretch();
    stack->addWidget(m_progress);
    connect(cancel, &QPushButton::clicked, this, &MailView::cancelJob);

    m_errorLabel = Kit::plainLabel(QString());
    m_errorLabel->setObjectName(QStringLiteral("mailError"));
    m_errorLabel->setWordWrap(true);
    Kit::setTextColor(m_errorLabel, Kit::Color::orange);
    stack->addWidget(m_errorLabel);

    m_review = new QWidget;
    auto *review = new QVBoxLayout(m_review);
    review->setContentsMargins(0, 0, 0, 0);
    review->setSpacing(10);
    review->addWidget(Kit::plainLabel(QStringLiteral("Rever antes de guardar na Caixa de entrada"), Kit::TextStyle::headline));
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(8);
    review->addLayout(m_rows);
    stack->addWidget(m_review);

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
        texts->addWidget(subject);
        QLabel *from = Kit::plainLabel(h.from, Kit::TextStyle::caption);
        from->setObjectName(QStringLiteral("mailFrom"));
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
