#include "ui/coalesced.h"

#include "ui/focus.h"
#include "ui/kit.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>

namespace Kit {

namespace {
constexpr char kRetired[] = "kitRetired";
constexpr int kFreeAfterMSecs = 100;

struct DiscardHook {
    QPointer<QWidget> widget;
    std::function<void()> letGo;
};
QList<DiscardHook> &discardHooks()
{
    static QList<DiscardHook> hooks;
    return hooks;
}

// Runs, and forgets, what the widgets inside `widget` let go of as it is
// discarded; forgets those of widgets gone meanwhile.
void letGoInside(QWidget *widget)
{
    QList<std::function<void()>> due;
    QList<DiscardHook> &hooks = discardHooks();
    for (qsizetype i = hooks.size(); i-- > 0;) {
        QWidget *held = hooks[i].widget;
        if (held && held != widget && !widget->isAncestorOf(held))
            continue;
        if (held)
            due.append(std::move(hooks[i].letGo));
        hooks.removeAt(i);
    }
    for (const std::function<void()> &letGo : std::as_const(due))
        letGo();
}
} // namespace

void whenDiscarded(QWidget *widget, std::function<void()> letGo)
{
    if (widget && letGo)
        discardHooks().append({widget, std::move(letGo)});
}

void discard(QWidget *widget)
{
    if (!widget)
        return;
    // A screen reader may still ask about the control the user was on.
    const int freeAfter = heldKeyboardWithin(widget, readerLag) ? readerLag : kFreeAfterMSecs;
    widget->hide();
    // Hidden first: the keyboard has left it before anything is taken out.
    letGoInside(widget);
    // Freed on a turn of its own, once its replacement is made, laid out
    // and drawn, not in the turns that do that. Until then it stands
    // outside the window, where nothing looking for a control finds it; its
    // former parent going takes it along.
    QWidget *parent = widget->parentWidget();
    widget->setParent(nullptr);
    const QPointer<QWidget> held(widget);
    const auto free = [held] {
        if (held)
            held->deleteLater();
    };
    if (parent)
        QObject::connect(parent, &QObject::destroyed, widget, [widget] { delete widget; });
    QTimer::singleShot(freeAfter, widget, free);
}

void retire(QWidget *view)
{
    if (!view)
        return;
    view->setProperty(kRetired, true);
    discard(view);
}

namespace {
// Keeps the user's clicks, keys and wheel turns from a screen that stays in
// its place while its replacement is made: they would act on a world it no
// longer shows. Goes with the screen.
class RetiredInput : public QObject {
public:
    explicit RetiredInput(QWidget *view) : QObject(view), m_view(view) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd: {
            auto *widget = qobject_cast<QWidget *>(watched);
            return widget && (widget == m_view || m_view->isAncestorOf(widget));
        }
        default:
            return false;
        }
    }

private:
    QWidget *m_view;
};
} // namespace

void retireInPlace(QWidget *view)
{
    if (!view || view->property(kRetired).toBool())
        return;
    view->setProperty(kRetired, true);
    new RetiredInput(view);
}

bool retired(const QObject *object)
{
    for (const QObject *o = object; o; o = o->parent())
        if (o->property(kRetired).toBool())
            return true;
    return false;
}

} // namespace Kit
