#include "mail/views/mail_view.h"
#include "core/date_text.h"
#include "mail/mail_intake.h"
#include "mail/services/mail_session.h"
#include "ui/connector_panel.h"
#include "ui/kit.h"
#include "ui/lines_label.h"
#include "ui/refusal.h"

#include <QHBoxLayout>
#include <QLineEdit>

MailView::MailView(const Services &services, const QUuid &spaceID, QWidget *parent)
    : QWidget(parent),
      m_session(new MailSession(services.store, services.imap, services.secrets, services.clock, spaceID, this))
{
    setObjectName(QStringLiteral("mailView"));
    ConnectorPanel::paintSurface(this);
    QVBoxLayout *stack = ConnectorPanel::column(this, 20, 14);

    buildTitle(stack);
    buildForm(stack);
    buildConnected(stack);
    buildProgress(stack);
    buildReview(stack);

    connect(m_session, &MailSession::changed, this, &MailView::refresh);
    connect(m_session, &MailSession::previewChanged, this, &MailView::rebuildPreview);
    connect(m_session, &MailSession::fill, this, [this](MailSession::Field field, const QString &text) {
        QLineEdit *edit = field == MailSession::Field::host ? m_host : field == MailSession::Field::user ? m_user : m_password;
        // setText, unlike clear(), also drops the field's undo steps.
        edit->setText(text);
    });
    m_session->open();
    rebuildPreview();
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
    track(m_test);
    connect(m_test, &QPushButton::clicked, this, [this] {
        Kit::clearRefusals(this);
        // A server that is no bare host name is refused at its field, before any check.
        const MailAccount typed = MailIntake::fromForm(m_host->text(), m_user->text(), m_password->text());
        if (!MailIntake::bareHost(typed.host)) {
            Kit::refuse(m_host, MailIntake::hostMessage());
            return;
        }
        m_session->test(m_host->text(), m_user->text(), m_password->text());
    });
}

// Connected: check, reconfigure, disconnect; then when it last checked.
void MailView::buildConnected(QVBoxLayout *stack)
{
    QPushButton *check = Kit::button(QStringLiteral("Consultar e-mail"), QStringLiteral("mailCheck"));
    QPushButton *reconfigure = Kit::button(QStringLiteral("Reconfigurar"), QStringLiteral("mailReconfigure"));
    QPushButton *disconnect = Kit::button(QStringLiteral("Desligar"), QStringLiteral("mailDisconnect"));
    m_connected = ConnectorPanel::block(ConnectorPanel::actionRow({check, reconfigure, disconnect}));
    stack->addWidget(m_connected);
    m_check = check;
    for (QPushButton *b : {check, reconfigure, disconnect})
        track(b);
    connect(check, &QPushButton::clicked, m_session, &MailSession::check);
    connect(reconfigure, &QPushButton::clicked, m_session, &MailSession::reconfigure);
    connect(disconnect, &QPushButton::clicked, m_session, &MailSession::disconnectAccount);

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
    m_cancel = cancel;
    connect(cancel, &QPushButton::clicked, m_session, &MailSession::cancel);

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

// The check under way ends with the screen, while the screen can still hear it.
MailView::~MailView() { delete m_session; }

void MailView::setTimeLimit(int milliseconds) { m_session->setTimeLimit(milliseconds); }

bool MailView::busy() const { return m_session->job().busy(); }

void MailView::track(QPushButton *button)
{
    // Connected first, so that it is known before the session acts.
    connect(button, &QPushButton::clicked, this, [this, button] { m_pressed = button; });
}

bool MailView::stays(const QWidget *button) const
{
    if (!button)
        return false;
    if (button == m_test)
        return !m_session->saved() && m_session->canTest(m_host->text(), m_user->text(), m_password->text());
    return m_connected->isAncestorOf(button) && m_session->saved();
}

// While a check runs, its "Cancelar"; then the button pressed, while it is
// still there to press; else "Consultar e-mail" when connected, the first
// field left to fill when not.
QWidget *MailView::keyboardTarget(bool busy) const
{
    if (busy)
        return m_cancel;
    if (stays(m_pressed))
        return m_pressed;
    if (m_session->saved())
        return m_check;
    for (QLineEdit *field : {m_host, m_user, m_password})
        if (field->text().isEmpty())
            return field;
    return m_host;
}

void MailView::refresh()
{
    const ConnectorJob &job = m_session->job();
    const bool saved = m_session->saved();
    // The keyboard goes where it belongs before anything it is on hides.
    QWidget *focus = window()->focusWidget();
    const bool leaving = !job.busy() && qobject_cast<QPushButton *>(focus) && focus != m_cancel &&
                         !focus->objectName().startsWith(QStringLiteral("mailRegister")) && !stays(focus);
    if (ConnectorPanel::keyboardIn(this) && (job.busy() != m_wasBusy || saved == m_form->isVisible() || leaving))
        ConnectorPanel::handKeyboard(this, keyboardTarget(job.busy()));
    const bool ended = m_wasBusy && !job.busy();
    m_wasBusy = job.busy();
    m_status->setText(saved ? QStringLiteral("Conta guardada") : QStringLiteral("Por configurar"));
    m_form->setVisible(!saved);
    m_connected->setVisible(saved);
    m_connected->setEnabled(!job.busy());
    m_progress->setVisible(job.busy());
    // A refused login is said beside the field to mend, not on the sheet's line.
    QLineEdit *blamed = nullptr;
    if (!saved && job.blamed() == int(MailSession::Field::password))
        blamed = m_password;
    if (job.busy())
        Kit::clearRefusals(this);
    m_errorLabel->setText(blamed ? QString() : job.error());
    m_errorLabel->setVisible(!blamed && !job.error().isEmpty());

    if (const std::optional<Instant> at = m_session->lastCheck()) {
        m_lastCheck->setText(QStringLiteral("Última consulta: ") + Text::abbreviatedDateTime(at->toDateTime()));
        m_lastCheck->show();
    } else {
        m_lastCheck->hide();
    }
    refreshButtons();

    // What came of it, said where the keyboard is.
    QString outcome = !job.error().isEmpty() ? job.error() : job.notice();
    if (ended && outcome.isEmpty() && saved) {
        const qsizetype read = m_session->preview().size();
        outcome = read == 1 ? QStringLiteral("1 mensagem para rever.")
                            : QStringLiteral("%1 mensagens para rever.").arg(read);
        if (m_pressed == m_test)
            outcome.prepend(QStringLiteral("Ligação guardada. "));
    }
    ConnectorPanel::sayOutcome(m_said, outcome, job.busy(), ended, blamed);
}

void MailView::refreshButtons()
{
    m_test->setEnabled(m_session->canTest(m_host->text(), m_user->text(), m_password->text()));
}

void MailView::rebuildPreview()
{
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<MailHeader> &preview = m_session->preview();
    m_review->setVisible(!preview.isEmpty());
    for (qsizetype i = 0; i < preview.size(); ++i) {
        const MailHeader h = preview[i];
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("mailRow%1").arg(i));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        // Subjects and senders can be as long as anyone wrote them (one
        // header may run to 65 000 characters): a few wrapped lines each,
        // cut with "…", so "Registar pedido" stays beside them in the sheet
        // and twenty rows lay out at once. Registering takes the whole title.
        auto *subject = new Kit::LinesLabel(h.title, Kit::font(Kit::TextStyle::boldBody), 3);
        subject->setObjectName(QStringLiteral("mailSubject"));
        texts->addWidget(subject);
        auto *from = new Kit::LinesLabel(h.from, Kit::font(Kit::TextStyle::caption), 2);
        from->setObjectName(QStringLiteral("mailFrom"));
        texts->addWidget(from);
        texts->addWidget(Kit::secondaryLabel(h.unread ? QStringLiteral("Não lido") : QStringLiteral("Lido"),
                                             Kit::TextStyle::caption));
        line->addLayout(texts, 1);
        QPushButton *registerButton = Kit::button(QStringLiteral("Registar pedido"), QStringLiteral("mailRegister%1").arg(i));
        line->addWidget(registerButton, 0, Qt::AlignVCenter);
        connect(registerButton, &QPushButton::clicked, this, [this, h] { m_session->add(h); });
        m_rows->addWidget(row);
    }
}
