#pragma once
// Driving widgets as a user would, without QtTest: real mouse and key
// events, then a turn of the event loop.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStringList>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include "need.h"
#include "ui/kit.h"
#include "until.h"
#include "writes.h"

namespace drive {

// The widget a driver was handed, or the end of the test when there is
// none (a lookup that found nothing names what it looked for first).
template <class W>
W *given(W *w, const char *driver, Here at)
{
    if (!w)
        stopTest(std::string("drive::") + driver + " was given no widget", at);
    return w;
}

// The name of what has the keyboard now, empty when nothing has it.
inline QString focusName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// What a screen reader was told last in the window that has the keyboard
// (Kit::announce): an outcome or a refusal, said as it was told.
inline QString heard()
{
    QWidget *w = QApplication::focusWidget();
    return Kit::lastAnnounced(w ? w->window() : nullptr);
}

// Runs what is queued, deferred deletions included, and waits for the
// writes of the stores the test follows.
inline void settle()
{
    const auto turn = [] {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    };
    turn();
    // A change made meanwhile shows once it is written: then the screens
    // take the published world (it may have come during the turn above).
    if (!followed().isEmpty()) {
        writtenFollowed();
        turn();
    }
}

// A click at `at` whose effects are not yet followed by the event loop:
// what a background job sends back has not arrived, however fast the job.
inline void pressAt(QWidget *w, QPointF at, Here caller = {})
{
    given(w, "pressAt", caller);
    const QPointF global = w->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// The same in the middle of the widget.
inline void press(QWidget *w, Here caller = {})
{
    given(w, "press", caller);
    pressAt(w, QRectF(w->rect()).center(), caller);
}

inline void click(QWidget *w, Here caller = {})
{
    given(w, "click", caller);
    press(w, caller);
    settle();
}

// Makes `w`'s window the active one, so that the keyboard focus can go to
// its widgets: at once offscreen, after the display server's answer on X.
inline void activate(QWidget *w, Here caller = {})
{
    QWidget *window = given(w, "activate", caller)->window();
    window->activateWindow();
    for (int i = 0; i < 200 && !window->isActiveWindow(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

inline void key(QWidget *w, int key, Here caller = {})
{
    given(w, "key", caller);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
    settle();
}

// Types `text` into the widget one character at a time.
inline void type(QWidget *w, const QString &text, Here caller = {})
{
    given(w, "type", caller);
    for (const QChar c : text) {
        const int code = c == QLatin1Char('\n') ? int(Qt::Key_Return) : int(c.toUpper().unicode());
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
    settle();
}

// Replaces what `field` holds by typing `text` into it with the keyboard
// (everything selected, then typed over), and leaves it with Tab.
inline void retype(QLineEdit *field, const QString &text, Here caller = {})
{
    given(field, "retype", caller);
    activate(field, caller);
    field->setFocus(Qt::OtherFocusReason);
    if (!field->hasFocus())
        stopTest("\"" + field->objectName().toStdString() + "\" does not take the keyboard", caller);
    field->selectAll();
    if (field->hasSelectedText())
        key(field, Qt::Key_Backspace, caller);
    type(field, text, caller);
    key(field, Qt::Key_Tab, caller);
}

// The texts a combo box offers, in order.
inline QStringList entries(const QComboBox *combo, Here caller = {})
{
    given(combo, "entries", caller);
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// A pick as the user makes it: the entry becomes current and is activated.
inline void choose(QComboBox *combo, const QString &label, Here caller = {})
{
    const int i = given(combo, "choose", caller)->findText(label);
    if (i < 0)
        stopTest('"' + label.toStdString() + "\" is not offered by \"" + combo->objectName().toStdString() + '"', caller);
    combo->setCurrentIndex(i);
    Q_EMIT combo->activated(i);
    settle();
}

} // namespace drive
