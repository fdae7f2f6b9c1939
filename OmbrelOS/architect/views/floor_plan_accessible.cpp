// What assistive tools see of the top-down plan: one pressable child per
// cell, named "Planta célula <column>, <row>" (counted from 1) and placed
// over the cell and described by what stands on it; pressing it is a click
// on the cell. The cell the keyboard is on is the focused one.
#include "architect/views/floor_plan_view.h"
#include "ui/accessible_parent.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

namespace {

class CellAccessible final : public AccessibleCell {
public:
    CellAccessible(FloorPlanView *view, int index) : AccessibleCell(view), m_view(view), m_index(index) {}

private:
    std::optional<std::pair<qint64, qint64>> cell() const
    {
        if (m_view->plan().width <= 0)
            return std::nullopt;
        const Studio &p = m_view->plan();
        if (m_index < 0 || m_index >= p.width * p.depth)
            return std::nullopt;
        return std::pair(qint64(m_index) % p.width, qint64(m_index) / p.width);
    }

    bool exists() const override { return cell().has_value(); }
    QAccessible::State state() const override
    {
        QAccessible::State s = AccessibleCell::state();
        s.focusable = true;
        s.focused = isValid() && m_view->hasFocus() && m_view->current() == *cell();
        return s;
    }
    QString name() const override
    {
        const auto c = *cell();
        return FloorPlanView::accessibleLabel(c.first, c.second);
    }
    QString description() const override
    {
        const auto c = *cell();
        return m_view->cellWords(c.first, c.second);
    }
    QRectF frame() const override
    {
        const auto c = *cell();
        return m_view->cellRect(c.first, c.second);
    }
    void press() override
    {
        const auto c = *cell();
        m_view->activate(c.first, c.second);
    }

    FloorPlanView *m_view; // asked only while it lives
    int m_index;
};

// The plan takes Tab and arrows itself, so a reader announces it as a
// group of cells (a client area would be passed over as filler).
class PlanAccessible : public AccessibleParent {
public:
    explicit PlanAccessible(FloorPlanView *view) : AccessibleParent(view, QAccessible::Grouping) {}

    FloorPlanView *view() const { return static_cast<FloorPlanView *>(widget()); }

    int childCount() const override
    {
        const Studio &p = view()->plan();
        return p.width > 0 && p.depth > 0 ? int(std::min<qint64>(p.width * p.depth, 1 << 20)) : 0;
    }

    QAccessibleInterface *makeChild(int index) const override { return new CellAccessible(view(), index); }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        const auto c = view()->cellAt(view()->mapFromGlobal(QPoint(x, y)));
        return c ? child(int(c->second * view()->plan().width + c->first)) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        if (!view()->hasFocus() || childCount() == 0)
            return nullptr;
        const auto [x, y] = view()->current();
        return child(int(y * view()->plan().width + x));
    }

};

} // namespace

void FloorPlanView::installAccessibility()
{
    installAccessible<FloorPlanView, PlanAccessible>();
}
