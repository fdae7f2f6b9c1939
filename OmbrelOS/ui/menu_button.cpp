#include "ui/menu_button.h"

#include "ui/accessible_parent.h"
#include "ui/kit.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionButton>

namespace Kit {

namespace {

// The button as a menu button whose open menu is its child.
class MenuButtonAccessible final : public QAccessibleWidget {
public:
    explicit MenuButtonAccessible(MenuButton *button) : QAccessibleWidget(button, QAccessible::ButtonMenu) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.hasPopup = true;
        s.expandable = true;
        s.expanded = button()->menuOpen();
        return s;
    }

    int childCount() const override { return button()->menuOpen() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && button()->menuOpen() ? QAccessible::queryAccessibleInterface(button()->entries())
                                                  : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child == this->child(0) ? 0 : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *menu = child(0);
        return menu && menu->rect().contains(x, y) ? menu : nullptr;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled())
            names << showMenuAction() << pressAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        if (name == showMenuAction() || name == pressAction()) {
            if (widget()->isEnabled())
                button()->openMenu();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    MenuButton *button() const { return static_cast<MenuButton *>(widget()); }
};

} // namespace

MenuButton::MenuButton(const QString &text, const QString &objectName, const QString &menuObjectName, QWidget *parent)
    : QPushButton(buttonText(text), parent)
{
    installAccessible<MenuButton, MenuButtonAccessible>();
    name(this, objectName, text);
    setAutoDefault(false);
    m_menu = new QMenu(this);
    m_menu->setObjectName(menuObjectName);
    // A reader names the open menu by the button that opened it.
    m_menu->setAccessibleName(text);
    // A click or a key closes a menu by itself; an entry chosen by an
    // assistive tool does not.
    connect(m_menu, &QMenu::triggered, m_menu, [menu = m_menu] {
        if (menu->isVisible())
            menu->close();
    });
    connect(this, &QPushButton::clicked, this, &MenuButton::openMenu);
}

void MenuButton::openMenu()
{
    if (m_menu->isVisible())
        return;
    m_menu->popup(mapToGlobal(QPoint(0, height())));
    if (m_current && m_menu->actions().contains(m_current.data()))
        m_menu->setActiveAction(m_current);
}

void MenuButton::keyPressEvent(QKeyEvent *event)
{
    // A button that is not the default leaves Return to its window; this
    // one opens its menu, as Space does.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && plain) {
        if (!event->isAutoRepeat())
            openMenu();
        return;
    }
    QPushButton::keyPressEvent(event);
}

bool MenuButton::menuOpen() const { return m_menu->isVisible(); }

QSize MenuButton::sizeHint() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    QSize size = QPushButton::sizeHint();
    size.rwidth() += style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this);
    return size;
}

// Drawn with the arrow of a button that opens a menu.
void MenuButton::initStyleOption(QStyleOptionButton *option) const
{
    QPushButton::initStyleOption(option);
    option->features |= QStyleOptionButton::HasMenu;
}

} // namespace Kit
