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
    // No shortcut: Space and Return press the button while it has the
    // keyboard, as every button's do, and a screen reader would read them out
    // after its name as if they were one ("… radio button return").
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

protected:
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
};

} // namespace Kit
