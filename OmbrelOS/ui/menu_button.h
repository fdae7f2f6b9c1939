#pragma once
// A push button that opens a menu under itself ("Alterar ícone"), with the
// menu on the accessibility bus: a menu Qt attaches to a push button runs
// in a loop of its own and is no child of the button for assistive tools,
// so a screen reader could neither find its entries nor choose one.
//
// Here the button's accessible interface is a menu button whose "Show menu"
// and "Press" actions open the menu, and the open menu is its one child,
// with an entry for each action; an entry chosen through its own "Press"
// action closes the menu as a click would. The menu never blocks: it is
// shown with popup(), so timers keep running. Space, Return and Enter open
// it, with the current entry (if one is set) highlighted, so the arrows
// start from there.
#include <QAction>
#include <QPointer>
#include <QPushButton>

class QMenu;

namespace Kit {

class MenuButton : public QPushButton {
    Q_OBJECT
public:
    // `text` is shown verbatim and is the accessible name, of the button
    // and of its menu; the menu's object name is `menuObjectName`, and the
    // caller fills it.
    MenuButton(const QString &text, const QString &objectName, const QString &menuObjectName,
               QWidget *parent = nullptr);

    QMenu *entries() const { return m_menu; }
    // The entry that stands for the present value; none unless set.
    void setCurrentEntry(QAction *entry) { m_current = entry; }
    // Shows the menu under the button.
    void openMenu();
    // The menu is showing.
    bool menuOpen() const;

    QSize sizeHint() const override;

protected:
    void initStyleOption(QStyleOptionButton *option) const override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QMenu *m_menu;
    QPointer<QAction> m_current;
};

} // namespace Kit
