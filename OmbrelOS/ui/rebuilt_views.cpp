#include "ui/kit.h"

#include "ui/lazy_rows.h"

#include <QAccessible>
#include <QApplication>
#include <QBoxLayout>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <optional>

namespace Kit {

// ---- Rebuilt views -----------------------------------------------------

namespace {

// Takes the keyboard from `focus` without telling assistive tools that it
// has it. Qt's clearFocus() reports a focus event for the widget it takes
// the keyboard from, which the desktop's bridge passes on as that widget
// gaining it: a screen reader would say again the control the user just
// pressed, about to be deleted with its old body, before the new body's
// control takes the keyboard.
void dropFocusQuietly(QWidget *focus)
{
    static QWidget *dropping = nullptr;
    static QAccessible::UpdateHandler passOn = nullptr;
    dropping = focus;
    passOn = QAccessible::installUpdateHandler([](QAccessibleEvent *event) {
        if (event->type() == QAccessible::Focus && event->object() == dropping)
            return;
        if (passOn) {
            passOn(event);
            return;
        }
        // No handler before this one: the event goes its usual way, to the bridge.
        const QAccessible::UpdateHandler self = QAccessible::installUpdateHandler(nullptr);
        QAccessible::updateAccessibility(event);
        QAccessible::installUpdateHandler(self);
    });
    focus->clearFocus();
    QAccessible::installUpdateHandler(passOn);
    dropping = nullptr;
}

// The keyboard focus inside a body being replaced goes, once the new body
// shows, to the widget of the same name in it (the same one of several of
// that name): a key that rebuilds the view leaves the user where they were.
// A control in a row of a lazy list goes to the same control of the row of
// the same record, made for it. When that one no longer takes the keyboard
// (its row is gone, or the action that rebuilt the view disabled it), the
// next of that name that does takes it, else the one before (the next row,
// else the row that now ends the list), else the control that came after it
// in the old body (the first of those that the new body still has and that
// takes the keyboard), else the one that came before it (the nearest
// first), else the body's first control, else the nearest control around
// the body that takes Tab (the list itself): never the window's first
// control, far from where the user was.
//
// The same holds for the control a window gives the keyboard back to when
// the sheet or the alert in front of it closes, however often the view is
// rebuilt meanwhile: the place the user left is kept until they are back.
class FocusKeeper : public QObject {
public:
    struct Place {
        QString name;
        qsizetype nth = 0;
    };
    // A control in a row of a lazy list: the list, the row's record and
    // index, and the control within the row.
    struct RowPlace {
        Place list;
        QString key;
        qsizetype row = 0;
        Place inner;
    };
    struct Where {
        Place at;
        QList<Place> after, before; // the nearest first
        std::optional<RowPlace> row;
        QElapsedTimer since; // when the user was there
    };

    FocusKeeper(QWidget *body, Where where) : QObject(body), m_body(body), m_where(std::move(where))
    {
        setObjectName(QLatin1String(keeperName));
        body->installEventFilter(this);
    }

    static constexpr char keeperName[] = "kitFocusKeeper";

    const Where &where() const { return m_where; }
    // Whether the user is back at the place kept (or the keeper gave up).
    bool done() const { return m_done; }
    // Another body has taken the place over.
    void retire()
    {
        m_done = true;
        deleteLater();
    }

    static bool takesKeyboard(const QWidget *w, const QWidget *body)
    {
        return w->isEnabled() && w->isVisibleTo(body) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
    }

    // Where `w` is in `root`: its name and which of that name it is.
    static Place placeOf(QWidget *w, const QWidget *root)
    {
        return {w->objectName(), root->findChildren<QWidget *>(w->objectName()).indexOf(w)};
    }

    // The widgets named `name` in `root`, `root` first when it is one.
    static QList<QWidget *> named(const QWidget *root, const QString &name)
    {
        QList<QWidget *> out;
        if (root->objectName() == name)
            out.append(const_cast<QWidget *>(root));
        out.append(root->findChildren<QWidget *>(name));
        return out;
    }

    // Where the user is, told by the control that has the keyboard in `old`.
    static Where whereOf(QWidget *focus, QWidget *old)
    {
        Where where{placeOf(focus, old), {}, {}, std::nullopt, {}};
        where.since.start();
        // The named controls after it and before it, in the order Tab takes.
        const auto around = [&](QList<Place> &into, QWidget *(QWidget::*step)() const) {
            for (QWidget *w = (focus->*step)(); w && w != focus && w != old->window(); w = (w->*step)())
                if (old->isAncestorOf(w) && !w->objectName().isEmpty() && takesKeyboard(w, old))
                    into.append(placeOf(w, old));
        };
        around(where.after, &QWidget::nextInFocusChain);
        around(where.before, &QWidget::previousInFocusChain);
        for (QWidget *w = focus->parentWidget(); w && w != old; w = w->parentWidget())
            if (auto *list = qobject_cast<LazyRows *>(w)) {
                const qsizetype row = list->rowOf(focus);
                if (row >= 0)
                    where.row = RowPlace{placeOf(list, old), list->keyAt(row), row,
                                         {focus->objectName(), named(list->rowWidget(row), focus->objectName()).indexOf(focus)}};
                break;
            }
        return where;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            if (watched == m_body && !m_asked) {
                // A lazy list shown with the body makes its rows a turn later.
                m_asked = true;
                QTimer::singleShot(0, this, [this] { settle(); });
            }
            break;
        case QEvent::WindowActivate:
            if (watched == m_body->window() && m_exact)
                retire();
            break;
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
            // The user goes on from where the keyboard went.
            if (watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == m_body->window() &&
                m_body->window()->isActiveWindow())
                retire();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void settle()
    {
        // Replaced meanwhile (the body after it took the place over), or
        // no longer on screen: the user is elsewhere.
        if (!m_body->isVisible()) {
            retire();
            return;
        }
        if (QWidget *next = successor(m_exact))
            next->setFocus(Qt::OtherFocusReason);
        QWidget *window = m_body->window();
        if (window->isActiveWindow() && m_exact) {
            retire();
            return;
        }
        // The place is kept for a rebuild before the window is back in front,
        // and, when the control itself was not there (its list still
        // loading), for a rebuild soon after that brings it, until the user
        // goes on.
        window->installEventFilter(this);
        if (!m_exact)
            qApp->installEventFilter(this);
    }

    // `exact` tells whether it is the control itself, in the new body.
    QWidget *successor(bool &exact) const
    {
        QWidget *body = m_body;
        exact = false;
        if (m_where.row)
            if (QWidget *w = inRow(*m_where.row, exact))
                return w;
        const Place &at = m_where.at;
        const QList<QWidget *> same = body->findChildren<QWidget *>(at.name);
        exact = !m_where.row && at.nth < same.size() && takesKeyboard(same.at(at.nth), body);
        for (qsizetype i = at.nth; i < same.size(); ++i)
            if (takesKeyboard(same.at(i), body))
                return same.at(i);
        for (qsizetype i = std::min(at.nth, same.size()) - 1; i >= 0; --i)
            if (takesKeyboard(same.at(i), body))
                return same.at(i);
        for (const QList<Place> *near : {&m_where.after, &m_where.before})
            for (const Place &p : *near)
                if (QWidget *w = body->findChildren<QWidget *>(p.name).value(p.nth); w && takesKeyboard(w, body))
                    return w;
        for (QWidget *w = body->nextInFocusChain(); w && w != body; w = w->nextInFocusChain()) {
            if (!body->isAncestorOf(w))
                continue;
            if (takesKeyboard(w, body))
                return w;
        }
        for (QWidget *w = body->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
            if (w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus))
                return w;
        return nullptr;
    }

    // The same control of the same record's row, made for it, or of the row
    // now in its place.
    QWidget *inRow(const RowPlace &place, bool &exact) const
    {
        auto *list = qobject_cast<LazyRows *>(m_body->findChildren<QWidget *>(place.list.name).value(place.list.nth));
        if (!list || list->count() == 0)
            return nullptr;
        qsizetype i = list->indexOf(place.key);
        exact = i >= 0;
        if (i < 0)
            i = std::min(place.row, list->count() - 1);
        QWidget *row = list->reveal(i);
        if (!row)
            return nullptr;
        const QList<QWidget *> same = named(row, place.inner.name);
        QWidget *w = same.value(place.inner.nth, same.value(0));
        if (w && takesKeyboard(w, m_body))
            return w;
        exact = false;
        return nullptr;
    }

    QWidget *m_body; // the parent
    Where m_where;
    bool m_asked = false;
    bool m_exact = false;
    bool m_done = false;
};

void keepFocus(QWidget *old, QWidget *body)
{
    // A place still kept for the user, who has not been back since.
    auto *kept = static_cast<FocusKeeper *>(
        old->findChild<QObject *>(QLatin1String(FocusKeeper::keeperName), Qt::FindDirectChildrenOnly));
    if (kept && !kept->done() && kept->where().since.elapsed() < 5000) {
        new FocusKeeper(body, kept->where());
        kept->retire();
        if (QWidget *focus = old->window()->focusWidget(); focus && old->isAncestorOf(focus))
            dropFocusQuietly(focus);
        return;
    }
    // The control that has the keyboard, or the one the window gives it back
    // to once the sheet or alert in front of it closes.
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !old->isAncestorOf(focus)) {
        QWidget *window = old->window();
        focus = window->isActiveWindow() ? nullptr : window->focusWidget();
    }
    if (!focus || !old->isAncestorOf(focus) || focus->objectName().isEmpty())
        return;
    FocusKeeper::Where where = FocusKeeper::whereOf(focus, old);
    if (where.at.nth < 0)
        return;
    new FocusKeeper(body, std::move(where));
    // Hiding the old body would hand the keyboard to the window's next
    // control, which a screen reader would announce before the new body
    // takes it back: it has none in between.
    dropFocusQuietly(focus);
}

} // namespace

QVBoxLayout *freshBody(QLayout *holder, QWidget *old, QWidget *parent, int spacing)
{
    auto *body = new QWidget(parent);
    if (old) {
        keepFocus(old, body);
        holder->removeWidget(old);
        discard(old);
    }
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

void clearRows(QLayout *list)
{
    while (QLayoutItem *item = list->takeAt(0)) {
        if (QWidget *w = item->widget())
            discard(w);
        delete item;
    }
}

} // namespace Kit
