/*
 * Exposes the room view's click targets to assistive tools as child elements. The view's targets()
 * list is the single source: a child holds just its position there and reads the list afresh for
 * each question, and a press ends in activate(), as a mouse click does.
 */
#include "shared/views/room_accessible.h"
#include "ui/accessible_parent.h"
#include "shared/views/room_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

namespace {

class TargetAccessible final : public AccessibleCell {
public:
    TargetAccessible(RoomView *view, int index) : AccessibleCell(view), m_view(view), m_index(index) {}

private:
    std::optional<RoomTarget> target() const
    {
        const QList<RoomTarget> all = m_view->targets();
        // The list shrinks when editing ends and the cells go, so a child made earlier can point
        // past its end.
        if (m_index < 0 || m_index >= all.size())
            return std::nullopt;
        return all[m_index];
    }

    bool exists() const override { return target().has_value(); }
    QString name() const override { return target()->label; }
    QRectF frame() const override { return target()->frame; }
    void press() override { m_view->activate(*target()); }

    RoomView *m_view; // asked only while it lives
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
        const auto front = frontTarget(all, local);
        if (!front)
            return nullptr;
        // A target's index restarts for each kind, so it isn't the child number: in a 4 by 3 room
        // being edited, cells are children 0 to 11 and piece 0 is child 12.
        for (int i = 0; i < all.size(); ++i)
            if (all[i].kind == front->kind && all[i].index == front->index)
                return child(i);
        return nullptr;
    }

};

} // namespace

void RoomAccessibility::install()
{
    installAccessible<RoomView, RoomAccessible>();
}
