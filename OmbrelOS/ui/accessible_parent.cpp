/*
 * Makes child interfaces on demand, keeps their registered ids by index and deletes them with the
 * parent. The cell half answers Qt's questions from what its subclass reports, after checking that
 * the widget and the cell still exist.
 */
#include "ui/accessible_parent.h"

AccessibleParent::~AccessibleParent()
{
    for (const QAccessible::Id id : std::as_const(m_children))
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface *AccessibleParent::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    if (const auto found = m_children.constFind(index); found != m_children.cend())
        return QAccessible::accessibleInterface(*found);
    QAccessibleInterface *made = makeChild(index);
    // Registering hands the interface to Qt's cache, so the id is kept here and the destructor
    // deletes through it.
    m_children.insert(index, QAccessible::registerAccessibleInterface(made));
    return made;
}

int AccessibleParent::indexOfChild(const QAccessibleInterface *child) const
{
    // Searches the children made so far; one that `child` has not made yields -1.
    for (auto it = m_children.cbegin(); it != m_children.cend(); ++it)
        if (QAccessible::accessibleInterface(it.value()) == child)
            return it.key();
    return -1;
}

QWindow *AccessibleCell::window() const
{
    return m_view ? m_view->window()->windowHandle() : nullptr;
}

QAccessibleInterface *AccessibleCell::parent() const
{
    return QAccessible::queryAccessibleInterface(m_view.data());
}

QString AccessibleCell::text(QAccessible::Text t) const
{
    // Checked first because `name` and `description` may be asked only while the widget lives.
    if (!isValid())
        return {};
    if (t == QAccessible::Name)
        return name();
    if (t == QAccessible::Description)
        return description();
    return {};
}

QRect AccessibleCell::rect() const
{
    if (!isValid())
        return {};
    const QRectF r = frame();
    return QRect(m_view->mapToGlobal(r.topLeft().toPoint()), r.size().toSize());
}

QAccessible::State AccessibleCell::state() const
{
    QAccessible::State s;
    s.invalid = !isValid();
    return s;
}

void *AccessibleCell::interface_cast(QAccessible::InterfaceType type)
{
    // Without this answer assistive tools could not reach `doAction`.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
}

void AccessibleCell::doAction(const QString &name)
{
    // Other action names, and a press on a cell that no longer exists, are ignored.
    if (name == pressAction() && isValid())
        press();
}
