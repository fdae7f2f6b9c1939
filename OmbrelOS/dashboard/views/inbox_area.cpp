/*
 * Shows the active space's requests as a stack of cards and hands each button's work to others. A
 * change of the world or of the command centre's search text asks m_soon for a rebuild, and
 * rebuild() then draws everything again from the store. Editing goes through the command centre's
 * sheet, while converting and marking change the workspace through the store. No card is altered
 * in place: the store's worldChanged is what brings the new state back to the screen.
 */
#include "dashboard/views/inbox_area.h"

#include "core/identity.h"
#include "dashboard/views/dashboard_card.h"
#include "dashboard/views/dashboard_view.h"
#include "dashboard/work_area.h"
#include "records/inbox_conversion.h"
#include "ui/flow_layout.h"
#include "ui/kit.h"
#include "ui/lines_label.h"
#include "ui/screen_fit.h"
#include "world/store.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

// The command centre is looked up from `parent` and may be null. Then there is no search text to
// follow, every request is listed, and "Editar" does nothing. The first rebuild is direct, so the
// area has its contents as soon as it is made.
InboxArea::InboxArea(Store &store, QWidget *parent)
    : QWidget(parent), m_store(store), m_frame(DashboardView::enclosing(parent)), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("inboxArea"));
    m_column->setContentsMargins(0, 0, 0, 0);
    connect(&m_store, &Store::worldChanged, this, &InboxArea::rebuildSoon);
    if (m_frame)
        connect(m_frame, &DashboardView::queryChanged, this, &InboxArea::rebuildSoon);
    rebuild();
}

// Signals go through m_soon, not straight to rebuild(), so that several changes close together can
// share one redraw.
void InboxArea::rebuildSoon() { m_soon.request(); }

void InboxArea::rebuild()
{
    auto *stack = Kit::freshBody(m_column, m_body, this, 16);
    m_body = stack->parentWidget();

    QWidget *about = DashboardKit::symbolText(
        QStringLiteral("info.circle"),
        QStringLiteral("Pedidos manuais e cabeçalhos importados. Não envia mensagens nem determina respostas pendentes."),
        Kit::TextStyle::body, Kit::Color::secondary, m_body);
    // It takes the row's width, and wraps where a narrow window's section
    // has less.
    for (QLabel *label : about->findChildren<QLabel *>())
        if (!label->text().isEmpty()) {
            // The symbol's own label has no text and is passed over, so only the sentence wraps
            // and stretches. The cast is unchecked: it relies on symbolText() laying its parts out
            // in a QBoxLayout.
            label->setWordWrap(true);
            static_cast<QBoxLayout *>(about->layout())->setStretchFactor(label, 1);
        }
    stack->addWidget(about);

    // The placeholder depends on the whole inbox, not on the search: a search that matches nothing
    // leaves just the line above.
    const WorkspaceData data = m_store.world().workspace();
    if (data.inbox.isEmpty())
        stack->addWidget(DashboardKit::empty(QStringLiteral("A tua caixa de entrada está pronta"),
                                             QStringLiteral("Regista um pedido manualmente. As ligações externas serão "
                                                            "acrescentadas numa próxima fase."),
                                             m_body));
    // On a short window the cards close up around their lines, so that the
    // section shows more than one request with any font.
    const bool tight = Kit::shortWindow(this);
    for (const WorkInbox &request : WorkArea::requests(data, m_frame ? m_frame->query() : QString())) {
        auto *row = tight ? new DashboardCard(m_body, 4, 10) : new DashboardCard(m_body, 10);
        row->setObjectName(QStringLiteral("request:") + uuidText(request.id));
        auto *head = new QHBoxLayout;
        // A mail subject may hold a link or a reference longer than the
        // row: the kit's lines break it there, and the row keeps its width.
        auto *title = new Kit::LinesLabel(request.title, Kit::font(Kit::TextStyle::headline), 0, row);
        title->setObjectName(QStringLiteral("requestTitle"));
        head->addWidget(title, 1);
        QLabel *state = Kit::plainLabel(WorkArea::stateLabel(request), Kit::TextStyle::caption, row);
        state->setObjectName(QStringLiteral("requestState"));
        Kit::setTextColor(state, request.processed ? Kit::Color::secondary : Kit::Color::accent);
        head->addWidget(state, 0, Qt::AlignTop);
        row->column()->addLayout(head);

        QLabel *detail = Kit::plainLabel(request.detail, Kit::TextStyle::body, row);
        detail->setObjectName(QStringLiteral("requestDetail"));
        detail->setWordWrap(true);
        detail->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // A request without details shows no empty line for them.
        detail->setVisible(!request.detail.isEmpty());
        row->column()->addWidget(detail);
        QLabel *caption = Kit::secondaryLabel(WorkArea::captionLine(request), Kit::TextStyle::caption, row);
        caption->setObjectName(QStringLiteral("requestCaption"));
        // On a short window the actions follow the caption on its line
        // where it has the room for them.
        Kit::FlowLayout *tail = nullptr;
        if (tight) {
            // Made without a parent, since addLayout() on the next line gives it one. The caption
            // goes in first, so the buttons come after it.
            tail = new Kit::FlowLayout(nullptr, 12, 4);
            row->column()->addLayout(tail);
            tail->addWidget(caption);
        } else {
            row->column()->addWidget(caption);
        }

        const QUuid id = request.id;
        auto *actions = new QHBoxLayout;
        QPushButton *edit = Kit::button(QStringLiteral("Editar"), QStringLiteral("requestEdit"), row);
        edit->setAccessibleDescription(request.title);
        // The editor gets the request as it was when this card was drawn; the two other buttons
        // keep just the id and act on the workspace as it is when pressed.
        connect(edit, &QPushButton::clicked, this, [this, request] {
            if (m_frame)
                m_frame->openRecord(WorkspaceRecord(request));
        });
        QPushButton *convert = Kit::button(QStringLiteral("Criar tarefa"), QStringLiteral("requestConvert"), row);
        convert->setAccessibleDescription(request.title);
        // A handled request can't be made into a task from here until it is reopened.
        convert->setEnabled(!request.processed);
        connect(convert, &QPushButton::clicked, this,
                [this, id] { m_store.updateWorkspace([id](WorkspaceData &d) { Inbox::convertInbox(d, id); }); });
        QPushButton *flip =
            Kit::button(request.processed ? QStringLiteral("Reabrir") : QStringLiteral("Marcar tratado"),
                        QStringLiteral("requestToggle"), row);
        flip->setAccessibleDescription(request.title);
        connect(flip, &QPushButton::clicked, this,
                [this, id] { m_store.updateWorkspace([id](WorkspaceData &d) { WorkArea::toggleProcessed(d, id); }); });
        actions->addWidget(edit);
        actions->addWidget(convert);
        actions->addWidget(flip);
        if (tail) {
            // A layout set on a widget takes the style's margins, which one nested in another
            // layout doesn't; without this the buttons would stand apart from the caption.
            actions->setContentsMargins(0, 0, 0, 0);
            // One widget holds the three buttons, so the flow layout moves them to the next line
            // together.
            auto *buttons = new QWidget(row);
            buttons->setLayout(actions);
            tail->addWidget(buttons);
        } else {
            actions->addStretch();
            row->column()->addLayout(actions);
        }
        stack->addWidget(row);
    }
    m_column->addWidget(m_body);
}
