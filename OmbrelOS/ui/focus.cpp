#include "ui/focus.h"

#include "ui/coalesced.h"
#include "ui/kit.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QFocusFrame>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOption>
#include <QStylePainter>
#include <QTimer>

namespace Kit {

namespace {

// ---- The style ---------------------------------------------------------------

// Fusion shows the keyboard by a faint frame (and, on buttons, an outline
// in a shade of the highlight), and only after a Tab: on the lime of a
// confirming button or a chosen segment, and on the dark raised fields, it
// can hardly be seen. Here every control Qt draws shows the kit's ring
// instead, whenever it has the keyboard.
class FocusStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returned) const override
    {
        // A pick list of thousands drops down a few rows that scroll, as
        // long lists do on most desktops: Fusion's menu is sized, each time
        // it opens, by measuring every entry (half a second at 50 000).
        if (hint == SH_ComboBox_Popup && longPicker(widget))
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *p,
                       const QWidget *widget) const override
    {
        if (element == PE_FrameFocusRect) {
            paintFocusRing(*p, option->rect, 3);
            return;
        }
        if (element == PE_FrameLineEdit && (option->state & State_HasFocus)) {
            if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option)) {
                drawBare<QStyleOptionFrame>(frame, [&](const QStyleOption *bare) {
                    QProxyStyle::drawPrimitive(element, bare, p, widget);
                });
                paintFocusRing(*p, option->rect, 3);
                return;
            }
        }
        QProxyStyle::drawPrimitive(element, option, p, widget);
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *p,
                     const QWidget *widget) const override
    {
        const bool button = element == CE_PushButton || element == CE_CheckBox || element == CE_RadioButton;
        if (button && (option->state & State_HasFocus)) {
            if (const auto *b = qstyleoption_cast<const QStyleOptionButton *>(option)) {
                drawBare<QStyleOptionButton>(b, [&](const QStyleOption *bare) {
                    QProxyStyle::drawControl(element, bare, p, widget);
                });
                paintFocusRing(*p, option->rect, 4);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, p, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *p,
                            const QWidget *widget) const override
    {
        if (option->state & State_HasFocus) {
            const auto draw = [&](const QStyleOption *bare) {
                QProxyStyle::drawComplexControl(control, static_cast<const QStyleOptionComplex *>(bare), p, widget);
            };
            bool drawn = true;
            switch (control) {
            case CC_ComboBox:
                drawn = drawBare<QStyleOptionComboBox>(option, draw);
                break;
            case CC_SpinBox:
                drawn = drawBare<QStyleOptionSpinBox>(option, draw);
                break;
            case CC_ToolButton:
                drawn = drawBare<QStyleOptionToolButton>(option, draw);
                break;
            case CC_Slider:
                drawn = drawBare<QStyleOptionSlider>(option, draw);
                break;
            default:
                drawn = false;
                break;
            }
            if (drawn) {
                paintFocusRing(*p, option->rect, 4);
                return;
            }
        }
        QProxyStyle::drawComplexControl(control, option, p, widget);
    }

private:
    // Draws the control as it looks without the keyboard; false when the
    // option is not of the expected kind.
    template <class Option, class Draw>
    static bool drawBare(const QStyleOption *option, const Draw &draw)
    {
        const auto *typed = qstyleoption_cast<const Option *>(option);
        if (!typed)
            return false;
        Option bare(*typed);
        bare.state &= ~(State_HasFocus | State_KeyboardFocusChange);
        draw(&bare);
        return true;
    }
};

// ---- The ring over a widget --------------------------------------------------

// A focus frame, so that assistive tools do not take it for a part of the
// widget: lies over the whole widget, takes no mouse event, and shows while
// the widget has the keyboard.
class RingOverlay final : public QFocusFrame {
public:
    RingOverlay(QWidget *target, qreal radius) : QFocusFrame(target), m_target(target), m_radius(radius)
    {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAcceptDrops(false);
        setGeometry(target->rect());
        setVisible(target->hasFocus());
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_target)
            return false;
        switch (event->type()) {
        case QEvent::Resize:
            setGeometry(m_target->rect());
            break;
        case QEvent::FocusIn:
            raise(); // over whatever the widget made since
            show();
            break;
        case QEvent::FocusOut:
            hide();
            break;
        default:
            break;
        }
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintFocusRing(p, rect(), m_radius);
    }

private:
    QWidget *m_target; // the parent
    qreal m_radius;
};

// ---- Scroll areas ------------------------------------------------------------

bool takesTab(const QWidget *w, const QWidget *within)
{
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(within) && !w->focusProxy();
}

class TabThrough final : public QObject {
public:
    explicit TabThrough(QScrollArea *area) : QObject(area), m_area(area)
    {
        // The content is a child of the viewport, set or replaced there.
        area->viewport()->installEventFilter(this);
        decide();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
        case QEvent::LayoutRequest:
        case QEvent::Show:
            m_soon.request();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The content may be set, or replaced, after the area is made.
    void watch()
    {
        QWidget *content = m_area->widget();
        if (content && content != m_content) {
            m_content = content;
            content->installEventFilter(this);
        }
    }

    void decide()
    {
        watch();
        const QWidget *content = m_area->widget();
        bool stops = false;
        if (content)
            for (const QWidget *w : content->findChildren<QWidget *>())
                if (takesTab(w, content)) {
                    stops = true;
                    break;
                }
        const Qt::FocusPolicy wanted = stops ? Qt::NoFocus : Qt::StrongFocus;
        if (m_area->focusPolicy() == wanted)
            return;
        if (stops && m_area->hasFocus()) {
            // The keyboard moves on to the first control inside rather than
            // being left on an area that no longer takes it.
            m_area->setFocusPolicy(wanted);
            for (QWidget *w : content->findChildren<QWidget *>())
                if (takesTab(w, content)) {
                    w->setFocus(Qt::OtherFocusReason);
                    break;
                }
            return;
        }
        m_area->setFocusPolicy(wanted);
    }

    QScrollArea *m_area; // the parent
    QPointer<QWidget> m_content;
    Coalesced m_soon{this, [this] { decide(); }};
};

} // namespace

QStyle *focusStyle(QStyle *base) { return new FocusStyle(base); }

void revealInScrollAreas(QWidget *widget, int margin)
{
    if (!widget)
        return;
    // What to show: the control's current item where it reports one (its
    // micro focus, as Qt's own areas read it), else the whole control. A
    // control that answers with no frame at all (a chart's view, with no
    // item of its scene focused) is shown whole, not as its top left corner.
    QRect target = widget->rect();
    const QRect item = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    if (!item.isEmpty() && item != widget->QWidget::inputMethodQuery(Qt::ImCursorRectangle).toRect())
        target = item;
    // The inner area brings the control into its viewport first; each area
    // further out then shows it where the inner one has put it.
    for (QWidget *w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(w);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(widget))
            continue;
        // Whole where the view has the room; along a side longer than the
        // view (a card of many lines in a short window), from its start,
        // where its reading begins, rather than centred with its start
        // hidden as QScrollArea::ensureWidgetVisible would place it.
        const QRect at(widget->mapTo(area->widget(), target.topLeft()), target.size());
        const QRect shown(-area->widget()->pos(), area->viewport()->size());
        if (shown.contains(at))
            continue;
        const QRect wanted = at.adjusted(-margin, -margin, margin, margin);
        const auto scroll = [](QScrollBar *bar, int from, int to, int lo, int hi, int view) {
            if (to - from + 1 > view)
                bar->setValue(from);
            else if (to > hi)
                bar->setValue(to - view + 1);
            else if (from < lo)
                bar->setValue(from);
        };
        scroll(area->horizontalScrollBar(), wanted.left(), wanted.right(), shown.left(), shown.right(), shown.width());
        scroll(area->verticalScrollBar(), wanted.top(), wanted.bottom(), shown.top(), shown.bottom(), shown.height());
    }
}

namespace {

// Shows the control that has the keyboard as it arrives there, and again
// whenever a scrolling content around it changes size while it keeps the
// keyboard (a row added above it, a group opened, a section built around
// it), once that content has been laid out. Once the user scrolls it out of
// sight (PageDown, the wheel, the bar), the view is theirs: the content
// changing as it scrolls (a long list measuring the rows it makes) no
// longer brings the control back, until it is in sight again or the
// keyboard moves.
class FocusFollower final : public QObject {
public:
    FocusFollower(QObject *parent, int margin) : QObject(parent), m_margin(margin)
    {
        current() = this;
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *was, QWidget *now) {
            if (was) {
                m_left = was;
                m_leftAt.start();
            }
            follow(now);
        });
    }

    ~FocusFollower() override { current() = nullptr; }

    static FocusFollower *&current()
    {
        static FocusFollower *follower = nullptr;
        return follower;
    }

    // Whether `widget` holds the control that lost the keyboard last, less
    // than `ms` ago.
    bool left(const QWidget *widget, int ms) const
    {
        return m_left && (m_left == widget || widget->isAncestorOf(m_left)) && m_leftAt.isValid() &&
               m_leftAt.elapsed() < ms;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            m_soon.request();
        return false;
    }

private:
    void follow(QWidget *now)
    {
        for (const QPointer<QWidget> &w : std::as_const(m_watched))
            if (w)
                w->removeEventFilter(this);
        m_watched.clear();
        for (const QMetaObject::Connection &c : std::as_const(m_scrolls))
            disconnect(c);
        m_scrolls.clear();
        m_focus = now;
        m_away = false;
        if (!now)
            return;
        revealInScrollAreas(now, m_margin);
        for (QWidget *w = now->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(w); area && area->widget() && area->widget()->isAncestorOf(now)) {
                area->widget()->installEventFilter(this);
                m_watched << area->widget();
                // What the user does to the bars, not what a program sets:
                // told once the content has moved.
                for (QScrollBar *bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
                    m_scrolls << connect(bar, &QAbstractSlider::actionTriggered, this, [this] {
                        QTimer::singleShot(0, this, [this] { m_away = m_focus && !inSight(m_focus); });
                    });
            }
        // A control that takes the keyboard as its section is built is
        // placed only when its layout runs: once more after that.
        m_soon.request();
    }

    // Whether some of `w` shows through every scroll area around it.
    static bool inSight(QWidget *w)
    {
        for (QWidget *up = w->parentWidget(); up && !up->isWindow(); up = up->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(up); area && area->widget() && area->widget()->isAncestorOf(w)) {
                const QRect at(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
                if (!area->viewport()->rect().intersects(at))
                    return false;
            }
        return true;
    }

    void reveal()
    {
        if (m_away && m_focus && inSight(m_focus))
            m_away = false;
        if (m_focus && m_focus->hasFocus() && !m_away)
            revealInScrollAreas(m_focus, m_margin);
    }

    int m_margin;
    QPointer<QWidget> m_left; // the control that lost the keyboard last
    QElapsedTimer m_leftAt;
    QPointer<QWidget> m_focus;
    bool m_away = false; // scrolled out of sight by the user
    QList<QPointer<QWidget>> m_watched;
    QList<QMetaObject::Connection> m_scrolls;
    Coalesced m_soon{this, [this] { reveal(); }};
};

} // namespace

bool heldKeyboardWithin(const QWidget *widget, int ms)
{
    if (!widget)
        return false;
    const QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == widget || widget->isAncestorOf(focus)))
        return true;
    const FocusFollower *follower = FocusFollower::current();
    return follower && follower->left(widget, ms);
}

namespace {

// A text field tells assistive tools where its caret is, what it has
// selected and what text changed as it takes the keyboard (Qt selects its
// text on a Tab) and as it loses it (the selection goes), before Qt tells
// them which control has the keyboard, and also while it does not have it
// (emptied by the program, say, just before the keyboard goes there): a
// screen reader, a moment behind, finds the field focused by then and takes
// it for the one it is on without a word, or says that the text of the
// field being left was unselected. These news are passed on only of the
// field that has the keyboard, and not while the keyboard moves: the reader
// reads the arriving field's text and caret as it says it.
class QuietWhileMoving final : public QObject {
public:
    explicit QuietWhileMoving(QObject *parent) : QObject(parent)
    {
        current() = this;
        m_before = QAccessible::installUpdateHandler(&QuietWhileMoving::pass);
    }
    ~QuietWhileMoving() override
    {
        QAccessible::installUpdateHandler(m_before);
        current() = nullptr;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const auto type = event->type();
        if ((type != QEvent::FocusIn && type != QEvent::FocusOut) || !watched->isWidgetType())
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason || reason == Qt::NoFocusReason)
            return false;
        m_quiet << static_cast<QWidget *>(watched);
        // Until the move is told (below), or its turn is over.
        QTimer::singleShot(0, this, [this] { m_quiet.clear(); });
        return false;
    }

private:
    static QuietWhileMoving *&current()
    {
        static QuietWhileMoving *quiet = nullptr;
        return quiet;
    }

    static void pass(QAccessibleEvent *event)
    {
        if (QuietWhileMoving *self = current()) {
            const auto type = event->type();
            const bool textNews = type == QAccessible::TextCaretMoved || type == QAccessible::TextSelectionChanged ||
                                  type == QAccessible::TextInserted || type == QAccessible::TextRemoved ||
                                  type == QAccessible::TextUpdated;
            if (textNews && (self->m_quiet.contains(event->object()) || !hasKeyboard(event->object())))
                return;
            if (type == QAccessible::Focus)
                self->m_quiet.clear();
            if (self->m_before) {
                self->m_before(event);
                return;
            }
        }
        // No handler before this one: the event goes its usual way, to the
        // desktop's bridge.
        const QAccessible::UpdateHandler self = QAccessible::installUpdateHandler(nullptr);
        QAccessible::updateAccessibility(event);
        QAccessible::installUpdateHandler(self);
    }

    static bool hasKeyboard(const QObject *object)
    {
        return !object || !object->isWidgetType() || static_cast<const QWidget *>(object)->hasFocus();
    }

    QAccessible::UpdateHandler m_before = nullptr;
    QList<QPointer<QObject>> m_quiet;
};

} // namespace

void keepFocusInView()
{
    static bool watching = false;
    if (watching || !qApp)
        return;
    watching = true;
    // The ring lies just outside the control.
    new FocusFollower(qApp, int(focusRingWidth) + 4);
    qApp->installEventFilter(new QuietWhileMoving(qApp));
}

namespace {

// Return and Enter on a focused button press it, as Space does: push
// buttons, tool buttons and the kit's drawn buttons alike. A menu button
// opens its menu its own way; a check box or radio button leaves Return to
// its window.
class ReturnPresses final : public QObject {
public:
    explicit ReturnPresses(QObject *parent) : QObject(parent) { current() = this; }
    ~ReturnPresses() override { current() = nullptr; }

    static ReturnPresses *&current()
    {
        static ReturnPresses *presses = nullptr;
        return presses;
    }
    // The button the keyboard pressed last, until the pointer presses.
    QPointer<const QAbstractButton> byKey;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const auto type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            byKey = nullptr;
            return false;
        }
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
            const int k = static_cast<QKeyEvent *>(event)->key();
            if (auto *b = qobject_cast<QAbstractButton *>(watched);
                b && (k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter) && b->hasFocus())
                byKey = b;
        }
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (!plain || (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter))
            return false;
        // The button the key is for, not one it passes through on its way
        // up from a child.
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button || button->window()->focusWidget() != button || !button->isEnabled() || !presses(button))
            return false;
        if (type == QEvent::ShortcutOverride) {
            // The button takes the key before any shortcut of its window.
            event->accept();
            return true;
        }
        if (!key->isAutoRepeat())
            button->click();
        return true;
    }

private:
    static bool presses(const QAbstractButton *button)
    {
        // A menu button opens its menu on Return itself.
        return !qobject_cast<const QCheckBox *>(button) && !qobject_cast<const QRadioButton *>(button) &&
               !button->inherits("Kit::MenuButton");
    }
};

} // namespace

void pressButtonsByReturn()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    qApp->installEventFilter(new ReturnPresses(qApp));
}

bool pressedByKeyboard(const QAbstractButton *button)
{
    const ReturnPresses *presses = ReturnPresses::current();
    return button && presses && presses->byKey == button;
}

QWidget *firstTabStop(QWidget *within)
{
    if (!within)
        return nullptr;
    const QWidget *window = within->window();
    for (QWidget *w = within->nextInFocusChain(); w && w != within; w = w->nextInFocusChain())
        if (within->isAncestorOf(w) && takesTab(w, window))
            return w;
    return nullptr;
}

void paintButton(QWidget *button, const QStyleOptionButton &option, qreal radius)
{
    QStylePainter p(button);
    QStyleOptionButton bare(option);
    bare.state &= ~(QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange);
    p.drawControl(QStyle::CE_PushButton, bare);
    if (option.state & QStyle::State_HasFocus)
        paintFocusRing(p, option.rect, radius);
}

void ringWhileFocused(QWidget *widget, qreal radius) { new RingOverlay(widget, radius); }

void tabThrough(QScrollArea *area)
{
    new TabThrough(area);
    ringWhileFocused(area, 6);
}

} // namespace Kit
