/*
 * Presents what a RoomView shows to assistive technology: the view becomes an accessible parent
 * whose children are its current targets, each offered as a button. A child keeps just the view
 * and a position in the target list, and looks the target up again at each query, so it follows
 * changes of the plan. Pressing a child goes through RoomView::activate, where mouse clicks end up
 * too.
 */
#include "office/views/room_accessible.h"
#include "ui/accessible_parent.h"
#include "office/views/room_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

namespace {

class TargetAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TargetAccessible(RoomView *view, int index) : m_view(view), m_index(index) {}

    // Empty once the view is gone or the list has shrunk below the index. The index is a position
    // and not an identity: when an earlier target disappears, this interface describes the one
    // that moved into its place.
    std::optional<RoomTarget> target() const
    {
        if (!m_view)
            return std::nullopt;
        const QList<RoomTarget> all = m_view->targets();
        if (m_index < 0 || m_index >= all.size())
            return std::nullopt;
        return all[m_index];
    }

    bool isValid() const override { return target().has_value(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        const auto here = target();
        return here && t == QAccessible::Name ? here->label : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        const auto here = target();
        if (!here)
            return {};
        // The frame is in the view's own coordinates, while accessibility expects screen
        // coordinates.
        return QRect(m_view->mapToGlobal(here->frame.topLeft().toPoint()), here->frame.size().toSize());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invalid = !isValid();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the action base lies at another address than the object itself, and a
        // void pointer cannot be adjusted by the receiver.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction())
            if (const auto here = target())
                m_view->activate(*here);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<RoomView> m_view;
    int m_index;
};

class RoomAccessible : public AccessibleParent {
public:
    explicit RoomAccessible(RoomView *view) : AccessibleParent(view, QAccessible::Client) {}

    RoomView *view() const { return static_cast<RoomView *>(widget()); }

    int childCount() const override { return int(view()->targets().size()); }

    QAccessibleInterface *makeChild(int index) const override { return new TargetAccessible(view(), index); }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPointF local = view()->mapFromGlobal(QPoint(x, y));
        const QList<RoomTarget> all = view()->targets();
        // Overlapping targets are settled by frontTarget, as for the mouse. Children go by list
        // position, so the loop finds the winner's place again; kind and index are compared
        // together because indexes restart at 0 for each kind. With three pieces and no cells,
        // figure 0 is child 3.
        const auto front = frontTarget(all, local);
        if (!front)
            return nullptr;
        for (int i = 0; i < all.size(); ++i)
            if (all[i].kind == front->kind && all[i].index == front->index)
                return child(i);
        return nullptr;
    }

};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Qt asks with the class names up the inheritance chain; null lets it go on to other
    // factories.
    if (className == QLatin1String("RoomView") && object && object->isWidgetType())
        return new RoomAccessible(static_cast<RoomView *>(object));
    return nullptr;
}

} // namespace

void RoomAccessibility::install()
{
    // A function-local static runs its initialiser once, so each further view leaves the factory
    // registered a single time.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}
