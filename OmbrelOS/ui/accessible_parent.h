#pragma once
// A drawn widget whose parts assistive tools see as children: each child
// interface is made the first time it is asked for and kept, registered,
// until the widget's own interface goes.
#include <QAccessibleWidget>
#include <QHash>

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
