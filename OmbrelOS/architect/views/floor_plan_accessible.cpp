// What assistive tools see of the top-down plan: one pressable child per
// cell, named "Planta célula <column>, <row>" (counted from 1) and placed
// over the cell; pressing it is a click on the cell.
#include "architect/views/floor_plan_view.h"
#include "ui/accessible_parent.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

namespace {

class CellAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CellAccessible(FloorPlanView *view, int index) : m_view(view), m_index(index) {}

    std::optional<std::pair<qint64, qint64>> cell() const
    {
        if (!m_view || m_view->plan().width <= 0)
            return std::nullopt;
        const Studio &p = m_view->plan();
        if (m_index < 0 || m_index >= p.width * p.depth)
            return std::nullopt;
        return std::pair(qint64(m_index) % p.width, qint64(m_index) / p.width);
    }

    bool isValid() const override { return cell().has_value(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        const auto c = cell();
        if (!c)
            return {};
        if (t == QAccessible::Name)
            return FloorPlanView::accessibleLabel(c->first, c->second);
        if (t == QAccessible::Description)
            return m_view->toolTip(c->first, c->second);
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        const auto c = cell();
        if (!c)
            return {};
        const QRectF r = m_view->cellRect(c->first, c->second);
        return QRect(m_view->mapToGlobal(r.topLeft().toPoint()), r.size().toSize());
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
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction())
            if (const auto c = cell())
                m_view->activate(c->first, c->second);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<FloorPlanView> m_view;
    int m_index;
};

class PlanAccessible : public AccessibleParent {
public:
    explicit PlanAccessible(FloorPlanView *view) : AccessibleParent(view, QAccessible::Client) {}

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

};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (className == QLatin1String("FloorPlanView") && object && object->isWidgetType())
        return new PlanAccessible(static_cast<FloorPlanView *>(object));
    return nullptr;
}

} // namespace

void FloorPlanView::installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}
