#include "agents/views/context_review_sheet.h"

#include "agents/context.h"
#include "agents/services/runner.h"
#include "ui/controls.h"
#include "ui/focus.h"
#include "ui/kit.h"
#include "ui/text_size.h"
#include "world/store.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>
#include <cmath>

namespace {
// The document the runner would send now, or nothing when it would refuse:
// the refusal itself is reported only when the run is started.
std::optional<QString> exactContext(const WorkTask &task, const World &world)
{
    if (!task.agentID)
        return std::nullopt;
    for (const Bot &agent : world.bots) {
        if (agent.id != *task.agentID)
            continue;
        try {
            return AgentContext::input(task, world.workspace(), agent).text;
        } catch (const std::exception &) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}
// The height at which `area` shows its whole text at its width, frame and
// margins included.
int wholeHeight(QPlainTextEdit &area)
{
    area.ensurePolished();
    const int frame = 2 * area.frameWidth();
    const qreal inside = area.document()->documentMargin();
    const QRect text = QFontMetrics(area.font()).boundingRect(
        QRect(0, 0, int(area.width() - frame - 2 * inside), 1 << 20), Qt::TextWordWrap, area.toPlainText());
    return int(std::ceil(text.height() + 2 * inside)) + frame + 2;
}

} // namespace

ContextReviewSheet::ContextReviewSheet(const WorkTask &task, Store &store, AgentRunner &runner, bool &showContext,
                                       QWidget *parent)
    : QDialog(parent), m_task(task), m_store(store), m_runner(runner)
{
    setObjectName(QStringLiteral("contextReviewSheet"));
    setWindowTitle(QStringLiteral("Rever antes de enviar à IA"));
    QVBoxLayout *stack = Kit::sheetStack(this, 660, 18, 26);
    stack->addWidget(Kit::plainLabel(QStringLiteral("Rever antes de enviar à IA"), Kit::TextStyle::boldTitle2));
    QLabel *title = Kit::plainLabel(m_task.title, Kit::TextStyle::headline);
    title->setObjectName(QStringLiteral("contextReviewTask"));
    stack->addWidget(title);
    QLabel *notice = Kit::secondaryLabel(QStringLiteral(
        "Ao iniciar, envias à OpenAI esta tarefa, o briefing do cliente associado e o conhecimento confirmado "
        "aplicável. Não inclui finanças, outros espaços ou contexto de outros clientes. O pedido tem custo na conta "
        "de API e gera apenas uma proposta."));
    notice->setWordWrap(true);
    // A wrapped label in a left-aligned stack is measured at its own width,
    // which cuts lines off: give it the sheet's whole content width.
    notice->setFixedWidth(Kit::textScaled(660) - 2 * 26);
    notice->setMinimumHeight(notice->heightForWidth(notice->width()));
    stack->addWidget(notice);

    if (const std::optional<QString> text = exactContext(m_task, store.world())) {
        auto *toggle = new Kit::Disclosure(QStringLiteral("Ver contexto exato"),
                                           QStringLiteral("contextReviewShowContext"), this);
        // A read-only text: a reader moves through it by line and word, as
        // through any document, and Tab leaves it.
        auto *body = new Kit::TextArea(QStringLiteral("Contexto exato"), QStringLiteral("contextReviewText"), this);
        body->setReadOnly(true);
        body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        body->setFont(Kit::font(Kit::TextStyle::caption));
        body->setPlainText(*text);
        // As tall as the whole text at the sheet's width, up to 220 points;
        // a taller text scrolls.
        body->setFixedWidth(Kit::textScaled(660) - 2 * 26);
        body->setFixedHeight(std::min(220, wholeHeight(*body)));
        toggle->keepIn(showContext);
        toggle->fold(body);
        stack->addWidget(toggle);
        stack->addWidget(body);
    }

    auto *row = new QHBoxLayout;
    QPushButton *cancel = Kit::button(QStringLiteral("Cancelar"), QStringLiteral("contextReviewCancel"), this);
    QPushButton *start = Kit::button(QStringLiteral("Enviar e iniciar"), QStringLiteral("contextReviewStart"), this);
    Kit::setProminent(start);
    row->addWidget(cancel);
    row->addStretch(1);
    row->addWidget(start);
    stack->addLayout(row);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(start, &QPushButton::clicked, this, &ContextReviewSheet::send);
}

void ContextReviewSheet::send()
{
    // Started before the sheet closes: the screen under it takes in the run
    // (the keyboard's place there becomes "Cancelar execução") while the
    // sheet still has the keyboard, so that the keyboard goes back there
    // straight, not by the button that opened the sheet. The sheet closes
    // whatever the runner decides. The runner may turn the event loop (the
    // keyring) and its publishing may take the sheet away with its screen:
    // what it needs is copied first, and a second press starts nothing.
    if (m_sending)
        return;
    m_sending = true;
    const std::optional<QUuid> space = m_store.world().activeSpaceID;
    const WorkTask task = m_task;
    const QPointer<ContextReviewSheet> self(this);
    if (space)
        m_runner.start(task, *space, m_store);
    if (self)
        accept();
}
