#include "ui/lazy_rows.h"

#include "ui/focus.h"
#include "ui/kit.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <algorithm>
#include <limits>
#include <memory>
#include <tuple>
#include <utility>

namespace Kit {

QList<QWidget *> LazyRows::namedIn(QWidget *row, const QString &name)
{
    QList<QWidget *> out;
    if (row->objectName() == name)
        out.append(row);
    out.append(row->findChildren<QWidget *>(name));
    return out;
}

namespace {
// How much is made beyond what shows, at least, on either side.
constexpr int kLeastAround = 300;
// Room kept around a row that is brought into view.
constexpr int kRevealMargin = 8;

// The lists alive, for holding and releasing their measuring; the main
// thread's alone, as every widget is.
QList<LazyRows *> &liveLists()
{
    static QList<LazyRows *> lists;
    return lists;
}
bool measuringHeld = false;

} // namespace

LazyRows::LazyRows(ValueOf valueOf, const QString &objectName, int spacing, int estimate, QWidget *parent)
    : QWidget(parent), m_valueOf(std::move(valueOf)), m_spacing(spacing), m_estimate(std::max(1, estimate))
{
    // Before anything asks for the list's interface (naming it does).
    hearAsList();
    setObjectName(objectName);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    followKeyboard();
    liveLists().append(this);
}

LazyRows::~LazyRows() { liveLists().removeOne(this); }

void LazyRows::holdMeasuring(bool held)
{
    measuringHeld = held;
    if (!held)
        for (LazyRows *list : std::as_const(liveLists()))
            list->m_fillSoon.request();
}

bool LazyRows::measuring()
{
    if (measuringHeld)
        return false;
    for (const LazyRows *list : std::as_const(liveLists()))
        if (list->isVisible() && list->width() > 0 &&
            (list->m_restWidth != list->width() || list->m_restFrom < list->m_rows.size()))
            return true;
    return false;
}

// ---- Rows --------------------------------------------------------------------

QHash<QString, qsizetype> &LazyRows::index() const
{
    // Made when first asked for rather than with the rows: opening a long
    // list looks no row up by its key.
    if (!m_indexed) {
        m_index.clear();
        m_index.reserve(m_rows.size());
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            m_index.insert(key(i), i);
        m_indexed = true;
    }
    return m_index;
}

const QString &LazyRows::key(qsizetype index) const
{
    const Slot &slot = m_rows[index];
    if (!slot.keyed) {
        slot.key = m_keyOf(index);
        slot.keyed = true;
    }
    return slot.key;
}

void LazyRows::setRows(const QList<QString> &keys)
{
    setRows(keys.size(), [keys](qsizetype i) { return keys.at(i); });
}

void LazyRows::setRows(qsizetype count, KeyOf keyOf)
{
    // The row that has the keyboard keeps it in its new widget, or hands it to
    // the row that takes its place.
    const qsizetype focused = focusRow();
    QString focusName;
    qsizetype focusNth = 0;
    QPointer<QWidget> focusedWidget;
    if (focused >= 0) {
        QWidget *focus = QApplication::focusWidget();
        focusName = focus->objectName();
        focusNth = namedIn(m_rows[focused].widget, focusName).indexOf(focus);
    }
    const QString focusKey = focused >= 0 ? key(focused) : QString();

    // The rows before carry over what was found of them (their heights,
    // their widgets) by key; a list filled for the first time has nothing
    // to carry and looks nothing up.
    QHash<QString, qsizetype> oldIndex;
    if (!m_rows.isEmpty())
        oldIndex = std::move(index());
    QList<Slot> old = std::move(m_rows);
    m_index.clear();
    m_indexed = false;
    m_keyOf = std::move(keyOf);
    m_rows = QList<Slot>(count);
    for (qsizetype i = 0; i < count; ++i) {
        if (oldIndex.isEmpty())
            break;
        Slot &slot = m_rows[i];
        const auto at = oldIndex.constFind(key(i));
        if (at == oldIndex.cend())
            continue;
        Slot &was = old[*at];
        slot.height = was.height;
        slot.measuredAt = was.measuredAt;
        // Measured from the value it had: the same is checked again later.
        slot.measuredFrom = was.measuredFrom;
        slot.checked = false;
        if (!was.widget)
            continue;
        // A key met twice takes the widget once.
        if (std::shared_ptr<const Value> now = m_valueOf(i); was.made && now->same(*was.made->value)) {
            slot.widget = was.widget;
            slot.made = std::move(was.made);
            slot.checked = true;
        } else if (was.key == focusKey) {
            focusedWidget = was.widget; // goes once its successor has the keyboard
        } else {
            drop(was);
        }
        was.widget = nullptr;
    }
    for (Slot &was : old) {
        if (was.widget && was.key == focusKey && !focusedWidget)
            focusedWidget = was.widget;
        else if (was.widget)
            drop(was);
    }
    m_tops.clear();
    m_newStops = true;
    m_restFrom = 0;

    // The keyboard's row, or the one now in its place.
    qsizetype heir = -1;
    if (focused >= 0 && !m_rows.isEmpty())
        heir = std::min(indexOf(focusKey) >= 0 ? indexOf(focusKey) : focused, m_rows.size() - 1);
    m_forced = heir;
    arrange();
    tellPlaces();
    if (focusedWidget) {
        QWidget *successor = heir >= 0 ? m_rows[heir].widget.data() : nullptr;
        if (successor && successor != focusedWidget) {
            // The same control of the row in its place, else (its controls'
            // names hold their record's id) that row's first: never a control
            // further down the window, which the row going would pick.
            const QList<QWidget *> same = namedIn(successor, focusName);
            QWidget *w = same.value(std::max<qsizetype>(focusNth, 0), same.value(0));
            for (const QPointer<QWidget> &stop : m_rows[heir].stops())
                if (!w && stop && stop->isEnabled() && (stop->focusPolicy() & Qt::TabFocus) &&
                    (stop == successor || stop->isVisibleTo(successor)))
                    w = stop;
            if (w)
                w->setFocus(Qt::OtherFocusReason);
        }
        if (!successor || successor != focusedWidget)
            discard(focusedWidget);
    }
    updateGeometry();
}

QWidget *LazyRows::rowWidget(qsizetype index) const
{
    return index >= 0 && index < m_rows.size() ? m_rows[index].widget.data() : nullptr;
}

QWidget *LazyRows::reveal(qsizetype index)
{
    if (index < 0 || index >= m_rows.size())
        return nullptr;
    m_forced = index;
    arrange();
    QWidget *row = m_rows[index].widget;
    if (row) {
        revealInScrollAreas(row, kRevealMargin);
        arrange();
    }
    return m_rows[index].widget;
}

QList<QWidget *> LazyRows::madeRows() const
{
    QList<QWidget *> out;
    for (const Slot &slot : m_rows)
        if (slot.widget)
            out.append(slot.widget);
    return out;
}

bool LazyRows::settle()
{
    if (!isVisible() || width() <= 0)
        return false;
    const int was = m_reported;
    m_settling = false;
    // The rows in view, for the first frame; those around them, the ends and
    // the rows out of sight follow on the next turns.
    place(false);
    // Nothing has been on the screen yet to be kept still.
    m_pendingShift = 0;
    return m_reported != was;
}

// ---- Size --------------------------------------------------------------------

void LazyRows::computeTops() const
{
    if (!m_tops.isEmpty())
        return;
    m_tops.resize(m_rows.size() + 1);
    int y = 0;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        m_tops[i] = y;
        y += heightOf(m_rows[i]) + m_spacing;
    }
    m_tops[m_rows.size()] = m_rows.isEmpty() ? 0 : y - m_spacing;
}

int LazyRows::top(qsizetype index) const
{
    computeTops();
    return m_tops[index];
}

int LazyRows::total() const
{
    computeTops();
    return m_tops.last();
}

qsizetype LazyRows::rowAt(int y) const
{
    computeTops();
    // The last row starting at or above y.
    const auto end = m_tops.cbegin() + m_rows.size();
    const auto after = std::upper_bound(m_tops.cbegin(), end, y);
    return std::clamp<qsizetype>((after - m_tops.cbegin()) - 1, 0, std::max<qsizetype>(m_rows.size() - 1, 0));
}

int LazyRows::heightForWidth(int) const { return total(); }

QSize LazyRows::sizeHint() const { return QSize(m_widest, total()); }

QSize LazyRows::minimumSizeHint() const { return QSize(m_widest, total()); }

// ---- Events ------------------------------------------------------------------

bool LazyRows::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::ParentChange:
        // Shown, the list is laid out a moment later: rows made now would be
        // measured at a width it never has.
        watchAncestors();
        m_settling = true;
        m_firstSoon.request();
        break;
    case QEvent::Resize:
    case QEvent::Move:
        arrange();
        break;
    case QEvent::KeyPress:
        // Left alone by the control of a row that has the keyboard.
        if (walk(static_cast<QKeyEvent *>(event)))
            return true;
        break;
    case QEvent::LayoutRequest:
        // A row laid out again or changed its bounds. A row whose content
        // changed is measured again (see the filter), as is one whose height
        // lies outside its new bounds; one sized by its hint alone is cheap
        // to measure, so it always is.
        for (Slot &slot : m_rows)
            if (QWidget *w = slot.widget; w && (!w->hasHeightForWidth() || slot.height < w->minimumHeight() ||
                                                slot.height > w->maximumHeight()))
                slot.measuredAt = -1;
        arrange();
        return true;
    default:
        break;
    }
    return QWidget::event(event);
}

bool LazyRows::eventFilter(QObject *watched, QEvent *event)
{
    if (watched->parent() == this) {
        // A row's content changed (a group opened, a text grew): it is
        // measured again when the list next lays out, which its layout asks
        // for right after. Rows shown for the first time ask for nothing.
        if (event->type() == QEvent::LayoutRequest)
            for (Slot &slot : m_rows)
                if (slot.widget == watched)
                    slot.measuredAt = -1;
        return false;
    }
    // An area around scrolled (its content moved) or changed its size. The
    // window moving on the desktop moves nothing within it.
    if ((event->type() == QEvent::Move && !static_cast<QWidget *>(watched)->isWindow()) ||
        event->type() == QEvent::Resize)
        arrange();
    return false;
}

void LazyRows::watchAncestors()
{
    for (const QPointer<QWidget> &w : std::as_const(m_ancestors))
        if (w)
            w->removeEventFilter(this);
    m_ancestors.clear();
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_ancestors.append(w);
        if (w->isWindow())
            break;
    }
}

QRect LazyRows::band() const
{
    if (!isVisible())
        return {};
    // Up and down, only the window and the areas that scroll that way cut
    // what shows; the widgets between are laid out round their content.
    int top = std::numeric_limits<int>::min() / 4, bottom = std::numeric_limits<int>::max() / 4;
    for (const QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        const auto *area = w->parentWidget() ? qobject_cast<const QAbstractScrollArea *>(w->parentWidget()) : nullptr;
        const bool cuts = w->isWindow() ||
                          (area && area->viewport() == w && area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff);
        if (cuts) {
            const int y = -mapTo(w, QPoint(0, 0)).y();
            top = std::max(top, y);
            bottom = std::min(bottom, y + w->height() - 1);
        }
        if (w->isWindow())
            break;
    }
    if (bottom < top)
        return {};
    return QRect(0, top, width(), bottom - top + 1);
}

// ---- Making and placing ------------------------------------------------------

void LazyRows::arrange(bool fill)
{
    // Rows measured on a turn of their own (far from the view) move what
    // shows back at once, so that it never moves, not even for a frame;
    // a scroll or a layout moving the list is left to end first.
    const bool moved = place(fill);
    if (moved) {
        if (fill)
            shift();
        else
            m_shiftSoon.request();
    }
}

bool LazyRows::place(bool fill)
{
    if (m_arranging || m_settling || !isVisible() || width() <= 0)
        return false;
    const QScopedValueRollback guard(m_arranging, true);
    const int width = this->width();

    Pass pass;
    pass.fill = fill;
    pass.view = band();
    QAbstractScrollArea *area = scrollingArea();
    if (!area)
        m_pendingShift = 0;
    if (!pass.view.isEmpty())
        pass.view.translate(0, m_pendingShift);
    pass.around = std::max(pass.view.height(), kLeastAround);
    pass.anchor = anchorFor(pass.view);
    pass.anchorWas = pass.anchor.kind == Anchor::Kind::end ? shownEnd() : anchorY(pass.anchor);
    pass.focus = focusRow();
    pass.spent.start();
    // Measuring moves rows: look again, the view following the row at its
    // top, until the rows in view stay.
    for (int round = 0; round < 4 && makeAndMeasure(pass, width); ++round)
        m_tops.clear();
    // The rows far from the view once those around it are made: the list's
    // height is soon that of every row.
    if (measuringHeld) {
        // Released, every list fills again.
    } else if (pass.fill && !pass.missing) {
        if (measureRest(pass, width))
            m_tops.clear();
    } else if (m_restWidth != width || m_restFrom < m_rows.size()) {
        pass.missing = true;
    }
    placeRows(pass, width);

    if (pass.madeAny || m_newStops)
        orderTabStops();
    if (pass.missing)
        m_fillSoon.request();
    if (total() != m_reported) {
        m_reported = total();
        updateGeometry();
    }
    // Rows above the view took their measured height: what shows stays put,
    // once the area around has taken in the new height.
    if (pass.anchor.kind != Anchor::Kind::none && area) {
        if (const int moved = anchorY(pass.anchor) - pass.anchorWas; moved != 0) {
            m_pendingShift += moved;
            return true;
        }
    }
    return false;
}

LazyRows::Anchor LazyRows::anchorFor(const QRect &view) const
{
    if (view.isEmpty() || m_rows.isEmpty() || view.top() < 0)
        return {};
    // A view that shows the list's end keeps showing it whole: the last row
    // measured taller than it was counted pushes what is above it up.
    if (view.bottom() >= shownEnd() - 1)
        return {Anchor::Kind::end, -1};
    return {Anchor::Kind::row, rowAt(view.top())};
}

int LazyRows::shownEnd() const
{
    // Rows measured since the list was last laid out have not moved its end
    // on the screen yet (unless the scroll that follows them is under way).
    if (m_pendingShift == 0 && height() > 0)
        return std::min(total(), height());
    return total();
}

int LazyRows::anchorY(const Anchor &anchor) const
{
    switch (anchor.kind) {
    case Anchor::Kind::row:
        return top(anchor.row);
    case Anchor::Kind::end:
        return total();
    case Anchor::Kind::none:
        break;
    }
    return 0;
}

std::pair<qsizetype, qsizetype> LazyRows::rowsIn(const QRect &view, int from, int to) const
{
    if (view.isEmpty() || m_rows.isEmpty() || to < 0 || from >= total())
        return {0, -1};
    return {rowAt(from), rowAt(to)};
}

void LazyRows::placeRows(const Pass &pass, int width)
{
    const qsizetype n = m_rows.size();
    const auto wanted = [&](qsizetype i) {
        return (i >= pass.first && i <= pass.last) || i == 0 || i == n - 1 ||
               (pass.focus >= 0 && std::abs(i - pass.focus) <= 1) || i == m_forced;
    };
    for (qsizetype i = 0; i < n; ++i) {
        Slot &slot = m_rows[i];
        if (!slot.widget)
            continue;
        if (!wanted(i)) {
            drop(slot);
            continue;
        }
        QWidget *w = slot.widget;
        const QRect place(0, top(i), rowWidth(w, width), heightOf(slot));
        if (w->geometry() != place)
            w->setGeometry(place);
        if (w->isHidden())
            w->show();
    }
}

QAbstractScrollArea *LazyRows::scrollingArea() const
{
    for (QWidget *w = parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w);
            area && area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && area->viewport()->isAncestorOf(this))
            return area;
    return nullptr;
}

void LazyRows::shift()
{
    QAbstractScrollArea *area = scrollingArea();
    if (!area || m_pendingShift == 0) {
        m_pendingShift = 0;
        return;
    }
    QScrollBar *bar = area->verticalScrollBar();
    // The layouts between the list and the area take in its new height now,
    // innermost first, each posting to the next as it does.
    if (height() != total())
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            QCoreApplication::sendPostedEvents(w, QEvent::LayoutRequest);
            if (w == area)
                break;
        }
    if (!scrollingArea() || m_pendingShift == 0)
        return;
    const int target = bar->value() + m_pendingShift;
    // The area takes in the list's new height a turn or two later: past the
    // end of its range, the scroll waits for the range to change once, then
    // goes as far as it can (at the end of the list what shows may move).
    if (target > bar->maximum() && height() != total() && !m_rangeWatch) {
        m_rangeWatch = connect(bar, &QScrollBar::rangeChanged, this, [this] {
            disconnect(std::exchange(m_rangeWatch, {}));
            applyShift();
        });
        return;
    }
    applyShift();
}

void LazyRows::applyShift()
{
    disconnect(std::exchange(m_rangeWatch, {}));
    const int by = std::exchange(m_pendingShift, 0);
    if (QAbstractScrollArea *area = scrollingArea(); area && by != 0)
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + by);
}


} // namespace Kit
