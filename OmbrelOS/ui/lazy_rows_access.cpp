#include "ui/lazy_rows.h"

#include "core/text.h"
#include "ui/accessible_parent.h"

#include <QAccessibleWidget>
#include <QApplication>

// How the keyboard and assistive tools reach a long list's rows.

namespace Kit {

namespace {

// What assistive tools hear of the list: a list, whose description says how
// many rows it has, and whose children are its made rows, in order (rows
// are made in the order they come into view, and a screen reader would
// otherwise walk them in the order they were added).
class RowsAccessible final : public QAccessibleWidget {
public:
    explicit RowsAccessible(LazyRows *rows) : QAccessibleWidget(rows, QAccessible::List) {}

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Description)
            return QAccessibleWidget::text(t);
        const QString own = widget()->accessibleDescription();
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
// an item of the list, not as the plain frame it is drawn in, which a screen
// reader would call a window.
constexpr char itemProperty[] = "kitLazyRowItem";

class ItemAccessible final : public QAccessibleWidget {
public:
    explicit ItemAccessible(QWidget *row) : QAccessibleWidget(row, QAccessible::ListItem) {}
};

QAccessibleInterface *itemInterface(const QString &, QObject *object)
{
    if (object && object->isWidgetType() && object->property(itemProperty).toBool())
        return new ItemAccessible(static_cast<QWidget *>(object));
    return nullptr;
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
    const QString told = slot.ownDescription.isEmpty() ? place : slot.ownDescription + QStringLiteral(" · ") + place;
    if (slot.widget && slot.widget->accessibleDescription() != told)
        slot.widget->setAccessibleDescription(told);
}

void LazyRows::tellPlaces()
{
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].widget)
            tellPlace(m_rows[i], i);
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
        for (const QPointer<QWidget> &stop : slot.stops) {
            if (!stop)
                continue;
            if (previous)
                QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
    }
}

} // namespace Kit
