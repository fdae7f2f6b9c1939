#include "dashboard/views/task_card.h"

#include "dashboard/views/task_card_look.h"
#include "ui/lines_label.h"
#include "ui/record_text.h"
#include "ui/text_size.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>
#include <QTimer>
#include <algorithm>
#include <utility>

using namespace TaskCardLook;

// ---- Layout --------------------------------------------------------------

// A board's column is never narrower than its least width at the text's
// size: where four of them lack the room (larger text, a narrow section) the
// board stands in two rows of two, so a card's lines do not wrap to a word
// or two each and make it taller than the window.
bool TaskCards::twoRows(int width) const
{
    return m_mode == Mode::board && (width - 3 * columnGap) / 4 < Kit::textScaled(120);
}

int TaskCards::columnWidth(int width) const
{
    if (m_mode == Mode::list)
        return std::max(width, 1);
    if (twoRows(width))
        return std::max((width - columnGap) / 2, 1);
    return std::max((width - 3 * columnGap) / 4, 1);
}

int TaskCards::columnLeft(int col, int width) const
{
    return (twoRows(width) ? col % 2 : col) * (columnWidth(width) + columnGap);
}

int TaskCards::columnTop(int col) const { return col >= 2 ? rowTop() : 0; }

// Where a column of the first row ends: exact once it is laid out whole,
// until then with its cards not laid out yet at the average height.
int TaskCards::columnEnd(int col) const
{
    const double average = m_laidCount ? double(m_laidHeights) / double(m_laidCount) : 0;
    const qsizetype rest = columnSize(col) - m_laid[col];
    return m_nextY[col] + int(double(rest) * (columnSpacing + average)) + columnPadding;
}

int TaskCards::rowTop() const
{
    if (m_rowTop >= 0)
        return m_rowTop;
    return std::max(columnEnd(0), columnEnd(1)) + columnGap;
}

// The second row starts under the longer column of the first, so those two
// are laid out whole before a card of the second row is: only when one is
// wanted (painted, pointed at, reached by the keyboard, or laid out while
// idle), so a long board opens after laying out what is on screen.
void TaskCards::settleRowTop() const
{
    if (m_rowTop >= 0)
        return;
    layColumn(0, columnSize(0));
    layColumn(1, columnSize(1));
    m_rowTop = std::max(columnEnd(0), columnEnd(1)) + columnGap;
    for (int col : {2, 3})
        m_nextY[col] = m_rowTop + columnPadding + Metrics::get().headlineHeight;
}

const QFont &TaskCards::fontOf(Face face)
{
    const Metrics &m = Metrics::get();
    return face == Face::title ? m.title : face == Face::small ? m.small : m.caption;
}

const QFont &TaskCards::faceFont(Face face) const { return fontOf(face); }

const TaskCards::Wrapped::Text &TaskCards::wrapped(Face face, const QString &text, int width) const
{
    Wrapped *table = nullptr;
    for (Wrapped &w : m_wrapped)
        if (w.face == int(face) && w.width == width)
            table = &w;
    if (!table) {
        table = &m_wrapped[m_nextWrapped];
        m_nextWrapped = (m_nextWrapped + 1) % int(m_wrapped.size());
        *table = Wrapped{int(face), width, {}};
    }
    auto at = table->byText.constFind(text);
    if (at == table->byText.cend()) {
        // Every text of a card wraps whole, as the kit wraps: nothing is cut.
        const QFont &font = faceFont(face);
        const QStringList lines = Kit::wrapLines(text, font, std::max(width, 1), 0);
        at = table->byText.insert(text, {lines, Kit::linesHeight(font, std::max<qsizetype>(1, lines.size()))});
    }
    return *at;
}

int TaskCards::textHeight(Face face, const QString &text, int width) const { return wrapped(face, text, width).height; }

void TaskCards::paintText(QPainter &p, Face face, const QRect &box, const QString &text) const
{
    p.setFont(faceFont(face));
    Kit::drawLines(p, box.topLeft(), box.width(), wrapped(face, text, box.width()).lines);
}

// The owner stands beside the badge, level with it, when the name fits there
// on one line beside any badge; otherwise the name wraps across the card and
// the badge stands under it. One rule for every card, whatever its badge.
bool TaskCards::ownerBeside(const WorkArea::CardLines &l, int textWidth) const
{
    const Metrics &m = Metrics::get();
    return textHeight(Face::caption, l.owner, m.ownerWidth(textWidth)) <= m.captionHeight;
}

template <class TextHeight>
int TaskCards::heightOf(const WorkArea::CardLines &l, int textWidth, const TextHeight &textHeight)
{
    const Metrics &m = Metrics::get();
    // Every line wraps at the card's width; the block reason beside its symbol.
    const auto caption = [&](const std::optional<QString> &text, int width) {
        return text ? cardSpacing + textHeight(Face::caption, *text, width) : 0;
    };
    int h = cardMargin + textHeight(Face::title, l.title, textWidth);
    h += caption(l.parent, textWidth) + caption(l.blockReason, textWidth - m.captionHeight - 5) +
         caption(l.dependencies, textWidth) + caption(l.checklist, textWidth) + caption(l.project, textWidth);
    // The owner beside the badge, or across the card above it.
    h += cardSpacing;
    if (textHeight(Face::caption, l.owner, m.ownerWidth(textWidth)) <= m.captionHeight)
        h += m.ownerRow;
    else
        h += textHeight(Face::caption, l.owner, textWidth) + ownerGap + m.ownerRow;
    if (l.assignment)
        h += cardSpacing + textHeight(Face::small, *l.assignment, textWidth);
    h += caption(l.due, textWidth);
    h += cardSpacing + m.actionRow + cardMargin;
    return h;
}

int TaskCards::cardHeight(const Card &card, int textWidth) const
{
    return heightOf(linesOf(card), textWidth,
                    [this](Face face, const QString &text, int width) { return textHeight(face, text, width); });
}

int TaskCards::listHeight(const WorkArea::CardLines &lines, int width)
{
    // A list's one column is as wide as the list.
    return heightOf(lines, std::max(width, 1) - 2 * cardMargin, [](Face face, const QString &text, int w) {
        const QFont &font = fontOf(face);
        return Kit::linesHeight(font, std::max<qsizetype>(1, Kit::wrapLines(text, font, std::max(w, 1), 0).size()));
    });
}

// Cards are laid out lazily, column by column from the top: a board of
// thousands of tasks shows after laying out what is on screen, and each
// further card is laid out as it is first painted, pointed at or reached by
// the keyboard. The rest of each column takes the room its cards take on
// average so far until it is laid out too, a share of a frame at a time
// while the program is idle: the height is soon exact, and stays while the
// cards scroll.
void TaskCards::startLayout(int width) const
{
    m_laidWidth = width;
    const Metrics &m = Metrics::get();
    std::fill(std::begin(m_laid), std::end(m_laid), 0);
    for (int col = 0; col < 4; ++col)
        m_nextY[col] = m_mode == Mode::board ? columnPadding + m.headlineHeight : 0;
    m_laidHeights = 0;
    m_laidCount = 0;
    // Unknown until the first row is laid out whole (settleRowTop).
    m_rowTop = twoRows(width) ? -1 : 0;
}

void TaskCards::layoutFor(int width) const
{
    if (width == m_laidWidth)
        return;
    startLayout(width);
    // A few cards of each column, for the estimate of the rest; a second
    // row's wait until it is wanted.
    for (int col = 0; col < (m_rowTop < 0 ? 2 : 4); ++col)
        layColumn(col, firstLaid);
    updateHeights();
}

qsizetype TaskCards::columnSize(int col) const
{
    if (m_mode == Mode::list)
        return col == 0 ? m_cards.size() : 0;
    return m_counts[col];
}

qsizetype TaskCards::columnStart(int col) const
{
    qsizetype start = 0;
    if (m_mode == Mode::board)
        for (int c = 0; c < col; ++c)
            start += m_counts[c];
    return start;
}

void TaskCards::layColumn(int col, qsizetype count) const
{
    count = std::min(count, columnSize(col));
    if (m_laid[col] >= count || m_laidWidth < 0)
        return;
    if (col >= 2)
        settleRowTop();
    const int colWidth = columnWidth(m_laidWidth);
    const int cardWidth = m_mode == Mode::board ? colWidth - 2 * columnPadding : colWidth;
    const int x = m_mode == Mode::board ? columnLeft(col, m_laidWidth) + columnPadding : 0;
    auto *self = const_cast<TaskCards *>(this);
    const qsizetype start = columnStart(col);
    for (qsizetype i = m_laid[col]; i < count; ++i) {
        Card &c = self->m_cards[start + i];
        const int h = cardHeight(c, cardWidth - 2 * cardMargin);
        if (m_mode == Mode::board)
            m_nextY[col] += columnSpacing;
        else if (i > 0)
            m_nextY[col] += listSpacing;
        c.rect = QRect(x, m_nextY[col], cardWidth, h);
        m_nextY[col] += h;
        m_laidHeights += h;
        ++m_laidCount;
    }
    m_laid[col] = count;
}

void TaskCards::layColumnTo(int col, int y) const
{
    const qsizetype size = columnSize(col);
    if (col >= 2 && m_rowTop < 0) {
        if (y < rowTop())
            return;
        settleRowTop();
    }
    while (m_laid[col] < size && m_nextY[col] <= y)
        layColumn(col, m_laid[col] + 1);
}

void TaskCards::layThrough(qsizetype index) const
{
    layoutFor(width());
    if (index < 0 || index >= m_cards.size())
        return;
    const int col = m_cards.at(index).column;
    layColumn(col, index - columnStart(col) + 1);
    updateHeights();
}

void TaskCards::layTo(int y) const
{
    layoutFor(width());
    for (int col = 0; col < 4; ++col)
        layColumnTo(col, y);
    updateHeights();
}

void TaskCards::updateHeights() const
{
    const int before = m_height;
    const double average = m_laidCount ? double(m_laidHeights) / double(m_laidCount) : 0;
    m_height = 0;
    for (int col = 0; col < (m_mode == Mode::board ? 4 : 1); ++col) {
        const qsizetype rest = columnSize(col) - m_laid[col];
        int h = m_nextY[col];
        if (col >= 2 && m_rowTop < 0)
            h = rowTop() + columnPadding + Metrics::get().headlineHeight;
        if (m_mode == Mode::board) {
            h += int(double(rest) * (columnSpacing + average)) + columnPadding;
        } else {
            h += int(double(rest) * (listSpacing + average));
            if (m_cards.isEmpty())
                h = 0;
        }
        m_columnHeights[col] = h;
        m_height = std::max(m_height, h);
    }
    // Laid out further while painting or pointing: the layouts above take
    // the better estimate at their next pass.
    if (m_height != before && m_laidWidth == width())
        const_cast<TaskCards *>(this)->updateGeometry();
    const_cast<TaskCards *>(this)->layRestLater();
}

// The rest follows while the program is idle, for the width the cards have,
// and only while they are shown: a board left behind by another section
// waits, rather than take a share of every frame that section draws.
void TaskCards::layRestLater()
{
    if (!isVisible() || m_laidWidth != width() || m_layRest->isActive())
        return;
    for (int col = 0; col < 4; ++col)
        if (m_laid[col] < columnSize(col)) {
            m_layRest->start();
            return;
        }
}

// A share of a frame of the cards not laid out yet, now and then: the height
// is soon that of every card, and stays while the cards scroll under a
// dragged handle; showing the cards, and each commit, waits for none of it.
void TaskCards::layRest()
{
    if (m_laidWidth < 0 || m_laidWidth != width() || !isVisible())
        return;
    QElapsedTimer spent;
    spent.start();
    for (int col = 0; col < 4; ++col)
        while (m_laid[col] < columnSize(col) && spent.elapsed() < 8)
            layColumn(col, m_laid[col] + 8);
    updateHeights();
}

int TaskCards::heightForWidth(int width) const
{
    // Until a layout first gives it a size, its width is only the one every
    // new widget has (a hundred pixels), and the layouts around it try
    // others as they settle: cards laid out at any of those would have
    // every text wrapped for nothing, at a hundred pixels into many lines.
    // Where the height would be partly estimated anyway (more cards in a
    // column than are laid out first), what the cards take at one line
    // each answers them, enough to tell whether the board scrolls, and the
    // cards are laid out at the width they are given. A few cards are laid
    // out at once: their exact height costs little, and a list measuring
    // its rows before it shows them needs it.
    if (!testAttribute(Qt::WA_Resized)) {
        bool estimated = false;
        for (int col = 0; col < 4; ++col)
            estimated = estimated || columnSize(col) > firstLaid;
        if (estimated)
            return unplacedHeight(width);
    }
    // Asked for another width than its own (a layout trying the room with a
    // scroll bar and without), it answers with the height it has rather than
    // lay the cards out anew for a width they may never take.
    if (m_laidWidth >= 0 && m_laidWidth == this->width() && width != m_laidWidth)
        return m_height;
    layoutFor(width);
    return m_height;
}

int TaskCards::unplacedHeight(int width) const
{
    const Metrics &m = Metrics::get();
    const int card = heightOf(WorkArea::CardLines{}, 1,
                              [](Face face, const QString &, int) { return Kit::linesHeight(fontOf(face), 1); });
    if (m_mode == Mode::list)
        return m_cards.isEmpty() ? 0 : int(m_cards.size()) * (card + listSpacing) - listSpacing;
    const auto column = [&](int col) {
        return columnPadding + m.headlineHeight + m_counts[col] * (columnSpacing + card) + columnPadding;
    };
    if (twoRows(width))
        return std::max(column(0), column(1)) + columnGap + std::max(column(2), column(3));
    return std::max({column(0), column(1), column(2), column(3)});
}

QSize TaskCards::sizeHint() const
{
    const int w = width() > 0 ? width() : 900;
    return {w, heightForWidth(w)};
}

QSize TaskCards::minimumSizeHint() const { return {m_mode == Mode::board ? 4 * 120 + 3 * columnGap : 200, 0}; }

void TaskCards::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutFor(width());
}

void TaskCards::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    layRestLater();
}

// ---- Parts of a card -----------------------------------------------------

QRect TaskCards::partIn(const Card &card, Part part) const
{
    const Metrics &m = Metrics::get();
    const QRect inner = card.rect.adjusted(cardMargin, cardMargin, -cardMargin, -cardMargin);
    switch (part) {
    case Part::card:
        return card.rect;
    case Part::title:
        return QRect(inner.left(), inner.top(), inner.width(), titleHeight(linesOf(card).title, inner.width()));
    case Part::status: {
        // Room for the name's exact width (whole pixels round it down);
        // never over the archive button: on a narrow card the name is cut.
        const int name = qCeil(QFontMetricsF(m.caption).horizontalAdvance(linesOf(card).status));
        const int w = std::min(menuPadX + name + menuGap + chevron + menuPadX,
                               inner.width() - archiveSide - 6);
        const int top = inner.bottom() + 1 - m.actionRow;
        return QRect(inner.left(), top + (m.actionRow - m.menuHeight) / 2, w, m.menuHeight);
    }
    case Part::archive: {
        const int top = inner.bottom() + 1 - m.actionRow;
        return QRect(inner.right() + 1 - archiveSide, top + (m.actionRow - archiveSide) / 2, archiveSide, archiveSide);
    }
    }
    return {};
}

std::pair<QRect, QString> TaskCards::statusLabel(const Card &card, const QRect &status) const
{
    const QRect label = status.adjusted(menuPadX, 0, -(menuPadX + chevron + menuGap), 0);
    return {label, Kit::elideAtEnd(linesOf(card).status, QFontMetrics(Metrics::get().caption), label.width())};
}

QString TaskCards::statusShown(const QUuid &taskID) const
{
    const auto at = cardIndex().constFind(taskID);
    if (at == cardIndex().cend())
        return {};
    layThrough(*at);
    const Card &card = m_cards.at(*at);
    return statusLabel(card, partIn(card, Part::status)).second;
}

QRect TaskCards::partRect(const QUuid &taskID, Part part) const
{
    const auto at = cardIndex().constFind(taskID);
    if (at == cardIndex().cend())
        return {};
    layThrough(*at);
    return partIn(m_cards.at(*at), part);
}

const TaskCards::Card *TaskCards::cardAt(const QPoint &at, Part *part) const
{
    layTo(at.y());
    for (int col = 0; col < 4; ++col) {
        const qsizetype start = columnStart(col);
        for (qsizetype i = start; i < start + m_laid[col]; ++i) {
            const Card &c = m_cards.at(i);
            if (!c.rect.contains(at))
                continue;
            *part = Part::card;
            for (Part p : {Part::title, Part::status, Part::archive})
                if (partIn(c, p).contains(at))
                    *part = p;
            return &c;
        }
    }
    return nullptr;
}
