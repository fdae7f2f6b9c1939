#include "dashboard/views/task_card.h"

#include "dashboard/views/task_board_accessible.h"
#include "dashboard/views/task_card_look.h"
#include "ui/saving.h"
#include "ui/focus.h"
#include "ui/kit.h"
#include "world/store.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QThreadPool>
#include <vector>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

using namespace TaskCardLook;

namespace {

int statusIndex(WorkStatus s) { return int(s); }

} // namespace

TaskCards::TaskCards(Store &store, const Clock &clock, Mode mode, QWidget *parent)
    : QWidget(parent), m_store(store), m_clock(clock), m_mode(mode)
{
    // Before anything asks for this widget's accessible interface (naming
    // it does), so that the board's own is the one made.
    TaskBoardAccessibility::install();
    setObjectName(mode == Mode::board ? QStringLiteral("taskBoard") : QStringLiteral("taskList"));
    setAccessibleName(mode == Mode::board ? QStringLiteral("Quadro") : QStringLiteral("Lista"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_layRest = new QTimer(this);
    m_layRest->setSingleShot(true);
    m_layRest->setInterval(layRestPause);
    connect(m_layRest, &QTimer::timeout, this, &TaskCards::layRest);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TaskCards::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    setObjectName(mode == Mode::board ? QStringLiteral("taskBoard") : QStringLiteral("taskList"));
    setAccessibleName(mode == Mode::board ? QStringLiteral("Quadro") : QStringLiteral("Lista"));
    setTasks([this] {
        QList<WorkTask> all;
        for (const Card &c : std::as_const(m_cards))
            all.append(*c.task);
        return all;
    }());
}

void TaskCards::setTasks(const QList<WorkTask> &tasks)
{
    setTasks(tasks, WorkArea::CardContext(m_store.world(), m_clock.now(), m_context ? &*m_context : nullptr));
}

void TaskCards::setTasks(const QList<WorkTask> &tasks, const WorkArea::CardContext &context)
{
    // What a card says is worked out when it is first laid out or read;
    // what the cards of unchanged tasks said is kept.
    const std::optional<QSet<QUuid>> stale = m_context ? context.changedSince(*m_context) : std::nullopt;
    m_context.reset();
    m_context.emplace(context);
    // The cards point into the list they were given, which is kept (shared
    // with the world it came from, not copied).
    m_tasks = tasks;
    QList<Card> cards;
    cards.reserve(m_tasks.size());
    std::fill(std::begin(m_counts), std::end(m_counts), 0);
    m_index.reset();
    // Each task's status is read once (a long board's tasks lie far apart
    // in memory): its column and the counts come from that.
    std::vector<quint8> columns(size_t(m_tasks.size()));
    for (qsizetype i = 0; i < m_tasks.size(); ++i) {
        const int col = statusIndex(m_tasks.at(i).status);
        columns[size_t(i)] = quint8(col);
        ++m_counts[col];
    }
    // On a board the cards go column by column, each in the given order.
    if (m_mode == Mode::board) {
        for (int col = 0; col < 4; ++col)
            for (qsizetype i = 0; i < m_tasks.size(); ++i)
                if (columns[size_t(i)] == col)
                    cards.append(Card{&m_tasks.at(i), col, QRect()});
    } else {
        for (const WorkTask &t : std::as_const(m_tasks))
            cards.append(Card{&t, 0, QRect()});
    }
    m_cards = std::move(cards);
    if (stale) {
        for (const QUuid &id : *stale)
            m_lines.erase(id);
    } else {
        // All the cards' old lines, one for every card laid out (thousands
        // on a long board), are let go of off the main thread, not in the
        // turn that shows the change: they are plain texts, which any
        // thread may free.
        if (m_lines.size() > firstLaid * 8)
            QThreadPool::globalInstance()->start(
                [old = std::make_shared<decltype(m_lines)>(std::exchange(m_lines, {}))]() mutable { old.reset(); });
        m_lines.clear();
    }
    // The cards down to the bottom of what is on screen are laid out again
    // at once (their texts' lines are known, so that costs little), so a
    // rebuild keeps what is on screen where it was; the others wait for
    // idle turns, as when the board opens, so that a commit or a restore
    // holds the window for what it shows, not for every card.
    const int width = m_laidWidth;
    m_laidWidth = -1;
    if (m_hovered && !cardIndex().contains(*m_hovered))
        m_hovered.reset();
    if (m_current && !cardIndex().contains(*m_current))
        m_current.reset();
    if (width > 0) {
        startLayout(width);
        for (int col = 0; col < (m_rowTop < 0 ? 2 : 4); ++col)
            layColumn(col, firstLaid);
        if (const QRect shown = visibleRegion().boundingRect(); !shown.isEmpty())
            for (int col = 0; col < 4; ++col)
                layColumnTo(col, shown.bottom());
        updateHeights();
    }
    updateGeometry();
    update();
    // The change is heard as it is seen: the card with its new status.
    if (m_sayAgain && std::exchange(m_sayAgain, std::nullopt) == m_current)
        tellFocus();
}

const QHash<QUuid, qsizetype> &TaskCards::cardIndex() const
{
    // Made when a card is first looked up by its task, not when the cards
    // are set: opening a board of thousands of tasks looks none up.
    if (!m_index) {
        QHash<QUuid, qsizetype> index;
        index.reserve(m_cards.size());
        for (qsizetype i = 0; i < m_cards.size(); ++i)
            index.insert(m_cards.at(i).task->id, i);
        m_index = std::move(index);
    }
    return *m_index;
}

const WorkArea::CardLines &TaskCards::linesOf(const Card &card) const
{
    auto at = m_lines.find(card.task->id);
    if (at == m_lines.end()) {
        WorkArea::CardLines lines = m_context->lines(*card.task);
        if (m_savingShown.contains(card.task->id))
            lines.status = Kit::savingText();
        at = m_lines.emplace(card.task->id, std::move(lines)).first;
    }
    return at->second;
}

void TaskCards::statusSaving(const QUuid &task, bool waiting)
{
    const auto redraw = [this, task] {
        m_lines.erase(task);
        if (const auto at = cardIndex().constFind(task); at != cardIndex().cend())
            update(m_cards.at(*at).rect);
    };
    if (waiting) {
        ++m_saving[task];
        QTimer::singleShot(Kit::savingGrace(), this, [this, task, redraw] {
            if (m_saving.contains(task) && !m_savingShown.contains(task)) {
                m_savingShown.insert(task);
                redraw();
            }
        });
    } else if (const auto at = m_saving.find(task); at != m_saving.end() && --*at == 0) {
        m_saving.erase(at);
        if (m_savingShown.remove(task))
            redraw();
    }
}

QList<QUuid> TaskCards::shown(std::optional<WorkStatus> column) const
{
    QList<QUuid> out;
    for (const Card &c : m_cards)
        if (!column || c.task->status == *column)
            out.append(c.task->id);
    return out;
}

int TaskCards::count(WorkStatus column) const { return m_counts[statusIndex(column)]; }

const WorkArea::CardLines *TaskCards::lines(const QUuid &taskID) const
{
    const auto at = cardIndex().constFind(taskID);
    return at == cardIndex().cend() ? nullptr : &linesOf(m_cards.at(*at));
}

std::optional<QUuid> TaskCards::statusMenuTask() const
{
    return m_menu && m_menu->isVisible() ? std::optional<QUuid>(m_menuTask) : std::nullopt;
}

const WorkTask *TaskCards::cardTask(int index) const
{
    return index >= 0 && index < m_cards.size() ? m_cards.at(index).task : nullptr;
}

const WorkArea::CardLines *TaskCards::cardLines(int index) const
{
    return index >= 0 && index < m_cards.size() ? &linesOf(m_cards.at(index)) : nullptr;
}

QRect TaskCards::cardPartRect(int index, Part part) const
{
    if (index < 0 || index >= m_cards.size())
        return {};
    layThrough(index);
    return partIn(m_cards.at(index), part);
}

void TaskCards::activate(int index, Part part)
{
    if (index >= 0 && index < m_cards.size())
        activate(m_cards.at(index), part);
}


// ---- Pointer ---------------------------------------------------------------

void TaskCards::mouseMoveEvent(QMouseEvent *event)
{
    Part part = Part::card;
    const Card *card = cardAt(event->position().toPoint(), &part);
    const std::optional<QUuid> hovered = card ? std::optional<QUuid>(card->task->id) : std::nullopt;
    setCursor(card && part != Part::card ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (hovered != m_hovered) {
        if (m_hovered)
            if (const QRect r = partRect(*m_hovered, Part::card); !r.isEmpty())
                update(r);
        m_hovered = hovered;
        if (card)
            update(card->rect);
    }
    QWidget::mouseMoveEvent(event);
}

void TaskCards::leaveEvent(QEvent *event)
{
    if (m_hovered)
        if (const QRect r = partRect(*m_hovered, Part::card); !r.isEmpty())
            update(r);
    m_hovered.reset();
    QWidget::leaveEvent(event);
}

void TaskCards::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    Part part = Part::card;
    if (const Card *card = cardAt(event->position().toPoint(), &part))
        activate(*card, part);
}

void TaskCards::activate(const Card &card, Part part)
{
    const WorkTask task = *card.task;
    // The ring moves to this card from the one that had it.
    updateCurrent();
    setCurrent(task.id);
    updateCurrent();
    switch (part) {
    case Part::title:
        if (onOpen)
            onOpen(task);
        break;
    case Part::status:
        openStatusMenu(card);
        break;
    case Part::archive: {
        const QUuid id = task.id;
        // The result shows through the published world; a refusal reaches
        // the store's error.
        m_store.updateWorkspace([id](WorkspaceData &d) { WorkArea::toggleArchived(d, id); });
        break;
    }
    case Part::card:
        break;
    }
}

void TaskCards::setCurrent(const QUuid &task)
{
    if (m_current == task)
        return;
    m_current = task;
    tellFocus();
}

// Assistive tools follow the keyboard from card to card.
void TaskCards::tellFocus()
{
    if (!hasFocus() || !m_current)
        return;
    const auto at = cardIndex().constFind(*m_current);
    if (at == cardIndex().cend())
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(int(*at));
    QAccessible::updateAccessibility(&event);
}

void TaskCards::openStatusMenu(const Card &card)
{
    if (m_menu)
        m_menu->close();
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("taskStatusMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setFont(Metrics::get().caption);
    const QUuid id = card.task->id;
    m_menuTask = id;
    for (WorkStatus s : WorkStatuses::all()) {
        QAction *action = menu->addAction(WorkStatuses::label(s));
        action->setObjectName(QStringLiteral("taskStatus:") + WorkStatuses::label(s));
        // Acts on the task by id, so the menu stays right when the board
        // is rebuilt while it is open.
        connect(action, &QAction::triggered, this, [this, id, s, menu = QPointer<QMenu>(menu)] {
            // The change is taken first: its write starts while the menu
            // closes. The card says it waits until it is written (or
            // dropped: the store then says why).
            if (m_store.commit([id, s](World &w) { WorkArea::setStatus(w, id, s); })) {
                statusSaving(id, true);
                m_store.whenWritten(this, [this, id](bool written) {
                    statusSaving(id, false);
                    if (written)
                        m_sayAgain = id;
                });
            }
            // A menu closes itself on a click or a key, not when assistive
            // technology presses an entry.
            if (menu && menu->isVisible())
                menu->close();
        });
    }
    m_menu = menu;
    // It opens on the status the task has, as a pull-down does: the keys go
    // on from there, and it is the first thing heard.
    QAction *current = menu->actions().value(qsizetype(WorkStatuses::all().indexOf(card.task->status)));
    menu->popup(mapToGlobal(partIn(card, Part::status).bottomLeft()));
    menu->setActiveAction(current);
}

// ---- Keyboard --------------------------------------------------------------

// The keyboard's place shows as the ring inside the current card alone: a
// status menu opened from a card takes the keyboard and gives it back, and
// the rest of the board is not drawn again for it (QWidget's own handlers
// would draw the whole of it).
void TaskCards::focusInEvent(QFocusEvent *)
{
    if (!m_current && !m_cards.isEmpty())
        m_current = m_cards.first().task->id;
    updateCurrent();
    tellFocus();
}

void TaskCards::focusOutEvent(QFocusEvent *) { updateCurrent(); }

void TaskCards::updateCurrent()
{
    if (!m_current)
        return;
    if (const auto at = cardIndex().constFind(*m_current); at != cardIndex().cend())
        update(m_cards.at(*at).rect);
}

void TaskCards::keyPressEvent(QKeyEvent *event)
{
    const auto at = m_current ? cardIndex().constFind(*m_current) : cardIndex().cend();
    if (at == cardIndex().cend()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const Card &card = m_cards.at(*at);
    qsizetype next = *at;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (onOpen)
            onOpen(*card.task);
        return;
    case Qt::Key_Space:
    case Qt::Key_Menu:
        openStatusMenu(card);
        return;
    case Qt::Key_Up:
        if (next > 0 && m_cards.at(next - 1).column == card.column)
            --next;
        break;
    case Qt::Key_Down:
        if (next + 1 < m_cards.size() && m_cards.at(next + 1).column == card.column)
            ++next;
        break;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
    case Qt::Key_Home:
    case Qt::Key_End: {
        // Shift is left to what is around; Ctrl+Home and Ctrl+End go to the
        // ends as Home and End do.
        const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
        if (modifiers != Qt::NoModifier && modifiers != Qt::ControlModifier) {
            QWidget::keyPressEvent(event);
            return;
        }
        next = pageFrom(next, event->key());
        break;
    }
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // The first card of the nearest column that has any.
        const int step = event->key() == Qt::Key_Left ? -1 : 1;
        for (int col = card.column + step; col >= 0 && col < 4; col += step) {
            const auto first = std::find_if(m_cards.cbegin(), m_cards.cend(), [col](const Card &c) { return c.column == col; });
            if (first != m_cards.cend()) {
                next = first - m_cards.cbegin();
                break;
            }
        }
        break;
    }
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (next != *at) {
        update(card.rect);
        layThrough(next);
        setCurrent(m_cards.at(next).task->id);
        update(m_cards.at(next).rect);
        // Bring the card into the section's view when the cards scroll.
        Kit::revealInScrollAreas(this, 12);
    }
}

int TaskCards::pageHeight() const
{
    // What the scrolling area around shows of the cards, else what shows of them.
    for (QWidget *w = parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w); area && area->viewport()->isAncestorOf(this))
            return std::max(area->viewport()->height(), 1);
    return std::max(visibleRegion().boundingRect().height(), 1);
}

qsizetype TaskCards::pageFrom(qsizetype index, int key) const
{
    const int col = m_cards.at(index).column;
    const qsizetype start = columnStart(col), end = start + columnSize(col) - 1;
    switch (key) {
    case Qt::Key_Home:
        return start;
    case Qt::Key_End:
        layThrough(end);
        return end;
    case Qt::Key_PageDown: {
        // The last card that starts within a page below this one's top.
        if (index == end)
            return end;
        const int y = m_cards.at(index).rect.top() + pageHeight();
        layThrough(index + 1);
        layColumnTo(col, y);
        updateHeights();
        qsizetype next = index + 1;
        while (next < start + m_laid[col] - 1 && m_cards.at(next + 1).rect.top() <= y)
            ++next;
        return std::min(next, end);
    }
    default: {
        // The first card that starts within a page above this one's top.
        const int y = m_cards.at(index).rect.top() - pageHeight();
        qsizetype next = std::max(index - 1, start);
        while (next > start && m_cards.at(next - 1).rect.top() >= y)
            --next;
        return next;
    }
    }
}

std::pair<qsizetype, qsizetype> TaskCards::cardPlace(int index) const
{
    if (index < 0 || index >= m_cards.size())
        return {-1, 0};
    const int col = m_cards.at(index).column;
    return {index - columnStart(col), columnSize(col)};
}

QVariant TaskCards::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImCursorRectangle && m_current) {
        const QRect card = partRect(*m_current, Part::card);
        if (!card.isEmpty())
            return card;
    }
    return QWidget::inputMethodQuery(query);
}

bool TaskCards::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        Part part = Part::card;
        const Card *card = cardAt(help->pos(), &part);
        if (card && part == Part::archive) {
            QToolTip::showText(help->globalPos(),
                               card->task->archived ? QStringLiteral("Repor tarefa") : QStringLiteral("Arquivar tarefa"),
                               this, partIn(*card, Part::archive));
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}
