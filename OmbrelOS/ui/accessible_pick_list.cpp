#include "ui/accessible_pick_list.h"
#include "ui/accessible_parent.h"
#include "ui/accessible_text.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace Kit {

namespace {

// A pick list with the children, states and actions Qt's own interface
// gives it (the list it opens, the field of an editable one; open or
// close its list), named by what it asks rather than by what it answers.
// Its choice is also its text, read-only: over AT-SPI that is where a
// screen reader reads a pick list's value (Qt's bridge carries no value
// text, and the list it opens shows no selection until it is open).
class PickListAccessible final : public QAccessibleWidget, public ReadOnlyText {
public:
    explicit PickListAccessible(QComboBox *list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            // The accessible name, else the labels' text (a buddy label).
            return QAccessibleWidget::text(t);
        case QAccessible::Value:
            return list()->isEditable() && list()->lineEdit() ? list()->lineEdit()->text() : list()->currentText();
        case QAccessible::Description:
            // Never the tooltip: a list's tooltip shows a shortened choice
            // whole, which its value already says.
            return widget()->accessibleDescription();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = popupShown();
        s.editable = list()->isEditable();
        return s;
    }

    int childCount() const override { return list()->isEditable() && list()->lineEdit() ? 2 : 1; }
    QAccessibleInterface *child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(list()->view());
        if (index == 1 && list()->isEditable())
            return QAccessible::queryAccessibleInterface(list()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        if (child->object() == list()->view())
            return 0;
        if (list()->isEditable() && child->object() == list()->lineEdit())
            return 1;
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QLineEdit *field = list()->isEditable() ? list()->lineEdit() : nullptr;
        if (field && field->isVisible() && QRect(field->mapToGlobal(QPoint(0, 0)), field->size()).contains(x, y))
            return QAccessible::queryAccessibleInterface(field);
        return nullptr;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        if (name == showMenuAction() || name == pressAction()) {
            if (popupShown())
                list()->hidePopup();
            else
                list()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    // The choice as a text that can be read but not changed.
    using ReadOnlyText::text;
    QString shownText() const override { return text(QAccessible::Value); }

private:
    QComboBox *list() const { return static_cast<QComboBox *>(widget()); }
    bool popupShown() const { return list()->view() && list()->view()->isVisible(); }
};

} // namespace

void namePickListsByLabel() { installAccessible<QComboBox, PickListAccessible>(); }

} // namespace Kit
