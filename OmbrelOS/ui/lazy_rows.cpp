#include "ui/lazy_rows.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QHash>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>

namespace Kit {

namespace {
// Rows made at a time: enough to fill a view, few enough to make in a frame.
constexpr qsizetype batch = 12;

bool takesTab(const QWidget *w) { return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && !w->isHidden(); }

// The controls inside `row` that Tab stops at, in the order they were made.
QList<QWidget *> stopsIn(QWidget *row)
{
    QList<QWidget *> out;
    if (takesTab(row))
        out.append(row);
    for (QWidget *w = row->nextInFocusChain(); w && w != row && row->isAncestorOf(w); w = w->nextInFocusChain())
        if (takesTab(w))
            out.append(w);
    return out;
}

int rowHeight(QWidget *row, int width)
{
    return row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height();
}
} // namespace

LazyRows::LazyRows(const QString &objectName, int spacing, QWidget *parent)
    : QWidget(parent), m_spacing(spacing), m_column(new QVBoxLayout(this)), m_rest(new QSpacerItem(0, 0))
{
    setObjectName(objectName);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(spacing);
    m_column->addItem(m_rest);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusMoved(now); });
}

void LazyRows::setRows(QList<QString> keys, Stamp stamp, Make make)
{
    // What keeps its place: the focused row, by index, when it goes.
    QWidget *focus = QApplication::focusWidget();
    qsizetype focusedRow = -1;
    for (qsizetype i = 0; focus && i < m_rows.size(); ++i)
        if (m_rows.at(i) == focus || m_rows.at(i)->isAncestorOf(focus))
            focusedRow = i;

    QHash<QString, std::pair<QWidget *, QByteArray>> old;
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        old.insert(m_keys.at(i), {m_rows.at(i), m_stamps.at(i)});
    const qsizetype wanted = std::min<qsizetype>(std::max(m_rows.size(), batch), keys.size());
    m_keys = std::move(keys);
    m_stamp = std::move(stamp);
    m_make = std::move(make);

    while (m_column->count() > 0)
        m_column->takeAt(0);
    QList<QWidget *> rows;
    QList<QByteArray> stamps;
    rows.reserve(wanted);
    stamps.reserve(wanted);
    qsizetype firstNew = wanted;
    for (qsizetype i = 0; i < wanted; ++i) {
        const auto kept = old.find(m_keys.at(i));
        QByteArray now = m_stamp(i);
        QWidget *row = nullptr;
        if (kept != old.end() && kept->second == now) {
            row = kept->first;
            old.erase(kept);
        } else {
            row = m_make(i, this);
            firstNew = std::min(firstNew, i);
        }
        rows.append(row);
        stamps.append(std::move(now));
        m_column->addWidget(row);
    }
    m_column->addItem(m_rest);
    for (auto it = old.cbegin(); it != old.cend(); ++it) {
        QWidget *gone = it->first;
        gone->hide();
        gone->setParent(nullptr);
        gone->deleteLater();
    }
    const bool reordered = [&] {
        for (qsizetype i = 0; i < std::min(rows.size(), m_rows.size()); ++i)
            if (rows.at(i) != m_rows.at(i))
                return true;
        return false;
    }();
    m_rows = std::move(rows);
    m_stamps = std::move(stamps);
    for (QWidget *row : std::as_const(m_rows))
        row->show();
    m_madeWidth = -1;
    chainFocus(reordered ? 0 : firstNew);
    if (focus && focusedRow >= 0 && !QApplication::focusWidget() && !m_rows.isEmpty()) {
        // The focused row changed or went: the row now in its place takes
        // the keyboard, so it is not thrown back to the window's first control.
        const QList<QWidget *> stops = stopsIn(m_rows.at(std::min(focusedRow, m_rows.size() - 1)));
        if (!stops.isEmpty())
            stops.first()->setFocus(Qt::OtherFocusReason);
    }
    updateRest();
    m_fill.request();
}

QWidget *LazyRows::row(qsizetype index)
{
    if (index < 0 || index >= m_keys.size())
        return nullptr;
    makeUpTo(index + 1);
    return m_rows.at(index);
}

void LazyRows::makeUpTo(qsizetype count)
{
    count = std::min(count, m_keys.size());
    const qsizetype from = m_rows.size();
    if (count <= from)
        return;
    m_column->removeItem(m_rest);
    for (qsizetype i = from; i < count; ++i) {
        QWidget *row = m_make(i, this);
        m_rows.append(row);
        m_stamps.append(m_stamp(i));
        m_column->addWidget(row);
        row->show();
        if (m_madeWidth > 0)
            m_madeHeight += m_spacing + rowHeight(row, m_madeWidth);
    }
    m_column->addItem(m_rest);
    chainFocus(from);
    updateRest();
}

// The room of the rows not made yet: as much per row as the made ones take.
void LazyRows::updateRest()
{
    const qsizetype left = m_keys.size() - m_rows.size();
    int rest = 0;
    if (left > 0 && !m_rows.isEmpty()) {
        const int width = this->width() > 0 ? this->width() : sizeHint().width();
        const double each = double(madeHeight(width)) / double(m_rows.size()) + m_spacing;
        rest = int(each * double(left));
    }
    if (m_rest->sizeHint().height() != rest) {
        m_rest->changeSize(0, rest, QSizePolicy::Minimum, QSizePolicy::Fixed);
        m_column->invalidate();
        updateGeometry();
    }
}

int LazyRows::madeHeight(int width) const
{
    if (width != m_madeWidth) {
        m_madeWidth = width;
        m_madeHeight = 0;
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            m_madeHeight += (i ? m_spacing : 0) + rowHeight(m_rows.at(i), width);
    }
    return m_madeHeight;
}

void LazyRows::chainFocus(qsizetype from)
{
    if (from >= m_rows.size())
        return;
    // The control before the first row changed: the one given, or the last
    // stop before this list in the window's order.
    QWidget *previous = nullptr;
    for (qsizetype i = from - 1; i >= 0 && !previous; --i)
        if (const QList<QWidget *> stops = stopsIn(m_rows.at(i)); !stops.isEmpty())
            previous = stops.last();
    if (!previous) {
        previous = m_after;
        for (QWidget *w = previousInFocusChain(); !previous && w && w != this; w = w->previousInFocusChain())
            if (takesTab(w) && !isAncestorOf(w) && w->window() == window())
                previous = w;
    }
    for (qsizetype i = from; i < m_rows.size(); ++i)
        for (QWidget *stop : stopsIn(m_rows.at(i))) {
            if (previous)
                QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
}

void LazyRows::watchScrollArea()
{
    QScrollArea *area = nullptr;
    for (QWidget *w = parentWidget(); w && !area; w = w->parentWidget())
        area = qobject_cast<QScrollArea *>(w);
    if (area == m_area)
        return;
    if (m_area) {
        m_area->viewport()->removeEventFilter(this);
        m_area->verticalScrollBar()->disconnect(this);
    }
    m_area = area;
    if (area) {
        area->viewport()->installEventFilter(this);
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_fill.request(); });
    }
}

// Makes rows until the made ones reach half a view past the bottom of the
// scrolling area's view. Outside a scrolling area every row is made.
void LazyRows::fill()
{
    watchScrollArea();
    if (m_rows.size() >= m_keys.size())
        return;
    if (!m_area) {
        makeUpTo(m_keys.size());
        return;
    }
    const int width = this->width();
    if (width <= 0 || !isVisible())
        return;
    QWidget *view = m_area->viewport();
    const int reach = view->height() + view->height() / 2;
    while (m_rows.size() < m_keys.size()) {
        const int top = mapTo(view, QPoint(0, 0)).y();
        if (top + madeHeight(width) >= reach)
            break;
        makeUpTo(m_rows.size() + batch);
    }
    updateRest();
}

void LazyRows::focusMoved(QWidget *now)
{
    if (!now || m_rows.size() >= m_keys.size() || m_rows.isEmpty())
        return;
    // The keyboard at the last row made: the next ones are made at once,
    // so that Tab goes on to them.
    QWidget *last = m_rows.last();
    if (last == now || last->isAncestorOf(now))
        makeUpTo(m_rows.size() + batch);
}

bool LazyRows::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Resize:
    case QEvent::ParentChange:
        m_fill.request();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool LazyRows::eventFilter(QObject *watched, QEvent *event)
{
    if (m_area && watched == m_area->viewport() && event->type() == QEvent::Resize)
        m_fill.request();
    return QWidget::eventFilter(watched, event);
}

} // namespace Kit
