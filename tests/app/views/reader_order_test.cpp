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

// An outcome is told as a notification that shows in the window, which a
// reader says as it shows, whatever the keyboard does next; the control the
// keyboard is on keeps its own words, unchanged, before and after the
// keyboard moves on. The same outcome told again is shown again.
TEST_F(ReaderOrder, AnOutcomeShowsAsANotificationAndLeavesTheControlsWordsAlone)
{
    if (!assistive::bridged())
        return;
    open();
    QPushButton *saved = button(QStringLiteral("Guardar"), window.get());
    QPushButton *next = button(QStringLiteral("Fechar"), window.get(), QStringLiteral("close"));
    saved->setAccessibleDescription(QStringLiteral("Fatura 12"));
    saved->setFocus(Qt::TabFocusReason);
    drive::settle();
    assistive::Trail trail;
    assistive::Events events;
    Kit::announce(saved, QStringLiteral("Movimento guardado."));
    Kit::announce(saved, QStringLiteral("Movimento guardado."));
    drive::settle();
    EXPECT_EQ(Kit::allAnnounced(window.get()),
              (QList<QString>{QStringLiteral("Movimento guardado."), QStringLiteral("Movimento guardado.")}));
    // Each shown: a reader hears it as it shows.
    EXPECT_GE(events.count(QAccessible::ObjectShow), 2) << events.said();
    // Tab as the keyboard sends it, with its text.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QApplication::sendEvent(saved, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QApplication::sendEvent(saved, &release);
    drive::settle();
    ASSERT_EQ(QApplication::focusWidget(), next);
    EXPECT_EQ(trail.count(QAccessible::DescriptionChanged, saved), 0);
    EXPECT_EQ(saved->accessibleDescription(), QStringLiteral("Fatura 12"));
}

// The place a row's control says (" · 3 de 40") is told before the reader
// hears that the keyboard is there, and it stays when the keyboard moves
// on: a reader a second behind the keys reads it as it says the control.
TEST_F(ReaderOrder, ARowsPlaceIsToldBeforeTheKeyboardArrivesAndStays)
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
        [](int, const Kit::Ruler &) { return 30; }, window.get());
    list->setRows(keys);
    column->addWidget(list);
    drive::settle();
    QList<QPushButton *> edits = list->findChildren<QPushButton *>(QStringLiteral("edit"));
    ASSERT_GE(edits.size(), 2);
    QPushButton *first = need<QPushButton>(list->rowWidget(0), QStringLiteral("edit"));
    QPushButton *second = need<QPushButton>(list->rowWidget(1), QStringLiteral("edit"));
    first->setFocus(Qt::TabFocusReason);
    drive::settle();
    ASSERT_EQ(first->accessibleDescription(), QStringLiteral("Linha 0 · 1 de 40"));
    assistive::Trail trail;
    drive::key(first, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), second);
    EXPECT_TRUE(trail.toldBefore(QAccessible::DescriptionChanged, second, second));
    EXPECT_EQ(trail.count(QAccessible::DescriptionChanged, first), 0);
    EXPECT_EQ(first->accessibleDescription(), QStringLiteral("Linha 0 · 1 de 40"));
    EXPECT_EQ(second->accessibleDescription(), QStringLiteral("Linha 1 · 2 de 40"));

    // A row archived above it: the new place is said in one change.
    keys.removeFirst();
    assistive::Trail changed;
    list->setRows(keys);
    drive::settle();
    EXPECT_EQ(second->accessibleDescription(), QStringLiteral("Linha 1 · 1 de 39"));
    EXPECT_EQ(changed.count(QAccessible::DescriptionChanged, second), 1);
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
