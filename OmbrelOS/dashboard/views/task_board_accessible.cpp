/*
 * Puts a tree of accessible interfaces over the one widget that draws the cards: the board, a card
 * for each index, and three parts under each card. Cards and parts keep an index, not a task, and
 * ask TaskCards at every call, so after setTasks the same object speaks for whichever card then
 * stands at that index. Texts come from cardLines, places from cardPartRect, and actions go to
 * activate, the path a mouse press also takes. A card makes its parts on demand and owns them
 * through their registered ids.
 */
#include "dashboard/views/task_board_accessible.h"

#include "dashboard/views/task_card.h"
#include "ui/accessible_parent.h"
#include "ui/lazy_rows.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMenu>
#include <QPointer>
#include <array>

namespace {

using Part = TaskCards::Part;

// Where a card's part is on the screen.
QRect onScreen(const TaskCards *cards, const QRect &local)
{
    // An index past the last card gives an empty rectangle. Mapping its corner would turn it into
    // a real screen position, so it stays empty and contains no point.
    return local.isEmpty() ? QRect() : QRect(cards->mapToGlobal(local.topLeft()), local.size());
}

// A pressable part of one card: its title, its status pull-down, its
// archive button. Asked afresh each time, so it follows the board.
class PartAccessible final : public AccessibleCell {
public:
    // The raw pointer to the card stays good because the card deletes its parts in its own
    // destructor.
    PartAccessible(TaskCards *cards, QAccessibleInterface *card, int index, Part part)
        : AccessibleCell(cards), m_cards(cards), m_card(card), m_index(index), m_part(part)
    {
    }

    QAccessibleInterface *parent() const override { return m_card; }
    QAccessible::Role role() const override
    {
        return m_part == Part::status ? QAccessible::ButtonMenu : QAccessible::Button;
    }

    // The status pull-down holds the status menu while it is open.
    int childCount() const override { return menu() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        QMenu *open = menu();
        return index == 0 && open ? QAccessible::queryAccessibleInterface(open) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child == this->child(0) ? 0 : -1;
    }

    QStringList actionNames() const override
    {
        // Both names end in press(), since pressing the status opens its menu.
        if (m_part == Part::status)
            return {showMenuAction(), pressAction()};
        return {pressAction()};
    }
    void doAction(const QString &name) override
    {
        if (isValid() && (name == pressAction() || (m_part == Part::status && name == showMenuAction())))
            press();
    }

private:
    // The index must be in range: cardLines returns null past the last card.
    const WorkArea::CardLines &lines() const { return *m_cards->cardLines(m_index); }
    QMenu *menu() const
    {
        if (m_part != Part::status || !isValid())
            return nullptr;
        // The board has one status menu at a time, matched here by task id. If the menu was opened
        // at index 4 and a rebuild moves that task to 7, the menu becomes the child of card 7's
        // status.
        const std::optional<QUuid> owner = m_cards->statusMenuTask();
        return owner && *owner == m_cards->cardTask(m_index)->id ? m_cards->statusMenu() : nullptr;
    }

    bool exists() const override { return m_index < m_cards->cardCount(); }
    QString name() const override
    {
        switch (m_part) {
        case Part::status:
            // While a status change has waited longer than the grace time to be written, this text
            // is the saving notice instead of the status.
            return lines().status;
        case Part::archive:
            return lines().archived ? QStringLiteral("Repor tarefa") : QStringLiteral("Arquivar tarefa");
        default:
            return lines().title;
        }
    }
    // In the widget's own coordinates. Asking lays out the cards through this index first, so a
    // card not yet drawn has a place too.
    QRectF frame() const override { return m_cards->cardPartRect(m_index, m_part); }
    void press() override { m_cards->activate(m_index, m_part); }

    TaskCards *m_cards; // asked only while it lives
    QAccessibleInterface *m_card;
    int m_index;
    Part m_part;
};

// One card: a list item named by its title and described by what it shows.
// Its own actions are those of its title (open the task) and its status
// (open the menu); its children are its three parts.
class CardAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CardAccessible(TaskCards *cards, int index) : m_cards(cards), m_index(index) {}
    ~CardAccessible() override
    {
        // Id 0 marks a part that was never asked for. The others are registered with Qt, which
        // keeps them until they are deleted by id.
        for (const QAccessible::Id id : m_parts)
            if (id)
                QAccessible::deleteAccessibleInterface(id);
    }

    // The pointer is tested first, as it turns null when the widget is destroyed while this
    // interface may still be held.
    bool isValid() const override { return m_cards && m_index < m_cards->cardCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_cards ? m_cards->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_cards.data()); }

    int childCount() const override { return isValid() ? int(m_parts.size()) : 0; }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        if (!m_parts[index]) {
            auto *self = const_cast<CardAccessible *>(this);
            // Index 0 gives Part value 1 and index 2 gives value 3, so the order of the children
            // follows the enumerators of Part; reordering those changes which child is which.
            m_parts[index] = QAccessible::registerAccessibleInterface(
                new PartAccessible(m_cards.data(), self, m_index, Part(index + 1)));
        }
        return QAccessible::accessibleInterface(m_parts[index]);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Looks only at parts already made, because one that does not exist yet cannot be the
        // child asked about.
        for (int i = 0; i < int(m_parts.size()); ++i)
            if (m_parts[i] && QAccessible::accessibleInterface(m_parts[i]) == child)
                return i;
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface *part = child(i); part->rect().contains(x, y))
                return part;
        // A point on the card but outside its three parts belongs to the card itself.
        return nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return lines().title;
        if (t == QAccessible::Description)
            return description();
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        return isValid() ? onScreen(m_cards, m_cards->cardPartRect(m_index, Part::card)) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invalid = !isValid();
        s.focusable = true;
        // The current task outlasts the loss of focus, so both are needed. With no current task
        // the comparison is false.
        s.focused = isValid() && m_cards->hasFocus() && m_cards->currentTask() == m_cards->cardTask(m_index)->id;
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: with two base classes the action interface lies at another address
        // than this object, and the caller gets only a void pointer.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction(), showMenuAction()}; }
    void doAction(const QString &name) override
    {
        if (!isValid())
            return;
        // Going through activate also makes this the current card, so the keyboard goes on from
        // here.
        if (name == pressAction())
            m_cards->activate(m_index, Part::title);
        else if (name == showMenuAction())
            m_cards->activate(m_index, Part::status);
    }
    // The keys that do the same on the focused card.
    QStringList keyBindingsForAction(const QString &name) const override
    {
        // These names must agree with TaskCards::keyPressEvent, which also takes Enter for opening
        // and Menu for the status menu.
        if (name == pressAction())
            return {QStringLiteral("Return")};
        if (name == showMenuAction())
            return {QStringLiteral("Space")};
        return {};
    }

private:
    const WorkArea::CardLines &lines() const { return *m_cards->cardLines(m_index); }
    // The status and the deadline first, then the other lines of the card.
    QString description() const
    {
        const WorkArea::CardLines &l = lines();
        QStringList parts{l.status};
        // Plain texts are wrapped as optionals so that one loop can skip both missing and empty
        // lines, leaving no doubled separators.
        for (const std::optional<QString> &line : {l.due, std::optional<QString>(l.owner),
                                                   std::optional<QString>(WorkPriorities::label(l.priority)),
                                                   l.parent, l.project, l.blockReason, l.dependencies, l.checklist,
                                                   l.assignment})
            if (line && !line->isEmpty())
                parts << *line;
        // Its place among the cards of its column (of the list), where the
        // keyboard's card is heard.
        const auto [place, count] = m_cards->cardPlace(m_index);
        // The place counts from zero: in a column of 5 whose first card has index 4, the card at
        // index 6 gives place 2 and count 5.
        parts << Kit::LazyRows::placeText(place, count);
        return parts.join(QStringLiteral(" · "));
    }

    QPointer<TaskCards> m_cards;
    int m_index;
    mutable std::array<QAccessible::Id, 3> m_parts{}; // title, status, archive
};

// The board (or list): one child per card, in the board's order.
class BoardAccessible final : public AccessibleParent {
public:
    explicit BoardAccessible(TaskCards *cards) : AccessibleParent(cards, QAccessible::List) {}

    TaskCards *cards() const { return static_cast<TaskCards *>(widget()); }
    int childCount() const override { return cards()->cardCount(); }
    QAccessibleInterface *makeChild(int index) const override { return new CardAccessible(cards(), index); }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (onScreen(cards(), cards()->cardPartRect(i, Part::card)).contains(x, y))
                return child(i);
        return nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        if (!cards()->hasFocus() || !cards()->currentTask())
            return nullptr;
        // The children must keep the order of TaskCards' cards, because its focus event names the
        // card by that same index: an event for child 7 has to mean the card found here at 7.
        for (int i = 0; i < childCount(); ++i)
            if (cards()->cardTask(i)->id == *cards()->currentTask())
                return child(i);
        return nullptr;
    }
};

} // namespace

// Has to run before the first request for a TaskCards interface, since Qt keeps the one it made
// first for a widget.
void TaskBoardAccessibility::install()
{
    installAccessible<TaskCards, BoardAccessible>();
}
