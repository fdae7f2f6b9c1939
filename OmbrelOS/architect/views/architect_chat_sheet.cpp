#include "architect/views/architect_chat_sheet.h"

#include "office/palette.h"
#include "ui/controls.h"
#include "ui/focus.h"
#include "ui/kit.h"
#include "ui/text_size.h"
#include "ui/panel.h"
#include "world/store.h"

#include <QBoxLayout>
#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>

namespace {
QLabel *wrapped(QLabel *label)
{
    label->setWordWrap(true);
    return label;
}
} // namespace

ArchitectChatSheet::ArchitectChatSheet(Store &store, HttpClient &http, SecretStore &secrets, Preferences *preferences,
                                       QWidget *parent)
    : QDialog(parent), m_store(store), m_chat(new ArchitectChat::Session(store, http, secrets, preferences, this))
{
    setObjectName(QStringLiteral("chatSheet"));
    setWindowTitle(QStringLiteral("Conversar com o Arquiteto"));
    QVBoxLayout *stack = Kit::sheetStack(this, 760, 16, 24);
    setFixedHeight(Kit::textScaled(700));

    buildHeader(stack);
    buildConnection(stack);
    buildConversation(stack);
    buildProposal(stack);
    buildErrorLine(stack);
    buildInput(stack);
    buildHint(stack);

    connect(m_chat, &ArchitectChat::Session::changed, this, &ArchitectChatSheet::refresh);
    connect(&m_store, &Store::worldChanged, this, [this] {
        refreshConversation();
        refresh();
    });
    refreshConversation();
    refresh();
}

// The title and the way out.
void ArchitectChatSheet::buildHeader(QVBoxLayout *stack)
{
    auto *header = new QHBoxLayout;
    header->addWidget(Kit::plainLabel(QStringLiteral("Conversar com o Arquiteto"), Kit::TextStyle::boldTitle, this));
    header->addStretch();
    QPushButton *close = Kit::button(QStringLiteral("Fechar"), QStringLiteral("closeButton"), this);
    // Return on the sheet itself closes it; the fields take their own Return.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, [this] {
        m_chat->cancel();
        reject();
    });
    header->addWidget(close);
    stack->addLayout(header);
}

// The connection to the AI provider: how to get a key, the key and the model,
// folded away behind its toggle.
void ArchitectChatSheet::buildConnection(QVBoxLayout *stack)
{
    m_connectionToggle = new Kit::Disclosure(QStringLiteral("Ligação à OpenAI"), QStringLiteral("connectionToggle"), this);
    connect(m_connectionToggle, &Kit::Disclosure::changed, this, [this](bool open) { m_chat->setConnection(open); });
    stack->addWidget(m_connectionToggle, 0, Qt::AlignLeft);
    m_connectionPanel = new QWidget(this);
    auto *panel = new QVBoxLayout(m_connectionPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(wrapped(Kit::plainLabel(
        QStringLiteral("1. Cria uma chave na plataforma OpenAI. 2. Configura a faturação de API. 3. Guarda a chave "
                       "aqui e indica um modelo disponível na tua conta."),
        Kit::TextStyle::callout, m_connectionPanel)));
    auto *links = new QHBoxLayout;
    const QList<std::tuple<QString, QString, QString>> pages = {
        {QStringLiteral("Criar chave de API"), QStringLiteral("keysLink"), QStringLiteral("https://platform.openai.com/api-keys")},
        {QStringLiteral("Faturação"), QStringLiteral("billingLink"),
         QStringLiteral("https://platform.openai.com/settings/organization/billing/overview")},
        {QStringLiteral("Guia oficial"), QStringLiteral("guideLink"), QStringLiteral("https://developers.openai.com/api/docs/quickstart")},
    };
    for (const auto &[text, name, url] : pages) {
        QPushButton *link = Kit::button(text, name, m_connectionPanel);
        link->setFlat(true);
        Kit::setTextColor(link, Kit::Color::blue);
        const QUrl target(url);
        connect(link, &QPushButton::clicked, this, [target] { QDesktopServices::openUrl(target); });
        links->addWidget(link);
    }
    links->addStretch();
    panel->addLayout(links);
    m_key = Kit::name(new QLineEdit(m_connectionPanel), QStringLiteral("keyField"), QStringLiteral("Chave de API"));
    m_key->setEchoMode(QLineEdit::Password);
    m_key->setPlaceholderText(QStringLiteral("Chave de API"));
    m_key->installEventFilter(this);
    panel->addWidget(m_key);
    m_model = new Kit::TextField(QStringLiteral("Modelo"), QStringLiteral("modelField"), m_connectionPanel);
    m_model->setPlaceholderText(QStringLiteral("Modelo da tua conta (ex.: gpt-6.1-lux)"));
    m_model->setValue(m_chat->model());
    m_model->installEventFilter(this);
    connect(m_model, &Kit::TextField::changed, this, [this](const QString &t) {
        m_chat->setModel(t);
        refresh();
    });
    panel->addWidget(m_model);
    QPushButton *save = Kit::button(QStringLiteral("Guardar chave no porta-chaves do sistema"),
                                    QStringLiteral("saveKeyButton"), m_connectionPanel);
    connect(save, &QPushButton::clicked, this, [this] {
        const QString before = m_chat->error();
        if (m_chat->saveKey(m_key->text()))
            m_key->clear();
        // The line changing says it; the same words again are said again,
        // for this press had them as its outcome too.
        if (m_chat->error() == before && !before.isEmpty())
            Kit::announceOutcome(before);
    });
    panel->addWidget(save, 0, Qt::AlignLeft);
    panel->addWidget(wrapped(Kit::secondaryLabel(
        QStringLiteral("Ao enviar, partilhas a mensagem, as últimas 12 mensagens e a configuração do espaço com a "
                       "OpenAI. O serviço exige acesso e faturação de API próprios. A chave nunca é guardada na base "
                       "de dados."),
        Kit::TextStyle::caption, m_connectionPanel)));
    stack->addWidget(m_connectionPanel);
}

// The conversation, newest at the bottom.
void ArchitectChatSheet::buildConversation(QVBoxLayout *stack)
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("conversationList"));
    Kit::nameRegion(scroll, QStringLiteral("Conversa"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    m_lines = new QVBoxLayout(content);
    m_lines->setContentsMargins(0, 0, 0, 0);
    m_lines->setSpacing(14);
    m_lines->addStretch();
    scroll->setWidget(content);
    Kit::tabThrough(scroll);
    stack->addWidget(scroll, 1);
}

// The proposal waiting for approval.
void ArchitectChatSheet::buildProposal(QVBoxLayout *stack)
{
    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("proposalCard"));
    const QColor lime = Kit::rgb({Palette::color(QStringLiteral("Lima")).r, Palette::color(QStringLiteral("Lima")).g,
                                  Palette::color(QStringLiteral("Lima")).b},
                                 0.10);
    m_card->setStyleSheet(QStringLiteral("#proposalCard { background: rgba(%1, %2, %3, %4); }")
                              .arg(lime.red())
                              .arg(lime.green())
                              .arg(lime.blue())
                              .arg(lime.alphaF()));
    auto *card = new QVBoxLayout(m_card);
    card->addWidget(Kit::plainLabel(QStringLiteral("Proposta para aprovação"), Kit::TextStyle::headline, m_card));
    m_dimensions = Kit::plainLabel(QString(), Kit::TextStyle::body, m_card);
    card->addWidget(m_dimensions);
    m_furniture = Kit::plainLabel(QString(), Kit::TextStyle::body, m_card);
    card->addWidget(m_furniture);
    auto *cardRow = new QHBoxLayout;
    QPushButton *discard = Kit::button(QStringLiteral("Descartar"), QStringLiteral("discardButton"), m_card);
    discard->setFlat(true);
    connect(discard, &QPushButton::clicked, m_chat, &ArchitectChat::Session::discard);
    QPushButton *approve = Kit::button(QStringLiteral("Aprovar alteração"), QStringLiteral("approveButton"), m_card);
    Kit::setProminent(approve);
    connect(approve, &QPushButton::clicked, m_chat, &ArchitectChat::Session::approve);
    cardRow->addWidget(discard);
    cardRow->addWidget(approve);
    cardRow->addStretch();
    card->addLayout(cardRow);
    stack->addWidget(m_card);
}

// What went wrong last.
void ArchitectChatSheet::buildErrorLine(QVBoxLayout *stack)
{
    m_error = wrapped(Kit::plainLabel(QString(), Kit::TextStyle::callout, this));
    m_error->setObjectName(QStringLiteral("errorLine"));
    Kit::setTextColor(m_error, Kit::Color::orange);
    stack->addWidget(m_error);
}

// The message field and its buttons.
void ArchitectChatSheet::buildInput(QVBoxLayout *stack)
{
    auto *row = new QHBoxLayout;
    m_input = new Kit::TextField(QStringLiteral("Mensagem"), QStringLiteral("messageField"), this);
    m_input->setPlaceholderText(QStringLiteral("Ex.: propõe um chão em madeira e mais espaço"));
    m_input->installEventFilter(this);
    connect(m_input, &Kit::TextField::changed, this, [this](const QString &t) { m_chat->setInput(t); });
    row->addWidget(m_input, 1);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("busyIndicator"));
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(48);
    row->addWidget(m_progress);
    m_cancel = Kit::button(QStringLiteral("Cancelar"), QStringLiteral("cancelButton"), this);
    connect(m_cancel, &QPushButton::clicked, m_chat, &ArchitectChat::Session::cancel);
    row->addWidget(m_cancel);
    m_send = Kit::button(QStringLiteral("Enviar"), QStringLiteral("sendButton"), this);
    connect(m_send, &QPushButton::clicked, m_chat, &ArchitectChat::Session::send);
    row->addWidget(m_send);
    stack->addLayout(row);
}

// What the AI may propose.
void ArchitectChatSheet::buildHint(QVBoxLayout *stack)
{
    stack->addWidget(wrapped(Kit::secondaryLabel(
        QStringLiteral("A IA pode propor dimensões, cores e um objeto por resposta. Salas, paredes e RH são editados "
                       "nas respetivas ferramentas."),
        Kit::TextStyle::caption, this)));
}

bool ArchitectChatSheet::eventFilter(QObject *watched, QEvent *event)
{
    // Return in a field is the field's own: in the message field it sends,
    // elsewhere it does nothing, and never does it close the sheet.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_input)
                m_chat->send();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ArchitectChatSheet::refreshConversation()
{
    while (m_lines->count() > 1) {
        QLayoutItem *item = m_lines->takeAt(0);
        delete item->widget();
        delete item;
    }
    QWidget *content = m_lines->parentWidget();
    const QList<ChatLine> lines = m_store.world().conversation.value_or(QList<ChatLine>());
    for (const ChatLine &line : lines) {
        auto *entry = new Kit::Panel(content, 10);
        entry->setObjectName(QStringLiteral("chatEntry"));
        auto *v = new QVBoxLayout(entry);
        v->setContentsMargins(14, 14, 14, 14);
        v->setSpacing(5);
        v->addWidget(Kit::secondaryLabel(line.role == QLatin1String("user") ? QStringLiteral("Tu") : QStringLiteral("Arquiteto"),
                                         Kit::TextStyle::caption, entry));
        QLabel *text = wrapped(Kit::plainLabel(line.text, Kit::TextStyle::body, entry));
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        v->addWidget(text);
        m_lines->insertWidget(m_lines->count() - 1, entry);
    }
}

void ArchitectChatSheet::refresh()
{
    const ArchitectChat::Session &c = *m_chat;
    m_connectionToggle->setOpen(c.connection());
    m_connectionPanel->setVisible(c.connection());

    const std::optional<AIProposal> &p = c.proposal();
    m_card->setVisible(p && p->changes());
    if (p && p->changes()) {
        const Studio now = m_store.world().environment();
        m_dimensions->setText(QStringLiteral("Dimensões: %1 × %2 · chão: %3 · paredes: %4")
                                  .arg(p->width.value_or(now.width))
                                  .arg(p->depth.value_or(now.depth))
                                  .arg(p->floor.value_or(now.floor), p->wall.value_or(now.wall)));
        m_furniture->setVisible(bool(p->furniture));
        if (p->furniture)
            m_furniture->setText(QStringLiteral("Adicionar ") + *p->furniture + QStringLiteral(" em ")
                                 + QString::number(p->x.value_or(0) + 1) + QStringLiteral(", ")
                                 + QString::number(p->y.value_or(0) + 1));
    }

    // The line's news (a key saved or refused, an answer that failed) is
    // said where the keyboard is, once, as the status line's is.
    if (m_error->text() != c.error() && !c.error().isEmpty() && isVisible())
        Kit::announceOutcome(c.error());
    m_error->setText(c.error());
    m_error->setVisible(!c.error().isEmpty());
    m_input->setValue(c.input());
    m_progress->setVisible(c.busy());
    m_cancel->setVisible(c.busy());
    m_send->setVisible(!c.busy());
    m_send->setEnabled(c.canSend());
}
