#include "dashboard/views/task_card.h"

#include "dashboard/views/task_board_accessible.h"
#include "ui/focus.h"
#include "ui/kit.h"
#include "ui/lines_label.h"
#include "world/store.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPen>
#include <QMenu>
#include <QPointer>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

namespace {
constexpr int cardMargin = 12;
constexpr int cardSpacing = 10;
constexpr int cardRadius = 10;
constexpr int columnGap = 12;
constexpr int columnPadding = 12;
constexpr int columnSpacing = 12;
constexpr int listSpacing = 16;
constexpr int badgePadX = 8, badgePadY = 5, badgeIconGap = 4;
constexpr int menuPadX = 8, menuPadY = 4, chevron = 8;
constexpr int archiveSide = 22;
constexpr int ownerGap = 4; // between an owner too long for the badge's row and the badge
// The cards not yet laid out are laid out a share of a frame at a time, this
// many milliseconds apart.
constexpr int layRestPause = 50;

int statusIndex(WorkStatus s) { return int(s); }

// White at `alpha` over an opaque colour, as one opaque colour: filling
// with it is a plain copy, where a translucent fill blends every pixel.
QColor whiteOver(const QColor &under, float alpha)
{
    return QColor::fromRgbF(under.redF() * (1 - alpha) + alpha, under.greenF() * (1 - alpha) + alpha,
                            under.blueF() * (1 - alpha) + alpha);
}
QColor columnColor() { return whiteOver(Kit::color(Kit::Color::window), 0.025f); }

} // namespace

// Fonts and line heights of a card, the same for every card.
struct TaskCards::Metrics {
    QFont title, caption, small, badge, headline;
    int captionHeight, smallHeight, badgeHeight, headlineHeight, menuHeight, ownerRow, actionRow;
    int badgeWidths[3]; // by priority

    int badgeWidth(WorkPriority p) const { return badgeWidths[int(p)]; }
    // The owner's room beside the widest badge: the same on every card of a
    // width, so a name is laid out alike whatever the card's priority.
    int ownerWidth(int textWidth) const
    {
        return std::max(1, textWidth - *std::max_element(std::begin(badgeWidths), std::end(badgeWidths)) - 8);
    }

    static const Metrics &get()
    {
        static const Metrics m = [] {
            Metrics x;
            x.title = Kit::font(Kit::TextStyle::boldBody);
            x.caption = Kit::font(Kit::TextStyle::caption);
            x.small = Kit::font(Kit::TextStyle::caption);
            x.small.setPixelSize(10);
            x.badge = Kit::font(Kit::TextStyle::caption);
            x.badge.setPixelSize(11);
            x.badge.setWeight(QFont::DemiBold);
            x.headline = Kit::font(Kit::TextStyle::headline);
            x.captionHeight = QFontMetrics(x.caption).height();
            x.smallHeight = QFontMetrics(x.small).height();
            x.badgeHeight = QFontMetrics(x.badge).height() + 2 * badgePadY;
            x.headlineHeight = QFontMetrics(x.headline).height();
            x.menuHeight = x.captionHeight + 2 * menuPadY;
            x.ownerRow = std::max(x.captionHeight, x.badgeHeight);
            x.actionRow = std::max(x.menuHeight, archiveSide);
            const QFontMetrics badge(x.badge);
            for (WorkPriority p : {WorkPriority::normal, WorkPriority::high, WorkPriority::urgent})
                x.badgeWidths[int(p)] = badgePadX + (badge.height() - 2) + badgeIconGap +
                                        badge.horizontalAdvance(WorkPriorities::label(p)) + badgePadX;
            return x;
        }();
        return m;
    }
};

TaskCards::TaskCards(Store &store, const Clock &clock, Mode mode, QWidget *parent)
    : QWidget(parent), m_store(store), m_clock(clock), m_mode(mode)
{
    // Before anything asks for this widget's accessible interface (naming
    // it does), so that the board's own is the one made.
    TaskBoardAccessibility::install();
    setObjectName(mode == Mode::board ? QStringLiteral("taskBoard") : QStringLiteral("taskList"));
    setAccessibleName(mode == Mode::board ? QStringLiteral("Quadro") : QStringLiteral("Lista"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_layRest = new QTimer(this);
    m_layRest->setSingleShot(true);
    m_layRest->setInterval(layRestPause);
    connect(m_layRest, &QTimer::timeout, this, &TaskCards::layRest);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TaskCards::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    setObjectName(mode == Mode::board ? QStringLiteral("taskBoard") : QStringLiteral("taskList"));
    setAccessibleName(mode == Mode::board ? QStringLiteral("Quadro") : QStringLiteral("Lista"));
    setTasks([this] {
        QList<WorkTask> all;
        for (const Card &c : std::as_const(m_cards))
            all.append(*c.task);
        return all;
    }());
}

void TaskCards::setTasks(const QList<WorkTask> &tasks)
{
    setTasks(tasks, WorkArea::CardContext(m_store.world(), m_clock.now()));
}

void TaskCards::setTasks(const QList<WorkTask> &tasks, const WorkArea::CardContext &context)
{
    // What a card says is worked out when it is first laid out or read.
    m_context.reset();
    m_context.emplace(context);
    // The cards point into the list they were given, which is kept (shared
    // with the world it came from, not copied).
    m_tasks = tasks;
    QList<Card> cards;
    cards.reserve(m_tasks.size());
    std::fill(std::begin(m_counts), std::end(m_counts), 0);
    m_index.clear();
    m_index.reserve(m_tasks.size());
    // On a board the cards go column by column, each in the given order.
    if (m_mode == Mode::board) {
        QList<qsizetype> byColumn[4];
        for (qsizetype i = 0; i < m_tasks.size(); ++i)
            byColumn[statusIndex(m_tasks.at(i).status)].append(i);
        for (int col = 0; col < 4; ++col)
            for (qsizetype i : byColumn[col])
                cards.append(Card{&m_tasks.at(i), col, QRect()});
    } else {
        for (const WorkTask &t : std::as_const(m_tasks))
            cards.append(Card{&t, 0, QRect()});
    }
    for (qsizetype i = 0; i < cards.size(); ++i) {
        ++m_counts[statusIndex(cards.at(i).task->status)];
        m_index.insert(cards.at(i).task->id, i);
    }
    m_cards = std::move(cards);
    m_lines.clear();
    // The cards laid out before are laid out again at once (their texts'
    // lines are known, so that costs little), so a rebuild keeps what is
    // on screen where it was; the others wait until they are needed.
    qsizetype laid[4];
    std::copy(std::begin(m_laid), std::end(m_laid), std::begin(laid));
    const int width = m_laidWidth;
    m_laidWidth = -1;
    if (m_hovered && !m_index.contains(*m_hovered))
        m_hovered.reset();
    if (m_current && !m_index.contains(*m_current))
        m_current.reset();
    if (width > 0) {
        startLayout(width);
        for (int col = 0; col < 4; ++col)
            layColumn(col, laid[col]);
        updateHeights();
    }
    updateGeometry();
    update();
}

const WorkArea::CardLines &TaskCards::linesOf(const Card &card) const
{
    const qsizetype place = &card - m_cards.constData();
    auto at = m_lines.find(place);
    if (at == m_lines.end())
        at = m_lines.emplace(place, m_context->lines(*card.task)).first;
    return at->second;
}

QList<QUuid> TaskCards::shown(std::optional<WorkStatus> column) const
{
    QList<QUuid> out;
    for (const Card &c : m_cards)
        if (!column || c.task->status == *column)
            out.append(c.task->id);
    return out;
}

int TaskCards::count(WorkStatus column) const { return m_counts[statusIndex(column)]; }

const WorkArea::CardLines *TaskCards::lines(const QUuid &taskID) const
{
    const auto at = m_index.constFind(taskID);
    return at == m_index.cend() ? nullptr : &linesOf(m_cards.at(*at));
}

std::optional<QUuid> TaskCards::statusMenuTask() const
{
    return m_menu && m_menu->isVisible() ? std::optional<QUuid>(m_menuTask) : std::nullopt;
}

const WorkTask *TaskCards::cardTask(int index) const
{
    return index >= 0 && index < m_cards.size() ? m_cards.at(index).task : nullptr;
}

const WorkArea::CardLines *TaskCards::cardLines(int index) const
{
    return index >= 0 && index < m_cards.size() ? &linesOf(m_cards.at(index)) : nullptr;
}

QRect TaskCards::cardPartRect(int index, Part part) const
{
    if (index < 0 || index >= m_cards.size())
        return {};
    layThrough(index);
    return partIn(m_cards.at(index), part);
}

void TaskCards::activate(int index, Part part)
{
    if (index >= 0 && index < m_cards.size())
        activate(m_cards.at(index), part);
}

// ---- Layout --------------------------------------------------------------

int TaskCards::columnWidth(int width) const
{
    if (m_mode == Mode::list)
        return std::max(width, 1);
    return std::max((width - 3 * columnGap) / 4, 1);
}

const QFont &TaskCards::faceFont(Face face) const
{
    const Metrics &m = Metrics::get();
    return face == Face::title ? m.title : face == Face::small ? m.small : m.caption;
}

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

int TaskCards::ownerRowHeight(const WorkArea::CardLines &l, int textWidth) const
{
    const Metrics &m = Metrics::get();
    if (ownerBeside(l, textWidth))
        return m.ownerRow;
    return textHeight(Face::caption, l.owner, textWidth) + ownerGap + m.ownerRow;
}

int TaskCards::cardHeight(const Card &card, int textWidth) const
{
    const Metrics &m = Metrics::get();
    const WorkArea::CardLines &l = linesOf(card);
    // Every line wraps at the card's width; the block reason beside its symbol.
    const auto caption = [&](const std::optional<QString> &text, int width) {
        return text ? cardSpacing + textHeight(Face::caption, *text, width) : 0;
    };
    int h = cardMargin + titleHeight(l.title, textWidth);
    h += caption(l.parent, textWidth) + caption(l.blockReason, textWidth - m.captionHeight - 5) +
         caption(l.dependencies, textWidth) + caption(l.checklist, textWidth) + caption(l.project, textWidth);
    h += cardSpacing + ownerRowHeight(l, textWidth);
    if (l.assignment)
        h += cardSpacing + textHeight(Face::small, *l.assignment, textWidth);
    h += caption(l.due, textWidth);
    h += cardSpacing + m.actionRow + cardMargin;
    return h;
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
}

void TaskCards::layoutFor(int width) const
{
    if (width == m_laidWidth)
        return;
    startLayout(width);
    // A few cards of each column, for the estimate of the rest.
    for (int col = 0; col < 4; ++col)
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
    const int colWidth = columnWidth(m_laidWidth);
    const int cardWidth = m_mode == Mode::board ? colWidth - 2 * columnPadding : colWidth;
    const int x = m_mode == Mode::board ? col * (colWidth + columnGap) + columnPadding : 0;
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
    // The rest follows while the program is idle, for the width the cards have.
    for (int col = 0; col < 4; ++col)
        if (m_laidWidth == width() && m_laid[col] < columnSize(col) && !m_layRest->isActive())
            m_layRest->start();
}

// A share of a frame of the cards not laid out yet, now and then: the height
// is soon that of every card, and stays while the cards scroll under a
// dragged handle; showing the cards, and each commit, waits for none of it.
void TaskCards::layRest()
{
    if (m_laidWidth < 0 || m_laidWidth != width())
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
    // Asked for another width than its own (a layout trying the room with a
    // scroll bar and without), it answers with the height it has rather than
    // lay the cards out anew for a width they may never take.
    if (m_laidWidth >= 0 && m_laidWidth == this->width() && width != m_laidWidth)
        return m_height;
    layoutFor(width);
    return m_height;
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
        const QFontMetrics fm(m.caption);
        const int w = menuPadX + fm.horizontalAdvance(linesOf(card).status) + 6 + chevron + menuPadX;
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

QRect TaskCards::partRect(const QUuid &taskID, Part part) const
{
    const auto at = m_index.constFind(taskID);
    if (at == m_index.cend())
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

// ---- Drawing -------------------------------------------------------------

QPixmap TaskCards::symbol(const QString &name, int size, const QColor &color) const
{
    const QString key = name + QLatin1Char('|') + QString::number(size) + QLatin1Char('|') + color.name(QColor::HexArgb);
    auto at = m_symbols.constFind(key);
    if (at != m_symbols.cend())
        return *at;
    const QPixmap pixmap = Kit::symbolIcon(name, size, color).pixmap(size, size, QIcon::Normal);
    m_symbols.insert(key, pixmap);
    return pixmap;
}

void TaskCards::paintEvent(QPaintEvent *event)
{
    const QRect dirty = event->rect();
    layTo(dirty.bottom());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Metrics &m = Metrics::get();

    if (m_mode == Mode::board) {
        const int colWidth = columnWidth(width());
        for (int col = 0; col < 4; ++col) {
            const QRect column(col * (colWidth + columnGap), 0, colWidth, m_columnHeights[col]);
            if (!column.intersects(dirty))
                continue;
            // A long column is filled only around what is being painted: a
            // path as tall as thousands of cards would cost a frame by itself.
            QRect shown = column;
            shown.setTop(std::max(column.top(), dirty.top() - 24));
            shown.setBottom(std::min(column.bottom(), dirty.bottom() + 24));
            QPainterPath shape;
            shape.addRoundedRect(QRectF(shown), 12, 12);
            p.save();
            p.setClipRect(QRect(column.left(), shown.top() == column.top() ? shown.top() : shown.top() + 24,
                                column.width(), shown.height() - (shown.top() == column.top() ? 0 : 24) -
                                                    (shown.bottom() == column.bottom() ? 0 : 24)));
            p.fillPath(shape, columnColor());
            p.restore();
            const QRect header(column.left() + columnPadding, columnPadding, colWidth - 2 * columnPadding,
                               m.headlineHeight);
            p.setFont(m.headline);
            p.setPen(Kit::color(Kit::Color::text));
            p.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, WorkStatuses::label(WorkStatus(col)));
            p.setFont(m.caption);
            p.setPen(Kit::color(Kit::Color::secondary));
            p.drawText(header, Qt::AlignRight | Qt::AlignVCenter, QString::number(m_counts[col]));
        }
    }
    for (int col = 0; col < 4; ++col) {
        const qsizetype start = columnStart(col);
        for (qsizetype i = start; i < start + m_laid[col]; ++i)
            if (const Card &c = m_cards.at(i); c.rect.intersects(dirty))
                paintCard(p, c);
    }
}

void TaskCards::paintCard(QPainter &p, const Card &card) const
{
    const WorkArea::CardLines &l = linesOf(card);
    paintBackground(p, card);
    const QRect inner = card.rect.adjusted(cardMargin, cardMargin, -cardMargin, -cardMargin);

    // Title: bold, wrapped.
    const QRect titleRect = partIn(card, Part::title);
    p.setPen(Kit::color(Kit::Color::text));
    paintText(p, Face::title, titleRect, l.title);

    int y = paintCaptions(p, inner, titleRect.bottom() + 1, l);
    y = paintOwnerRow(p, inner, y, l);
    if (l.assignment)
        y = paintAssignment(p, inner, y, *l.assignment);
    if (l.due)
        paintCaption(p, inner, y, *l.due, Kit::color(l.overdue ? Kit::Color::orange : Kit::Color::secondary));
    paintActions(p, card);
}

void TaskCards::paintBackground(QPainter &p, const Card &card) const
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(card.rect), cardRadius, cardRadius);
    // On a board the cards lie on the columns' known colour; in a list,
    // on whatever holds them.
    p.fillPath(shape, m_mode == Mode::board ? whiteOver(columnColor(), 0.055f) : QColor::fromRgbF(1, 1, 1, 0.055f));
    if (hasFocus() && m_current && *m_current == card.task->id)
        Kit::paintFocusRing(p, QRectF(card.rect), cardRadius);
}

// One wrapped caption line, with its symbol in front when it has one.
int TaskCards::paintCaption(QPainter &p, const QRect &inner, int y, const QString &text, const QColor &color,
                            const QString &icon) const
{
    const Metrics &m = Metrics::get();
    y += cardSpacing;
    QRect line(inner.left(), y, inner.width(), m.captionHeight);
    if (!icon.isEmpty()) {
        const int side = m.captionHeight;
        p.drawPixmap(QRect(line.left(), line.top(), side, side), symbol(icon, side, color));
        line.setLeft(line.left() + side + 5);
    }
    line.setHeight(textHeight(Face::caption, text, line.width()));
    p.setPen(color);
    paintText(p, Face::caption, line, text);
    return y + line.height();
}

// Parent, block reason, dependencies, checklist and project, each when set.
int TaskCards::paintCaptions(QPainter &p, const QRect &inner, int y, const WorkArea::CardLines &l) const
{
    const QColor secondary = Kit::color(Kit::Color::secondary);
    const QColor orange = Kit::color(Kit::Color::orange);
    if (l.parent)
        y = paintCaption(p, inner, y, *l.parent, secondary);
    if (l.blockReason)
        y = paintCaption(p, inner, y, *l.blockReason, orange, QStringLiteral("pause.circle"));
    if (l.dependencies)
        y = paintCaption(p, inner, y, *l.dependencies, orange);
    if (l.checklist)
        y = paintCaption(p, inner, y, *l.checklist, Kit::color(Kit::Color::text));
    if (l.project)
        y = paintCaption(p, inner, y, *l.project, Kit::color(Kit::Color::accent));
    return y;
}

// The owner on the left, beside the priority pill on the right or above it.
int TaskCards::paintOwnerRow(QPainter &p, const QRect &inner, int y, const WorkArea::CardLines &l) const
{
    const Metrics &m = Metrics::get();
    y += cardSpacing;
    const bool beside = ownerBeside(l, inner.width());
    p.setPen(Kit::color(Kit::Color::secondary));
    if (beside) {
        paintText(p, Face::caption,
                  QRect(inner.left(), y + (m.ownerRow - m.captionHeight) / 2, m.ownerWidth(inner.width()), 0),
                  l.owner);
    } else {
        paintText(p, Face::caption, QRect(inner.left(), y, inner.width(), 0), l.owner);
        y += textHeight(Face::caption, l.owner, inner.width()) + ownerGap;
    }
    const QString label = WorkPriorities::label(l.priority);
    const QColor tone = Kit::rgb(WorkPriorities::rgb(l.priority));
    const QFontMetrics fm(m.badge);
    const int icon = fm.height() - 2;
    const int w = m.badgeWidth(l.priority);
    const QRect pill(inner.right() + 1 - w, y + (m.ownerRow - m.badgeHeight) / 2, w, m.badgeHeight);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(pill), pill.height() / 2.0, pill.height() / 2.0);
    p.fillPath(capsule, Kit::rgb(WorkPriorities::rgb(l.priority), 0.13));
    p.drawPixmap(QRect(pill.left() + badgePadX, pill.top() + (pill.height() - icon) / 2, icon, icon),
                 symbol(WorkPriorities::symbol(l.priority), icon, tone));
    p.setFont(m.badge);
    p.setPen(tone);
    p.drawText(QRect(pill.left() + badgePadX + icon + badgeIconGap, pill.top(), w, pill.height()),
               Qt::AlignLeft | Qt::AlignVCenter, label);
    return y + m.ownerRow;
}

int TaskCards::paintAssignment(QPainter &p, const QRect &inner, int y, const QString &text) const
{
    y += cardSpacing;
    p.setPen(Kit::color(Kit::Color::secondary));
    paintText(p, Face::small, QRect(inner.left(), y, inner.width(), 0), text);
    return y + textHeight(Face::small, text, inner.width());
}

// The status pull-down and the archive button.
void TaskCards::paintActions(QPainter &p, const Card &card) const
{
    const Metrics &m = Metrics::get();
    const bool hovered = m_hovered && *m_hovered == card.task->id;
    const QRect status = partIn(card, Part::status);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(status), 6, 6);
    p.fillPath(pill, QColor::fromRgbF(1, 1, 1, hovered ? 0.10f : 0.06f));
    p.setFont(m.caption);
    p.setPen(Kit::color(Kit::Color::text));
    p.drawText(status.adjusted(menuPadX, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, linesOf(card).status);
    const QPointF tip(status.right() - menuPadX - chevron / 2.0, status.center().y() + 2.5);
    QPainterPath arrow;
    arrow.moveTo(tip.x() - chevron / 2.0, tip.y() - 4);
    arrow.lineTo(tip.x() + chevron / 2.0, tip.y() - 4);
    arrow.lineTo(tip);
    arrow.closeSubpath();
    p.fillPath(arrow, Kit::color(Kit::Color::secondary));

    const QRect archive = partIn(card, Part::archive);
    const int side = 16;
    p.drawPixmap(QRect(archive.center().x() - side / 2 + 1, archive.center().y() - side / 2 + 1, side, side),
                 symbol(linesOf(card).archived ? QStringLiteral("arrow.uturn.backward") : QStringLiteral("archivebox"),
                        side, Kit::color(Kit::Color::secondary)));
}

// ---- Pointer ---------------------------------------------------------------

void TaskCards::mouseMoveEvent(QMouseEvent *event)
{
    Part part = Part::card;
    const Card *card = cardAt(event->position().toPoint(), &part);
    const std::optional<QUuid> hovered = card ? std::optional<QUuid>(card->task->id) : std::nullopt;
    setCursor(card && part != Part::card ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (hovered != m_hovered) {
        if (m_hovered)
            if (const QRect r = partRect(*m_hovered, Part::card); !r.isEmpty())
                update(r);
        m_hovered = hovered;
        if (card)
            update(card->rect);
    }
    QWidget::mouseMoveEvent(event);
}

void TaskCards::leaveEvent(QEvent *event)
{
    if (m_hovered)
        if (const QRect r = partRect(*m_hovered, Part::card); !r.isEmpty())
            update(r);
    m_hovered.reset();
    QWidget::leaveEvent(event);
}

void TaskCards::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    Part part = Part::card;
    if (const Card *card = cardAt(event->position().toPoint(), &part))
        activate(*card, part);
}

void TaskCards::activate(const Card &card, Part part)
{
    const WorkTask task = *card.task;
    setCurrent(task.id);
    update();
    switch (part) {
    case Part::title:
        if (onOpen)
            onOpen(task);
        break;
    case Part::status:
        openStatusMenu(card);
        break;
    case Part::archive: {
        const QUuid id = task.id;
        // The result shows through the published world; a refusal reaches
        // the store's error.
        m_store.updateWorkspace([id](WorkspaceData &d) { WorkArea::toggleArchived(d, id); });
        break;
    }
    case Part::card:
        break;
    }
}

void TaskCards::setCurrent(const QUuid &task)
{
    if (m_current == task)
        return;
    m_current = task;
    tellFocus();
}

// Assistive tools follow the keyboard from card to card.
void TaskCards::tellFocus()
{
    if (!hasFocus() || !m_current)
        return;
    const auto at = m_index.constFind(*m_current);
    if (at == m_index.cend())
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(int(*at));
    QAccessible::updateAccessibility(&event);
}

void TaskCards::openStatusMenu(const Card &card)
{
    if (m_menu)
        m_menu->close();
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("taskStatusMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setFont(Metrics::get().caption);
    const QUuid id = card.task->id;
    m_menuTask = id;
    for (WorkStatus s : WorkStatuses::all()) {
        QAction *action = menu->addAction(WorkStatuses::label(s));
        action->setObjectName(QStringLiteral("taskStatus:") + WorkStatuses::label(s));
        // Acts on the task by id, so the menu stays right when the board
        // is rebuilt while it is open.
        connect(action, &QAction::triggered, this, [this, id, s, menu = QPointer<QMenu>(menu)] {
            // A menu closes itself on a click or a key, not when assistive
            // technology presses an entry.
            if (menu && menu->isVisible())
                menu->close();
            m_store.commit([id, s](World &w) { WorkArea::setStatus(w, id, s); });
        });
    }
    m_menu = menu;
    menu->popup(mapToGlobal(partIn(card, Part::status).bottomLeft()));
}

// ---- Keyboard --------------------------------------------------------------

void TaskCards::focusInEvent(QFocusEvent *event)
{
    if (!m_current && !m_cards.isEmpty())
        m_current = m_cards.first().task->id;
    update();
    QWidget::focusInEvent(event);
    tellFocus();
}

void TaskCards::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}

void TaskCards::keyPressEvent(QKeyEvent *event)
{
    const auto at = m_current ? m_index.constFind(*m_current) : m_index.cend();
    if (at == m_index.cend()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const Card &card = m_cards.at(*at);
    qsizetype next = *at;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (onOpen)
            onOpen(*card.task);
        return;
    case Qt::Key_Space:
    case Qt::Key_Menu:
        openStatusMenu(card);
        return;
    case Qt::Key_Up:
        if (next > 0 && m_cards.at(next - 1).column == card.column)
            --next;
        break;
    case Qt::Key_Down:
        if (next + 1 < m_cards.size() && m_cards.at(next + 1).column == card.column)
            ++next;
        break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // The first card of the nearest column that has any.
        const int step = event->key() == Qt::Key_Left ? -1 : 1;
        for (int col = card.column + step; col >= 0 && col < 4; col += step) {
            const auto first = std::find_if(m_cards.cbegin(), m_cards.cend(), [col](const Card &c) { return c.column == col; });
            if (first != m_cards.cend()) {
                next = first - m_cards.cbegin();
                break;
            }
        }
        break;
    }
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (next != *at) {
        update(card.rect);
        layThrough(next);
        setCurrent(m_cards.at(next).task->id);
        update(m_cards.at(next).rect);
        // Bring the card into the section's view when the cards scroll.
        Kit::revealInScrollAreas(this, 12);
    }
}

QVariant TaskCards::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImCursorRectangle && m_current) {
        const QRect card = partRect(*m_current, Part::card);
        if (!card.isEmpty())
            return card;
    }
    return QWidget::inputMethodQuery(query);
}

bool TaskCards::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        Part part = Part::card;
        const Card *card = cardAt(help->pos(), &part);
        if (card && part == Part::archive) {
            QToolTip::showText(help->globalPos(),
                               card->task->archived ? QStringLiteral("Repor tarefa") : QStringLiteral("Arquivar tarefa"),
                               this, partIn(*card, Part::archive));
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}
