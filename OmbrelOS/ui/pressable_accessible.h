#pragma once
// What assistive tools press on a button the program draws itself (a
// choice of a row, a day of the grid, a disclosure): Press clicks it, as
// Space and Return do, and does nothing while it is disabled.
#include <QAbstractButton>
#include <QAccessibleWidget>

namespace Kit {

class PressableAccessible : public QAccessibleWidget {
public:
    PressableAccessible(QAbstractButton *button, QAccessible::Role role) : QAccessibleWidget(button, role) {}

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString &name) override
    {
        if (name != pressAction())
            QAccessibleWidget::doAction(name);
        else if (button()->isEnabled())
            button()->click();
    }
    QStringList keyBindingsForAction(const QString &name) const override
    {
        if (name == pressAction())
            return {QStringLiteral("Space"), QStringLiteral("Return")};
        return QAccessibleWidget::keyBindingsForAction(name);
    }

protected:
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
};

} // namespace Kit
