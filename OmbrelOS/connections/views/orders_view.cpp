/*
 * Draws the orders of the active space as a column of cards under an entry row, and turns clicks
 * into store updates. No handler edits a card: a change goes into the workspace, and rebuild draws
 * all cards again from the store, on request of worldChanged through m_soon. whenWritten later
 * tells whether the change was written, and the screen then gives typed words back, redraws or
 * opens the task editor. Handlers carry order ids, not pointers, because the list may have changed
 * by the time they run.
 */
#include "connections/views/orders_view.h"
#include "connections/order_register.h"
#include "shared/views/workspace_editor.h"
#include "records/reference.h"
#include "ui/controls.h"
#include "ui/kit.h"
#include "ui/text_size.h"
#include "ui/panel.h"
#include "world/store.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>

namespace {

// Each text is both what the picker shows and what setStatus stores in the order. Rewording one
// would leave orders already stored with a status that is no longer in this list.
const QStringList manualStatuses{QStringLiteral("Por tratar"), QStringLiteral("Em preparação"),
                                 QStringLiteral("Enviada"), QStringLiteral("Entregue"), QStringLiteral("Cancelada")};


} // namespace

OrdersView::OrdersView(const Services &services, QWidget *parent) : QWidget(parent), m_services(services)
{
    setObjectName(QStringLiteral("ordersView"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);

    stack->addWidget(Kit::plainLabel(QStringLiteral("Encomendas deste espaço"), Kit::TextStyle::boldTitle2, this));
    QLabel *lead = Kit::secondaryLabel(
        QStringLiteral("Registos manuais e encomendas importadas do Shopify. Os estados de origem são atualizados "
                       "através da ligação; os registos permanecem disponíveis offline."),
        Kit::TextStyle::body, this);
    lead->setWordWrap(true);
    stack->addWidget(lead);

    auto *entry = new QHBoxLayout;
    m_title = Kit::name(new QLineEdit(this), QStringLiteral("ordersTitle"), QStringLiteral("Encomenda / cliente"));
    m_title->setPlaceholderText(QStringLiteral("Encomenda / cliente"));
    m_reference = Kit::name(new QLineEdit(this), QStringLiteral("ordersReference"), QStringLiteral("Referência"));
    m_reference->setPlaceholderText(QStringLiteral("Referência"));
    m_add = Kit::button(QStringLiteral("Adicionar"), QStringLiteral("ordersAdd"), this);
    entry->addWidget(m_title, 1);
    entry->addWidget(m_reference, 1);
    entry->addWidget(m_add);
    stack->addLayout(entry);
    connect(m_title, &QLineEdit::textChanged, this, &OrdersView::refreshAdd);
    connect(m_add, &QPushButton::clicked, this, &OrdersView::add);

    m_cards = new QVBoxLayout;
    m_cards->setSpacing(14);
    stack->addLayout(m_cards);
    stack->addStretch(1);

    connect(&m_services.store, &Store::worldChanged, this, [this] { m_soon.request(); });
    // No signal has come yet: the empty title field has emitted no textChanged, and the store may
    // already hold orders. So the first state is set by hand.
    refreshAdd();
    rebuild();
}

// Uses the same test as add, so the button is off whenever add would return at once: three spaces
// trim to an empty title.
void OrdersView::refreshAdd() { m_add->setEnabled(!m_title->text().trimmed().isEmpty()); }

void OrdersView::add()
{
    const QString title = m_title->text().trimmed();
    if (title.isEmpty())
        return;
    const LocalOrder order(title, m_reference->text(), m_services.store.now());
    const bool saved = m_services.store.updateWorkspace([&](WorkspaceData &w) {
        // A workspace without a list gets one with its first order. Adding A and then B gives [A],
        // then [B, A].
        QList<LocalOrder> list = w.orders.value_or(QList<LocalOrder>());
        list.prepend(order);
        w.orders = std::move(list);
    });
    // A refused update leaves the fields as typed, so the user can try again.
    if (!saved)
        return;
    // Copied before the fields are cleared, because the callback below may need the words later.
    const QString reference = m_reference->text();
    m_title->clear();
    m_reference->clear();
    // An order not written gives its words back, unless others were typed
    // meanwhile.
    m_services.store.whenWritten(this, [this, title, reference](bool written) {
        if (written || !m_title->text().isEmpty() || !m_reference->text().isEmpty())
            return;
        // Setting the title emits textChanged, so refreshAdd switches the button on again without
        // a call here.
        m_title->setText(title);
        m_reference->setText(reference);
    });
}

void OrdersView::setStatus(const QUuid &orderID, const QString &status)
{
    // An id no longer in the list changes nothing, as when the order went away between the choice
    // and this call.
    const bool taken = m_services.store.updateWorkspace([&](WorkspaceData &w) {
        if (!w.orders)
            return;
        for (LocalOrder &o : *w.orders)
            if (o.id == orderID) {
                o.status = status;
                return;
            }
    });
    // A change refused or not written leaves the stored status, which the
    // rebuild shows again.
    if (!taken)
        rebuild();
    else
        m_services.store.whenWritten(this, [this](bool written) {
            if (!written)
                rebuild();
        });
}

void OrdersView::openTask(const QUuid &orderID)
{
    // One editor at a time. m_editor becomes null by itself when the dialog is destroyed;
    // m_openingTask covers the wait for the write, when there is no dialog yet and a second click
    // would start the same work again.
    if (m_editor || m_openingTask)
        return;
    // Both button labels lead here, so taskForOrder also runs for an order that already has a
    // task.
    if (!m_services.store.updateWorkspace([&](WorkspaceData &w) { OrderRegister::taskForOrder(w, orderID); }))
        return;
    // The task opens once it is written.
    m_openingTask = true;
    // The flag is set before this call, so a callback that ran at once would still clear it last.
    m_services.store.whenWritten(this, [this, orderID](bool written) {
        // Cleared on failure too, or one failed write would block the task buttons of all cards.
        m_openingTask = false;
        if (written)
            editTask(orderID);
    });
}

void OrdersView::editTask(const QUuid &orderID)
{
    const World &world = m_services.store.world();
    // A local copy, which order and task below point into, so neither pointer may be kept after
    // the function returns. Both are looked up anew, as they may have gone while the write was
    // pending; then no editor opens.
    const WorkspaceData space = world.workspace();
    if (!space.orders)
        return;
    const LocalOrder *order = firstWithId(*space.orders, std::optional<QUuid>(orderID));
    if (!order)
        return;
    const WorkTask *task = firstWithId(space.tasks, order->taskID);
    if (!task)
        return;
    m_editor = WorkspaceEditor::present(m_services.store, WorkspaceRecord(*task), world.activeSpaceID, this);
}

void OrdersView::rebuild()
{
    // takeAt gives up the layout item but does not delete its widget. Without the first delete the
    // old cards would stay on the view as its children. They go at once, so a card's own signal
    // handler must not call rebuild directly.
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const WorkspaceData space = m_services.store.world().workspace();
    const QList<LocalOrder> orders = space.orders.value_or(QList<LocalOrder>());
    for (qsizetype i = 0; i < orders.size(); ++i)
        m_cards->addWidget(orderCard(orders[i], i));
}

// One order: its names and state, its total and payment, its items, and
// the task that follows it up.
QWidget *OrdersView::orderCard(const LocalOrder &o, qsizetype index)
{
    auto *card = new Kit::Panel(this, 10);
    card->setObjectName(QStringLiteral("orderCard") + QString::number(index));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(14, 14, 14, 14);
    col->setSpacing(10);
    orderHeader(col, card, o);
    orderFigures(col, card, o);
    if (o.items)
        orderItems(col, card, o);
    QPushButton *task = Kit::button(o.taskID ? QStringLiteral("Abrir tarefa") : QStringLiteral("Criar tarefa de acompanhamento"),
                                    QStringLiteral("orderTask"), card);
    task->setAccessibleDescription(o.title);
    const QUuid id = o.id;
    // Waits for the next turn of the event loop, so that the button is not deleted by a rebuild
    // while it still handles its click. The id is copied because o belongs to a list local to
    // rebuild.
    connect(task, &QPushButton::clicked, this, [this, id] { QTimer::singleShot(0, this, [this, id] { openTask(id); }); });
    col->addWidget(task, 0, Qt::AlignLeft);
    return card;
}

// The title over where it came from; its state, which only a manual order
// lets the user change.
void OrdersView::orderHeader(QVBoxLayout *col, QWidget *card, const LocalOrder &o)
{
    auto *header = new QHBoxLayout;
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    // Titles and shops come from the user or the shop, as long as they are:
    // they wrap, so the state picker stays beside them.
    QLabel *title = Kit::plainLabel(o.title, Kit::TextStyle::boldBody, card);
    title->setObjectName(QStringLiteral("orderTitle"));
    title->setWordWrap(true);
    names->addWidget(title);
    // Reference "A1" without a shop reads "A1 · Manual".
    QLabel *origin = Kit::secondaryLabel(o.reference + QStringLiteral(" · ") + o.shop.value_or(QStringLiteral("Manual")),
                                         Kit::TextStyle::caption, card);
    origin->setObjectName(QStringLiteral("orderOrigin"));
    origin->setWordWrap(true);
    names->addWidget(origin);
    header->addLayout(names, 1);
    // The external id decides whether the status can be edited, not the shop name.
    if (o.externalID) {
        QLabel *status = Kit::plainLabel(o.status, Kit::TextStyle::caption, card);
        status->setObjectName(QStringLiteral("orderStatusText"));
        header->addWidget(status, 0, Qt::AlignTop);
    } else {
        auto *picker = Kit::name(new QComboBox(card), QStringLiteral("orderStatus"), QStringLiteral("Estado"));
        picker->setFixedWidth(Kit::textScaled(210));
        Kit::hiddenLabel(picker, QStringLiteral("Estado"));
        picker->setAccessibleDescription(o.title);
        QList<std::pair<QString, QString>> entries;
        for (const QString &s : manualStatuses)
            entries.append({s, s});
        Kit::fillPicker(picker, entries, o.status);
        const QUuid id = o.id;
        // activated comes from the user's choice, not from code that sets the current entry, so
        // filling the picker stores nothing.
        connect(picker, &QComboBox::activated, this, [this, id, picker](int index) {
            // Read now, since the picker may be deleted before the timer runs.
            const QString chosen = picker->itemData(index).toString();
            QTimer::singleShot(0, this, [this, id, chosen] { setStatus(id, chosen); });
        });
        header->addWidget(picker, 0, Qt::AlignTop);
    }
    col->addLayout(header);
}

// The total and the shop's payment state, when known.
void OrdersView::orderFigures(QVBoxLayout *col, QWidget *card, const LocalOrder &o)
{
    if (o.total) {
        // The total is text and is shown as stored: "12.50" and "EUR" give "12.50 EUR".
        QLabel *total =
            Kit::plainLabel(*o.total + u' ' + o.currency.value_or(QString()), Kit::TextStyle::boldBody, card);
        total->setObjectName(QStringLiteral("orderTotal"));
        col->addWidget(total);
    }
    if (o.financialStatus) {
        QLabel *paid = Kit::secondaryLabel(QStringLiteral("Pagamento Shopify: ") + *o.financialStatus,
                                           Kit::TextStyle::caption, card);
        paid->setObjectName(QStringLiteral("orderPayment"));
        col->addWidget(paid);
    }
}

// The items, folded away unless asked for.
void OrdersView::orderItems(QVBoxLayout *col, QWidget *card, const LocalOrder &o)
{
    // Needs o.items to be set, which orderCard checks. The number counts lines, not pieces: 3 × A
    // and 1 × B show 2.
    const QString label = QStringLiteral("Artigos · ") + QString::number(o.items->size());
    auto *toggle = new Kit::Disclosure(label, QStringLiteral("orderItems"), card);
    auto *lines = new QWidget(card);
    lines->setObjectName(QStringLiteral("orderLines"));
    auto *linesCol = new QVBoxLayout(lines);
    linesCol->setContentsMargins(18, 0, 0, 0);
    linesCol->setSpacing(4);
    for (const OrderLine &line : *o.items) {
        QLabel *item = Kit::plainLabel(QString::number(line.quantity) + QStringLiteral(" × ") + line.name,
                                       Kit::TextStyle::body, lines);
        item->setWordWrap(true);
        linesCol->addWidget(item);
    }
    // Kept by order id, not by card position, because a new order at the front moves the others
    // down by one.
    toggle->keepIn(m_openItems, o.id);
    toggle->fold(lines);
    col->addWidget(toggle, 0, Qt::AlignLeft);
    col->addWidget(lines);

}
