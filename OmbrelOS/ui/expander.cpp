/*
 * Makes a button report itself to assistive tools as expandable, through dynamic properties on the
 * button and an accessible interface that reads them. Both public functions store the open state
 * first, then mark() installs the factory once, tags the button and has its interface remade.
 * State is worked out at each query, so nothing is cached; sayOpened() only announces that it
 * changed.
 */
#include "ui/expander.h"

#include "ui/accessible_parent.h"
#include "ui/pressable_accessible.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>

namespace Kit {

namespace {

// Marks an expander, for the factory below; a button that is not checkable
// also keeps whether it is open.
constexpr char expanderProperty[] = "kitExpander";
constexpr char openProperty[] = "kitExpanderOpen";

bool isOpen(const QAbstractButton *button)
{
    // A told state wins over the check mark; an invalid variant means none was told.
    const QVariant told = button->property(openProperty);
    return told.isValid() ? told.toBool() : button->isChecked();
}

class ExpanderAccessible final : public PressableAccessible {
public:
    explicit ExpanderAccessible(QAbstractButton *button) : PressableAccessible(button, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        QString said = QAccessibleWidget::text(t);
        // Named by what it shows when nothing else names it.
        if (t == QAccessible::Name && said.isEmpty())
            said = button()->text().remove(QLatin1Char('&'));
        return said;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Its checked state is how it opens, not a mark a reader should say.
        s.checkable = false;
        s.checked = false;
        s.expandable = true;
        s.expanded = isOpen(button());
        s.collapsed = !s.expanded;
        s.pressed = button()->isDown();
        return s;
    }
};

QAccessibleInterface *expanderInterface(const QString &, QObject *object)
{
    auto *button = qobject_cast<QAbstractButton *>(object);
    // Null for an untagged object lets Qt go on to its other factories.
    if (!button || !button->property(expanderProperty).isValid())
        return nullptr;
    return new ExpanderAccessible(button);
}

void mark(QAbstractButton *button)
{
    static const bool installed = [] {
        QAccessible::installFactory(expanderInterface);
        return true;
    }();
    (void)installed;
    button->setProperty(expanderProperty, true);
    remakeAccessible<ExpanderAccessible>(button);
}

void sayOpened(QAbstractButton *button)
{
    // The bits set in this event name what changed, not the new values, so both are set whichever
    // way the button went.
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(button, changed);
    QAccessible::updateAccessibility(&event);
}

} // namespace

void expander(QAbstractButton *button)
{
    // Read before mark() sets the property, so that a repeated call does not connect the signal
    // twice.
    const bool first = !button->property(expanderProperty).isValid();
    // An invalid variant removes the property, so isOpen() follows the check mark again.
    button->setProperty(openProperty, QVariant());
    mark(button);
    if (first)
        QObject::connect(button, &QAbstractButton::toggled, button, [button] { sayOpened(button); });
}

void expander(QAbstractButton *button, bool open)
{
    // The first call has no earlier value and announces nothing; later ones announce only a
    // different state.
    const QVariant before = button->property(openProperty);
    button->setProperty(openProperty, open);
    mark(button);
    if (before.isValid() && before.toBool() != open)
        sayOpened(button);
}

} // namespace Kit
