#include "ui/kit.h"
#include "ui/text_size.h"

#include "ui/focus.h"
#include "ui/screen_fit.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTextEdit>
#include <QTimer>
#include <memory>
#include <utility>

namespace Kit {

// ---- Sheets ------------------------------------------------------------

namespace {

// Notices a hide() that bypasses done(): Qt closes a dialog that way
// without emitting finished().
class HideWatch : public QObject {
public:
    HideWatch(QDialog *dialog, std::function<void()> onHidden) : QObject(dialog), onHidden(std::move(onHidden)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && !event->spontaneous()) {
            // done() hides first and emits finished() right after; look
            // again once that has had its turn.
            QPointer<QDialog> dialog = static_cast<QDialog *>(watched);
            QTimer::singleShot(0, this, [this, dialog] {
                if (dialog && !dialog->isVisible())
                    onHidden();
            });
        }
        return false;
    }

private:
    std::function<void()> onHidden;
};

// Whether the sheet had the keyboard when it closed: given it and not
// taken away while it stayed open (the user going to another window or
// program). Closing takes it away too, but that is no choice of the user's.
class KeyboardWatch : public QObject {
public:
    explicit KeyboardWatch(QDialog *dialog) : QObject(dialog), dialog(dialog) {}
    bool had = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate)
            had = true;
        // Closing deactivates before the sheet is hidden: told apart a
        // turn later, when a closed sheet is no longer visible.
        else if (event->type() == QEvent::WindowDeactivate)
            QTimer::singleShot(0, this, [this] {
                if (dialog->isVisible())
                    had = false;
            });
        return false;
    }

private:
    QDialog *dialog;
};

// Where the keyboard goes when a sheet closes is the window manager's
// choice, and some leave it nowhere: openbox on a busy machine, when a
// question and the sheet under it close together, and a display with no
// window manager at all, give it to no window, and keys then reach nothing.
// So a sheet that had it hands it on: to the sheet still open in front,
// else to the nearest open window under the closed one, unless another
// window of the program has already taken it.
void handKeyboardOn(QDialog *closed, bool had)
{
    if (!had)
        return;
    if (QWidget *active = QApplication::activeWindow(); active && active != closed && active->isVisible())
        return;
    QWidget *next = QApplication::activeModalWidget();
    if (next == closed || (next && !next->isVisible()))
        next = nullptr;
    for (QWidget *under = closed->parentWidget(); !next && under; under = under->window()->parentWidget())
        if (under->window()->isVisible())
            next = under->window();
    if (next)
        next->activateWindow();
}

} // namespace

void openSheet(QDialog *dialog, std::function<void()> onClose)
{
    struct State {
        bool closed = false;
        bool ownerGone = false;
        std::function<void()> onClose;
    };
    auto state = std::make_shared<State>();
    state->onClose = std::move(onClose);
    auto finish = [state] {
        if (state->closed || state->ownerGone)
            return;
        state->closed = true;
        if (auto action = std::move(state->onClose))
            action();
    };
    // A closed sheet is done for: it runs its action and goes away, even
    // when closed by hide().
    auto *keyboard = new KeyboardWatch(dialog);
    dialog->installEventFilter(keyboard);
    auto closeNow = [dialog, finish, keyboard] {
        finish();
        handKeyboardOn(dialog, std::exchange(keyboard->had, false));
        dialog->deleteLater();
    };
    if (QWidget *owner = dialog->parentWidget())
        QObject::connect(owner, &QObject::destroyed, [state] { state->ownerGone = true; });
    QObject::connect(dialog, &QDialog::finished, dialog, closeNow);
    QObject::connect(dialog, &QObject::destroyed, [finish] { finish(); });
    dialog->installEventFilter(new HideWatch(dialog, closeNow));
    dialog->setWindowModality(Qt::WindowModal);
    fitToScreen(dialog);
    dialog->open();
}

QVBoxLayout *sheetStack(QDialog *dialog, int width, int spacing, int margin)
{
    auto *stack = new QVBoxLayout(dialog);
    stack->setSpacing(spacing);
    stack->setContentsMargins(margin, margin, margin, margin);
    // Leading-aligned only: a layout aligned to the top takes the height
    // its lines need at its own preferred width, not at the sheet's, and a
    // text that wraps to more lines in the sheet would be cut.
    stack->setAlignment(Qt::AlignLeft);
    // As wide as the texts it was drawn for need at the desktop's text size.
    if (width > 0)
        dialog->setFixedWidth(textScaled(width));
    return stack;
}

void sheetForm(QVBoxLayout *stack, const QString &objectName, int spacing,
               const std::function<void(QVBoxLayout *form)> &fill)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    nameRegion(scroll, stack->parentWidget() ? stack->parentWidget()->windowTitle() : QString());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *form = new QVBoxLayout(content);
    form->setContentsMargins(0, 0, 12, 0);
    form->setSpacing(spacing);
    fill(form);
    // Top-aligned through the space after it: a top-aligned layout would
    // lay its wrapped lines out too short.
    form->addStretch(1);
    scroll->setWidget(content);
    tabThrough(scroll);
    stack->addWidget(scroll, 1);
}

QWidget *firstField(QWidget *form)
{
    const auto typedInto = [](QWidget *w) {
        if (auto *line = qobject_cast<QLineEdit *>(w))
            return !line->isReadOnly();
        if (auto *text = qobject_cast<QPlainTextEdit *>(w))
            return !text->isReadOnly();
        if (auto *text = qobject_cast<QTextEdit *>(w))
            return !text->isReadOnly();
        return qobject_cast<QAbstractSpinBox *>(w) != nullptr;
    };
    const QWidget *window = form->window();
    for (QWidget *w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain())
        if (form->isAncestorOf(w) && typedInto(w) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            w->isVisibleTo(window))
            return w;
    return nullptr;
}

} // namespace Kit
