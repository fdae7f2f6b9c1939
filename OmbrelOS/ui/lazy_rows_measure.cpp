// The rows' making and measuring: which rows a pass makes, how the rows
// not made are counted, and each row's height at the list's width.
#include "ui/lazy_rows.h"

#include <QApplication>
#include <algorithm>
#include <memory>
#include <utility>

namespace Kit {

namespace {
// How long one turn of the event loop makes or measures rows, at most (a
// row may take a few milliseconds: a page's text is laid out whole).
constexpr qint64 kFillMSecs = 10;

// The heights of the rows of the lists gone and alive, by the lists' names:
// for one width and the fonts of the time, by the hash of the row's value.
struct Kept {
    int width = -1;
    QString fonts;
    QHash<size_t, int> heights;
};
QHash<QString, Kept> &keptByName()
{
    static QHash<QString, Kept> kept;
    return kept;
}
} // namespace

QHash<size_t, int> &LazyRows::keptHeights(int width)
{
    Kept &kept = keptByName()[objectName()];
    const QString fonts = Ruler::fontKey(this);
    if (kept.width != width || kept.fonts != fonts)
        kept = Kept{width, fonts, {}};
    return kept.heights;
}

void LazyRows::keepHeights(int width)
{
    QHash<size_t, int> &kept = keptHeights(width);
    QHash<size_t, int> now;
    now.reserve(m_rows.size());
    for (const Slot &slot : std::as_const(m_rows))
        if (slot.measuredAt == width && slot.checked)
            now.insert(slot.measuredFrom, slot.height);
    kept = std::move(now);
}

bool LazyRows::makeAndMeasure(Pass &pass, int width)
{
    const qsizetype n = m_rows.size();
    const int moved = anchorY(pass.anchor) - pass.anchorWas;
    const auto [shownFirst, shownLast] = rowsIn(pass.view, pass.view.top() + moved, pass.view.bottom() + moved);
    std::tie(pass.first, pass.last) =
        rowsIn(pass.view, pass.view.top() + moved - pass.around, pass.view.bottom() + moved + pass.around);
    if (pass.first <= pass.last) {
        pass.first = std::max<qsizetype>(pass.first - 1, 0);
        pass.last = std::min<qsizetype>(pass.last + 1, n - 1);
    }
    pass.missing = false;
    bool changed = false;
    // The rows in view, and those beside the keyboard, are made now; those
    // around, and the first and last, on the next turn of the event loop
    // (`fill`), unless they are already.
    for (qsizetype i = shownFirst; i <= shownLast; ++i)
        changed = visit(pass, i, true, width) || changed;
    for (qsizetype i : {pass.focus - 1, pass.focus, pass.focus + 1, m_forced})
        changed = visit(pass, i, true, width) || changed;
    // Nearest the view first: below and above it in turn.
    for (qsizetype below = std::max(shownLast + 1, pass.first), above = std::min(shownFirst - 1, pass.last);
         below <= pass.last || above >= pass.first; ++below, --above) {
        if (below <= pass.last)
            changed = visit(pass, below, pass.fill, width) || changed;
        if (above >= pass.first)
            changed = visit(pass, above, pass.fill, width) || changed;
    }
    for (qsizetype i : {qsizetype(0), n - 1})
        changed = visit(pass, i, pass.fill, width) || changed;
    return takeMeanHeight(width) || changed;
}

bool LazyRows::visit(Pass &pass, qsizetype index, bool make, int width)
{
    if (index < 0 || index >= m_rows.size())
        return false;
    // Filling stops after a share of a frame and goes on at the next turn.
    if (!m_rows[index].widget && (!make || (pass.fill && pass.spent.elapsed() >= kFillMSecs))) {
        pass.missing = true;
        return false;
    }
    if (!m_rows[index].widget) {
        this->make(index);
        pass.madeAny = true;
    }
    return measure(m_rows[index], width);
}

bool LazyRows::measureRest(Pass &pass, int width)
{
    if (m_restWidth != width) {
        m_restWidth = width;
        m_restFrom = 0;
    }
    if (m_restFrom >= m_rows.size())
        return false;
    QHash<size_t, int> &kept = keptHeights(width);
    const Ruler ruler(this, width);
    bool changed = false;
    for (; m_restFrom < m_rows.size(); ++m_restFrom) {
        Slot &slot = m_rows[m_restFrom];
        if (slot.widget) {
            changed = measure(slot, width) || changed;
            continue;
        }
        if (slot.measuredAt == width && slot.checked)
            continue;
        if (pass.spent.elapsed() >= kFillMSecs) {
            pass.missing = true;
            break;
        }
        const std::shared_ptr<const Value> value = m_valueOf(m_restFrom);
        const size_t hash = value->hash();
        slot.checked = true;
        if (slot.measuredAt == width && slot.measuredFrom == hash)
            continue;
        // Measured before, by this list or one of its name gone since.
        const auto known = kept.constFind(hash);
        const int height = known != kept.cend() ? *known : value->measure(ruler);
        if (known == kept.cend())
            kept.insert(hash, height);
        changed = measureValue(slot, height, hash, width) || changed;
    }
    // Every row measured: what is kept is what the list holds now.
    if (m_restFrom >= m_rows.size())
        keepHeights(width);
    return changed;
}

int LazyRows::valueHeight(qsizetype index) const
{
    if (index < 0 || index >= m_rows.size())
        return -1;
    return m_valueOf(index)->measure(Ruler(this, width()));
}

bool LazyRows::measureValue(Slot &slot, int height, size_t hash, int width)
{
    slot.measuredAt = width;
    slot.measuredFrom = hash;
    if (height == slot.height)
        return false;
    slot.height = height;
    m_tops.clear();
    return true;
}

bool LazyRows::takeMeanHeight(int width)
{
    // As first measured at this width: kept while the width stays, so that
    // rows made later move only the rows after them.
    if (m_estimateWidth == width)
        return false;
    qint64 sum = 0;
    int count = 0;
    for (const Slot &slot : std::as_const(m_rows))
        if (slot.widget && slot.measuredAt == width) {
            sum += slot.height;
            ++count;
        }
    if (count == 0)
        return false;
    m_estimate = std::max(1, int(sum / count));
    m_estimateWidth = width;
    m_tops.clear();
    return true;
}

void LazyRows::make(qsizetype index)
{
    Slot &slot = m_rows[index];
    auto made = std::make_shared<Made>();
    made->value = m_valueOf(index);
    QWidget *w = made->value->make(this);
    if (w->parentWidget() != this)
        w->setParent(this);
    slot.widget = w;
    w->installEventFilter(this);
    made->ownDescription = w->accessibleDescription();
    slot.made = made;
    tellPlace(slot, index);
    slot.measuredAt = -1;
    w->ensurePolished();
    // Its Tab stops in their order, while its widgets still follow each other
    // in the window's chain (each new widget joins the chain at its end).
    for (QWidget *c = w;;) {
        if (c->focusPolicy() & Qt::TabFocus)
            made->stops.append(c);
        c = c->nextInFocusChain();
        if (c == w || !w->isAncestorOf(c))
            break;
    }
    m_newStops = true;
}

int LazyRows::rowWidth(const QWidget *row, int width) const
{
    const int wanted = m_fill ? width : std::min(width, row->sizeHint().width());
    return std::clamp(wanted, row->minimumWidth(), row->maximumWidth());
}

int LazyRows::heightAt(QWidget *row, int width) const
{
    // As a layout would size it, were it shown (a row is measured before it
    // is first shown).
    const int wanted = row->hasHeightForWidth() ? row->heightForWidth(rowWidth(row, width)) : row->sizeHint().height();
    return std::clamp(wanted, row->minimumHeight(), row->maximumHeight());
}

bool LazyRows::measure(Slot &slot, int width)
{
    QWidget *w = slot.widget;
    if (!w || slot.measuredAt == width)
        return false;
    const int height = heightAt(w, width);
    slot.measuredAt = width;
    slot.measuredFrom = slot.made->value->hash();
    slot.checked = true;
    // How narrow the rows may get, from the first few made: a row's minimum
    // lays out every wrapping text at its narrowest, which costs more than
    // the row itself.
    if (m_widthSamples < 3) {
        ++m_widthSamples;
        if (const int widest = w->minimumSizeHint().width(); widest > m_widest) {
            m_widest = widest;
            updateGeometry();
        }
    }
    if (height == slot.height)
        return false;
    slot.height = height;
    m_tops.clear();
    return true;
}

void LazyRows::drop(Slot &slot)
{
    if (QWidget *w = slot.widget) {
        // It may be the sender of the click that led here: it goes later.
        w->hide();
        w->deleteLater();
    }
    slot.widget = nullptr;
    slot.made.reset();
}

} // namespace Kit
