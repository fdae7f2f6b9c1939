#include "ui/accessible_pick_list.h"
#include "ui/accessible_parent.h"
#include "ui/accessible_text.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include "ui/kit.h"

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

// A pick list whose choice the keyboard changed without opening it (an
// arrow, a letter) says the new choice where it is: the list a reader would
// hear it in never opened, and a view that refills the list as it reacts
// leaves the reader only the emptied list's changes.
class ChoiceSayer final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *list = qobject_cast<QComboBox *>(watched);
        if (!list || list->isEditable() || (list->view() && list->view()->isVisible()))
            return false;
        QPointer<QComboBox> kept(list);
        const QString before = list->currentText();
        // Once the key, and whatever the view does with the new choice, is done.
        QTimer::singleShot(0, list, [kept, before] {
            if (kept && kept->hasFocus() && kept->currentText() != before && !kept->currentText().isEmpty())
                announce(kept, kept->currentText());
        });
        return false;
    }
};

} // namespace

void namePickListsByLabel()
{
    installAccessible<QComboBox, PickListAccessible>();
    static bool installed = false;
    if (!installed && qApp) {
        installed = true;
        qApp->installEventFilter(new ChoiceSayer(qApp));
    }
}

} // namespace Kit
