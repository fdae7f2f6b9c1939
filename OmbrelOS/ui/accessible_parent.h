#pragma once
// A drawn widget whose parts assistive tools see as children: each child
// interface is made the first time it is asked for and kept, registered,
// until the widget's own interface goes.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWidget>

// Makes `Interface` (constructed from a `Widget *`) the accessible interface
// of every `Widget`, a class with Q_OBJECT, from the first call on; later
// calls do nothing. Call it before anything asks for the widget's
// interface (naming the widget does), first thing in its constructor.
template <class Widget, class Interface>
void installAccessible()
{
    static const bool installed = [] {
        QAccessible::installFactory([](const QString &className, QObject *object) -> QAccessibleInterface * {
            if (object && object->isWidgetType() && className == QLatin1String(Widget::staticMetaObject.className()))
                return new Interface(static_cast<Widget *>(object));
            return nullptr;
        });
        return true;
    }();
    (void)installed;
}

// Makes the interface of `widget` an `Interface` from the factories, for a
// widget whose base class's constructor named it, which makes (and keeps)
// an interface chosen by that base class before its own class is known:
// the one kept is let go, so the next question makes the right one. Call
// it at the end of the constructor, after installAccessible.
template <class Interface>
void remakeAccessible(QWidget *widget)
{
    QAccessibleInterface *made = QAccessible::queryAccessibleInterface(widget);
    if (made && !dynamic_cast<Interface *>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

class AccessibleParent : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;
    ~AccessibleParent() override;

    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

protected:
    // The interface of child `index`, 0 <= index < childCount().
    virtual QAccessibleInterface *makeChild(int index) const = 0;

private:
    mutable QHash<int, QAccessible::Id> m_children;
};

// One pressable child of such a widget (a cell, a piece of furniture, a
// character), placed over its frame. It asks the widget for what it is each
// time, so it follows the widget's changes; once its index no longer
// exists, it says it is invalid.
class AccessibleCell : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit AccessibleCell(QWidget *view) : m_view(view) {}

    bool isValid() const override { return m_view && exists(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

protected:
    // Asked only while the widget lives.
    virtual bool exists() const = 0;
    virtual QString name() const = 0;
    virtual QString description() const { return {}; }
    virtual QRectF frame() const = 0; // in the widget's coordinates
    virtual void press() = 0;

private:
    QPointer<QWidget> m_view;
};
