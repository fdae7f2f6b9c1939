// The order in which a screen reader hears the keyboard move: whatever the
// program changes on the control the keyboard leaves is told only once the
// next control has it, and a control taken away never says it has it. A
// reader says a description that changes on the control it is on, so a
// change told before the move is heard on the way out.
#include "testing.h"
#include "assistive.h"
#include "drive.h"

#include "ui/kit.h"
#include "ui/lazy_rows.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <memory>

namespace {

struct ReaderOrder : ::testing::Test {
    std::unique_ptr<QWidget> window;
    QVBoxLayout *column = nullptr;

    void open()
    {
        window = std::make_unique<QWidget>();
        column = new QVBoxLayout(window.get());
        window->resize(400, 300);
        window->show();
        drive::activate(window.get());
        drive::settle();
    }
    QPushButton *button(const QString &text, QWidget *parent, const QString &name = QStringLiteral("act"))
    {
        QPushButton *b = Kit::button(text, name, parent);
        if (parent->layout())
            parent->layout()->addWidget(b);
        b->show();
        return b;
    }
};

// An outcome said on a control is taken back when the keyboard leaves it,
// after the next control was told to have it.
TEST_F(ReaderOrder, AnOutcomeIsTakenBackAfterTheKeyboardMovedOn)
{
    if (!assistive::bridged())
        return;
    open();
    QPushButton *saved = button(QStringLiteral("Guardar"), window.get());
    QPushButton *next = button(QStringLiteral("Fechar"), window.get(), QStringLiteral("close"));
    saved->setAccessibleDescription(QStringLiteral("Fatura 12"));
    saved->setFocus(Qt::TabFocusReason);
    drive::settle();
    Kit::announce(saved, QStringLiteral("Movimento guardado."));
    assistive::Trail trail;
    // Tab as the keyboard sends it, with its text.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QApplication::sendEvent(saved, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QApplication::sendEvent(saved, &release);
    drive::settle();
    ASSERT_EQ(QApplication::focusWidget(), next);
    EXPECT_FALSE(trail.toldBefore(QAccessible::DescriptionChanged, saved, next));
    EXPECT_EQ(saved->accessibleDescription(), QStringLiteral("Fatura 12"));
}

// The place a row's control says (" · 3 de 40") goes after the keyboard
// reached the next row's control, not before.
TEST_F(ReaderOrder, ARowsPlaceIsTakenBackAfterTheKeyboardMovedOn)
{
    if (!assistive::bridged())
        return;
    open();
    QList<QString> keys;
    for (int i = 0; i < 40; ++i)
        keys << QStringLiteral("k%1").arg(i);
    auto *list = new Kit::LazyRows(
        QStringLiteral("rows"), 4, 30, [&keys](qsizetype i) { return keys.at(i).mid(1).toInt(); },
        [](int i, QWidget *parent) {
            auto *row = new QWidget(parent);
            row->setFixedHeight(30);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            QPushButton *edit = Kit::button(QStringLiteral("Editar"), QStringLiteral("edit"), row);
            edit->setAccessibleDescription(QStringLiteral("Linha %1").arg(i));
            line->addWidget(edit);
            return row;
        },
        window.get());
    list->setRows(keys);
    column->addWidget(list);
    drive::settle();
    QList<QPushButton *> edits = list->findChildren<QPushButton *>(QStringLiteral("edit"));
    ASSERT_GE(edits.size(), 2);
    QPushButton *first = list->rowWidget(0)->findChild<QPushButton *>();
    QPushButton *second = list->rowWidget(1)->findChild<QPushButton *>();
    first->setFocus(Qt::TabFocusReason);
    drive::settle();
    ASSERT_EQ(first->accessibleDescription(), QStringLiteral("Linha 0 · 1 de 40"));
    assistive::Trail trail;
    drive::key(first, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), second);
    EXPECT_FALSE(trail.toldBefore(QAccessible::DescriptionChanged, first, second));
    EXPECT_EQ(first->accessibleDescription(), QStringLiteral("Linha 0"));
    EXPECT_EQ(second->accessibleDescription(), QStringLiteral("Linha 1 · 2 de 40"));

    // A row archived above it: the new place is said in one change.
    keys.removeFirst();
    assistive::Trail changed;
    list->setRows(keys);
    drive::settle();
    EXPECT_EQ(second->accessibleDescription(), QStringLiteral("Linha 1 · 1 de 39"));
    EXPECT_EQ(changed.count(QAccessible::DescriptionChanged, second), 1);
}

// An outcome said where the keyboard is is one change of what the control
// says: a reader says each change, and would say the control's own text
// again first. The same outcome said twice is said again.
TEST_F(ReaderOrder, AnOutcomeIsSaidInOneChange)
{
    if (!assistive::bridged())
        return;
    open();
    QPushButton *edit = button(QStringLiteral("Editar"), window.get());
    edit->setAccessibleDescription(QStringLiteral("Fatura 12"));
    edit->setFocus(Qt::TabFocusReason);
    drive::settle();
    assistive::Trail trail;
    Kit::announce(edit, QStringLiteral("Movimento arquivado."));
    EXPECT_EQ(trail.count(QAccessible::DescriptionChanged, edit), 1);
    Kit::announce(edit, QStringLiteral("Movimento arquivado."));
    EXPECT_EQ(trail.count(QAccessible::DescriptionChanged, edit), 3);
    EXPECT_EQ(edit->accessibleDescription(), QStringLiteral("Movimento arquivado."));
}

// A body rebuilt under the keyboard (a record approved, a row archived)
// hands it to the same control of the new body, and the pressed control,
// deleted with the old body, is never told to have it again.
TEST_F(ReaderOrder, ARebuiltBodyNeverTellsTheOldControlHasTheKeyboard)
{
    if (!assistive::bridged())
        return;
    open();
    QVBoxLayout *body = Kit::freshBody(column, nullptr, window.get(), 0);
    QWidget *oldBody = body->parentWidget();
    QPushButton *pressed = button(QStringLiteral("Aprovar"), oldBody);
    column->addWidget(oldBody);
    pressed->setFocus(Qt::TabFocusReason);
    drive::settle();
    ASSERT_EQ(QApplication::focusWidget(), pressed);
    assistive::Trail trail;
    body = Kit::freshBody(column, oldBody, window.get(), 0);
    QPushButton *again = button(QStringLiteral("Aprovar"), body->parentWidget());
    column->addWidget(body->parentWidget());
    drive::settle();
    EXPECT_EQ(QApplication::focusWidget(), again);
    EXPECT_FALSE(trail.told(QAccessible::Focus, pressed));
    EXPECT_TRUE(trail.told(QAccessible::Focus, again));
}

} // namespace
