#include "ui/lazy_rows.h"

#include "core/text.h"
#include "ui/accessible_parent.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <algorithm>

// How the keyboard and assistive tools reach a long list's rows.

namespace Kit {

namespace {

// What assistive tools hear of the list: a list named by how many rows it
// has (after the name the view gave it), whose children are its made rows,
// in order (rows are made in the order they come into view, and a screen
// reader would otherwise walk them in the order they were added). A reader
// that counts a list's items counts its children, the few rows made: the
// rows are therefore no items of it but plain groups, which it passes
// silently, and the name says the real count.
class RowsAccessible final : public QAccessibleWidget {
public:
    explicit RowsAccessible(LazyRows *rows) : QAccessibleWidget(rows, QAccessible::List) {}

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        const QString own = widget()->accessibleName();
        const QString count = LazyRows::countText(rows()->count());
        return own.isEmpty() ? count : own + QStringLiteral(" · ") + count;
    }
    int childCount() const override { return int(rows()->madeRows().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> made = rows()->madeRows();
        return index >= 0 && index < made.size() ? QAccessible::queryAccessibleInterface(made.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(rows()->madeRows().indexOf(qobject_cast<QWidget *>(child->object()))) : -1;
    }

private:
    LazyRows *rows() const { return static_cast<LazyRows *>(widget()); }
};
// A row that is not a control of its own (a card holding a few) is heard as
// a group, which a screen reader passes without a word while it has no
// name, and not as the plain frame it is drawn in, which it would call a
// window.
constexpr char itemProperty[] = "kitLazyRowItem";

class ItemAccessible final : public QAccessibleWidget {
public:
    explicit ItemAccessible(QWidget *row) : QAccessibleWidget(row, QAccessible::Grouping) {}
};

QAccessibleInterface *itemInterface(const QString &, QObject *object)
{
    if (object && object->isWidgetType() && object->property(itemProperty).toBool())
        return new ItemAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

// The place a row's control was told, while it has the keyboard.
constexpr char toldPlaceProperty[] = "kitLazyRowToldPlace";
const QString placeSeparator = QStringLiteral(" · ");

// Whether the keyboard can go to `w`, a control of a shown row.
bool takesKeyboard(const QWidget *w, const QWidget *row)
{
    return w && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && (w == row || w->isVisibleTo(row));
}


void hearAsItem(QWidget *row)
{
    if (row->property(itemProperty).isValid())
        return;
    const bool item = !(row->focusPolicy() & Qt::TabFocus);
    row->setProperty(itemProperty, item);
    if (!item)
        return;
    static const bool installed = (QAccessible::installFactory(itemInterface), true);
    (void)installed;
    remakeAccessible<ItemAccessible>(row);
}
} // namespace

void LazyRows::hearAsList() { installAccessible<LazyRows, RowsAccessible>(); }

void LazyRows::followKeyboard()
{
    // The keyboard moving into a row brings the rows beside it, and the
    // control it reaches says the row's place. The place stays on the
    // control after the keyboard leaves, kept up to date as rows come and
    // go: a screen reader lagging behind the keys still reads it there when
    // it says the control, a second or more after the keyboard arrived.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && isAncestorOf(now)) {
            arrange();
            tellFocusPlace(now);
        }
    });
}

QString LazyRows::countText(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 item") : Text::locale().toString(count) + QStringLiteral(" itens");
}

QString LazyRows::placeText(qsizetype index, qsizetype count)
{
    return Text::locale().toString(index + 1) + QStringLiteral(" de ") + Text::locale().toString(count);
}

void LazyRows::tellPlace(Slot &slot, qsizetype index)
{
    if (slot.widget)
        hearAsItem(slot.widget);
    const QString place = placeText(index, m_rows.size());
    const QString own = slot.made ? slot.made->ownDescription : QString();
    const QString told = own.isEmpty() ? place : own + QStringLiteral(" · ") + place;
    if (slot.widget && slot.widget->accessibleDescription() != told)
        slot.widget->setAccessibleDescription(told);
}

void LazyRows::tellPlaces()
{
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (QWidget *row = m_rows[i].widget) {
            tellPlace(m_rows[i], i);
            // The controls that were told a place before.
            for (QWidget *control : row->findChildren<QWidget *>())
                if (control->property(toldPlaceProperty).isValid())
                    tellFocusPlace(control);
        }
    if (QWidget *focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        tellFocusPlace(focus);
}

void LazyRows::tellFocusPlace(QWidget *focus)
{
    const qsizetype row = rowOf(focus);
    // A row that is a control of its own says its place already.
    if (row < 0 || m_rows[row].widget == focus)
        return;
    const QString place = placeText(row, m_rows.size());
    const QString told = focus->property(toldPlaceProperty).toString();
    if (told == place)
        return;
    // The place it was told before comes off and the new one goes on in one
    // change: a reader says each change of the control it is on.
    QString own = focus->accessibleDescription();
    if (!told.isEmpty()) {
        if (own == told)
            own.clear();
        else if (own.endsWith(placeSeparator + told))
            own.chop(placeSeparator.size() + told.size());
    }
    focus->setProperty(toldPlaceProperty, place);
    focus->setAccessibleDescription(own.isEmpty() ? place : own + placeSeparator + place);
}

bool LazyRows::walk(QKeyEvent *key)
{
    const int k = key->key();
    if (k != Qt::Key_PageDown && k != Qt::Key_PageUp && k != Qt::Key_Home && k != Qt::Key_End)
        return false;
    // Shift selects, in the fields that take these keys; Ctrl+Home and
    // Ctrl+End go to the ends as Home and End do.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier && modifiers != Qt::ControlModifier)
        return false;
    QWidget *focus = QApplication::focusWidget();
    const qsizetype from = rowOf(focus);
    if (from < 0)
        return false;
    const qsizetype last = m_rows.size() - 1;
    // A page is what the view shows of the list.
    const QRect view = band();
    const int page = std::max(view.isEmpty() ? m_estimate : view.height(), 1);
    qsizetype to = from;
    switch (k) {
    case Qt::Key_Home:
        to = 0;
        break;
    case Qt::Key_End:
        to = last;
        break;
    case Qt::Key_PageDown:
        to = std::max(from + 1, rowAt(top(from) + page));
        break;
    default: {
        // The first row that lies whole within the page above.
        const int y = top(from) - page;
        qsizetype above = y <= 0 ? 0 : rowAt(y);
        if (top(above) < y)
            ++above;
        to = std::min(from - 1, above);
        break;
    }
    }
    to = std::clamp<qsizetype>(to, 0, last);
    if (to == from)
        return true;

    // The same control of the row reached: by its name, else by its place
    // among the row's Tab stops (names that hold a record's id differ).
    const Slot &was = m_rows[from];
    const QString name = focus->objectName();
    const qsizetype nthNamed = name.isEmpty() ? -1 : namedIn(was.widget, name).indexOf(focus);
    qsizetype nthStop = -1;
    const QList<QPointer<QWidget>> &wasStops = was.stops();
    for (qsizetype i = 0; i < wasStops.size(); ++i)
        if (wasStops[i] == focus)
            nthStop = i;
    QWidget *row = reveal(to);
    if (!row)
        return true;
    const Slot &reached = m_rows[to];
    QWidget *target = nullptr;
    if (nthNamed >= 0)
        target = namedIn(row, name).value(nthNamed);
    const QList<QPointer<QWidget>> &reachedStops = reached.stops();
    if (!takesKeyboard(target, row) && nthStop >= 0 && !reachedStops.isEmpty())
        target = reachedStops.value(std::min(nthStop, reachedStops.size() - 1));
    if (!takesKeyboard(target, row)) {
        target = nullptr;
        for (const QPointer<QWidget> &stop : reachedStops)
            if (!target && takesKeyboard(stop, row))
                target = stop;
    }
    if (target)
        target->setFocus(Qt::OtherFocusReason);
    return true;
}

qsizetype LazyRows::focusRow() const { return rowOf(QApplication::focusWidget()); }

qsizetype LazyRows::rowOf(const QWidget *w) const
{
    if (!w || !isAncestorOf(w))
        return -1;
    const QWidget *row = w;
    while (row->parentWidget() != this)
        row = row->parentWidget();
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].widget == row)
            return i;
    return -1;
}

void LazyRows::orderTabStops()
{
    m_newStops = false;
    // The control before the list in Tab order, outside it.
    QWidget *previous = nullptr;
    for (QWidget *w = previousInFocusChain(); w && w != this && !w->isWindow(); w = w->previousInFocusChain()) {
        if (isAncestorOf(w))
            continue;
        if (w->focusPolicy() & Qt::TabFocus) {
            previous = w;
            break;
        }
    }
    for (const Slot &slot : std::as_const(m_rows)) {
        if (!slot.widget)
            continue;
        for (const QPointer<QWidget> &stop : slot.stops()) {
            if (!stop)
                continue;
            if (previous)
                QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
    }
}

} // namespace Kit
