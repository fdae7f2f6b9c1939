/*
 * Wraps items into lines, with one routine, arrange(), both measuring and placing them.
 * heightForWidth() runs it without placing and setGeometry() runs it with placing, so the height
 * promised to the parent layout matches the lines drawn at the same width. Empty items, such as
 * those of hidden widgets, take no room in any of the sizes.
 */
#include "ui/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace Kit {

FlowLayout::FlowLayout(QWidget *parent, int spacing, int lineSpacing) : QLayout(parent), m_lineSpacing(lineSpacing)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
}

// The layout owns its items, not the widgets they wrap, which belong to their parent widget.
FlowLayout::~FlowLayout()
{
    for (const Entry &e : std::as_const(m_items))
        delete e.item;
}

void FlowLayout::addWidget(QWidget *widget, bool fill)
{
    addChildWidget(widget);
    m_items.append({new QWidgetItem(widget), fill});
    invalidate();
}

void FlowLayout::addItem(QLayoutItem *item) { m_items.append({item, false}); }

int FlowLayout::count() const { return int(m_items.size()); }

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index).item : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    // The item leaves the list without being deleted: the caller owns it from here.
    return m_items.takeAt(index).item;
}

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }

bool FlowLayout::hasHeightForWidth() const { return true; }

// The zero height does no harm, as arrange() reads only the width and the top left corner.
int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::minimumSize() const
{
    // As narrow as its widest item, every item on a line of its own.
    QSize least;
    for (const Entry &e : m_items)
        if (!e.item->isEmpty())
            least = least.expandedTo(e.item->minimumSize());
    const QMargins m = contentsMargins();
    return least + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // All of it on one line.
    int width = 0, height = 0, n = 0;
    for (const Entry &e : m_items) {
        if (e.item->isEmpty())
            continue;
        const QSize s = e.item->sizeHint();
        width += s.width() + (n++ > 0 ? spacing() : 0);
        height = std::max(height, s.height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Fills a line until the next item does not fit, then finishes it. With 200 pixels, a spacing of 8
// and items of 90, 90 and 60, the second starts at 98 and ends at 188; only 4 are left for the
// third, which opens a new line.
int FlowLayout::arrange(const QRect &rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int across = std::max(area.width(), 1);
    struct Placed {
        QLayoutItem *item;
        int x, width, height;
    };
    // Items wait here because their vertical place depends on the tallest of the line, known only
    // once the line is complete.
    QList<Placed> line;
    int y = area.top();
    // Lays the finished line out, its items centred on it, and moves down.
    const auto finish = [&] {
        if (line.isEmpty())
            return;
        int tall = 0;
        for (const Placed &p : std::as_const(line))
            tall = std::max(tall, p.height);
        if (place)
            for (const Placed &p : std::as_const(line))
                p.item->setGeometry(QRect(p.x, y + (tall - p.height) / 2, p.width, p.height));
        y += tall + m_lineSpacing;
        line.clear();
    };
    int x = area.left();
    for (const Entry &e : m_items) {
        QLayoutItem *item = e.item;
        if (item->isEmpty())
            continue;
        // Capped at the line's width, so an oversized item is narrowed to fit and the clamp below
        // never gets a lower bound above its upper one.
        const int least = std::min(item->minimumSize().width(), across);
        int width = std::clamp(item->sizeHint().width(), least, across);
        // A filling item (a wrapped note) stays on the line where what is
        // left holds it in two lines or fewer.
        const int wants = e.fill ? std::max(least, std::min(item->sizeHint().width() / 2, across)) : width;
        const int gap = line.isEmpty() ? 0 : spacing();
        // For a filling item that asks for 300 on a 400-pixel line, wants is 150: after an item of
        // 100 it has 292 left and stays, after one of 260 it has 132 and moves down.
        const int left = area.left() + across - x - gap;
        if (!line.isEmpty() && left < wants) {
            finish();
            x = area.left();
        }
        // Asked again because finish() may just have emptied the line, and a line's first item has
        // no gap.
        const int start = x + (line.isEmpty() ? 0 : gap);
        if (e.fill)
            width = area.left() + across - start;
        const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
        line.append({item, start, width, height});
        x = start + width;
    }
    finish();
    // Each finished line added a spacing below it, so the last one is taken off: lines of 30 and
    // 20 with 8 between use 58.
    const int used = y == area.top() ? 0 : y - m_lineSpacing - area.top();
    const QMargins m = contentsMargins();
    return used + m.top() + m.bottom();
}

} // namespace Kit
