/*
 * Paints the task cards and, on a board, the four columns behind them. Each paint first has the
 * cards laid out down to the bottom of the area to repaint, then draws the columns that area
 * touches, then the laid cards that meet it. Within a card, a running y passes from helper to
 * helper: each returns the first free pixel row below what it drew. The title, the status
 * pull-down and the archive button take their places from partIn instead.
 */
#include "dashboard/views/task_card.h"

#include "dashboard/views/task_card_look.h"
#include "ui/focus.h"
#include "ui/kit.h"
#include "ui/record_text.h"

#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QPen>

using namespace TaskCardLook;

// ---- Drawing -------------------------------------------------------------

QPixmap TaskCards::symbol(const QString &name, int size, const QColor &color) const
{
    // The colour goes in with its alpha, so two tints that differ only in opacity get separate
    // pixmaps. A key looks like "archivebox|16|#80ffffff".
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
    // Comes before any drawing, because the column bottoms and the m_laid counts read below depend
    // on how far the layout has gone.
    layTo(dirty.bottom());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Metrics &m = Metrics::get();

    if (m_mode == Mode::board) {
        const int colWidth = columnWidth(width());
        for (int col = 0; col < 4; ++col) {
            // m_columnHeights holds the y where a column ends, not its height, so the column's top
            // is taken off.
            const QRect column(columnLeft(col, width()), columnTop(col), colWidth, m_columnHeights[col] - columnTop(col));
            if (!column.intersects(dirty))
                continue;
            // A long column is filled only around what is being painted: a
            // path as tall as thousands of cards would cost a frame by itself.
            QRect shown = column;
            // The 24 extra pixels keep the 12-pixel rounded corners of a cut shape outside the
            // area being painted. For a column from 0 to 5000 and a dirty area of 1000 to 1199,
            // the shape runs from 976 to 1223.
            shown.setTop(std::max(column.top(), dirty.top() - 24));
            shown.setBottom(std::min(column.bottom(), dirty.bottom() + 24));
            QPainterPath shape;
            shape.addRoundedRect(QRectF(shown), 12, 12);
            p.save();
            // Trims the 24 pixels again at each end that was cut, and leaves the column's real
            // ends whole so their corners show. In the same example the clip is 1000 with a height
            // of 248 - 48 = 200, just the dirty rows. The save and restore around it keep the clip
            // off the header and the cards.
            p.setClipRect(QRect(column.left(), shown.top() == column.top() ? shown.top() : shown.top() + 24,
                                column.width(), shown.height() - (shown.top() == column.top() ? 0 : 24) -
                                                    (shown.bottom() == column.bottom() ? 0 : 24)));
            p.fillPath(shape, columnColor());
            p.restore();
            const ColumnHeader header = columnHeader(WorkStatus(col));
            p.setFont(m.headline);
            p.setPen(Kit::color(Kit::Color::text));
            p.drawText(header.titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, header.title);
            p.setFont(m.caption);
            p.setPen(Kit::color(Kit::Color::secondary));
            p.drawText(header.countRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, header.count);
        }
    }
    // Runs in both modes and after all the columns, so the cards lie over their fill. m_cards is
    // one list in which a column's cards stand together from columnStart; only the first m_laid of
    // them are visited.
    for (int col = 0; col < 4; ++col) {
        const qsizetype start = columnStart(col);
        for (qsizetype i = start; i < start + m_laid[col]; ++i)
            if (const Card &c = m_cards.at(i); c.rect.intersects(dirty))
                paintCard(p, c);
    }
}

TaskCards::ColumnHeader TaskCards::columnHeader(WorkStatus status) const
{
    // The count keeps its whole figure at the column's right; the title
    // takes what is left before it, cut with "…" where it needs more.
    const Metrics &m = Metrics::get();
    // The status value is the column's index, and paintEvent casts the other way, so the first
    // four statuses must keep the columns' order.
    const int col = int(status);
    // The layout for this width, and for columns 2 and 3 the row's top, must be settled before
    // columnTop is read below.
    layoutFor(width());
    if (col >= 2)
        settleRowTop();
    const QRect header(columnLeft(col, width()) + columnPadding, columnTop(col) + columnPadding,
                       columnWidth(width()) - 2 * columnPadding, m.headlineHeight);
    ColumnHeader out;
    out.count = QString::number(m_counts[col]);
    const int countWidth = QFontMetrics(m.caption).horizontalAdvance(out.count);
    // QRect::right() is the last pixel inside, hence the + 1. With a header at 12, 200 wide, and a
    // count 20 wide, the count covers 192 to 211 and the title gets 200 - 20 - 8 = 172.
    out.countRect = QRect(header.right() + 1 - countWidth, header.top(), countWidth, header.height());
    out.titleRect = QRect(header.left(), header.top(), std::max(0, header.width() - countWidth - 8), header.height());
    out.title = Kit::elideAtEnd(WorkStatuses::label(status), QFontMetrics(m.headline), out.titleRect.width());
    return out;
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

    // The order of these calls is the order of the parts down the card.
    int y = paintCaptions(p, inner, titleRect.bottom() + 1, l);
    y = paintOwnerRow(p, inner, y, l);
    if (l.assignment)
        y = paintAssignment(p, inner, y, *l.assignment);
    // The y returned here is dropped, since the actions below are placed by partIn.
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
    // The current card is known by its task's id, not by its position in the list.
    if (hasFocus() && m_current && *m_current == card.task->id)
        Kit::paintFocusRing(p, QRectF(card.rect), cardRadius);
}

// One wrapped caption line, with its symbol in front when it has one.
int TaskCards::paintCaption(QPainter &p, const QRect &inner, int y, const QString &text, const QColor &color,
                            const QString &icon) const
{
    const Metrics &m = Metrics::get();
    // The gap belongs to the part below it, so a part that is not set leaves no empty space.
    y += cardSpacing;
    QRect line(inner.left(), y, inner.width(), m.captionHeight);
    if (!icon.isEmpty()) {
        const int side = m.captionHeight;
        p.drawPixmap(QRect(line.left(), line.top(), side, side), symbol(icon, side, color));
        line.setLeft(line.left() + side + 5);
    }
    // Measured only after the symbol has narrowed the line, as the text may wrap more. With a
    // 14-pixel caption height, an inner width of 200 leaves the text 200 - 14 - 5 = 181.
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
        // A long owner gets the full width, and y moves below it, so the pill code that follows
        // serves both arrangements.
        paintText(p, Face::caption, QRect(inner.left(), y, inner.width(), 0), l.owner);
        y += textHeight(Face::caption, l.owner, inner.width()) + ownerGap;
    }
    const QString label = WorkPriorities::label(l.priority);
    const QColor tone = Kit::rgb(WorkPriorities::rgb(l.priority));
    const QFontMetrics fm(m.badge);
    // Must stay the same size as the icon counted in Metrics::badgeWidths, or the label no longer
    // fits its pill.
    const int icon = fm.height() - 2;
    const int w = m.badgeWidth(l.priority);
    // ownerRow is the larger of the caption and badge heights, so this centring offset is never
    // negative.
    const QRect pill(inner.right() + 1 - w, y + (m.ownerRow - m.badgeHeight) / 2, w, m.badgeHeight);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(pill), pill.height() / 2.0, pill.height() / 2.0);
    p.fillPath(capsule, Kit::rgb(WorkPriorities::rgb(l.priority), 0.13));
    p.drawPixmap(QRect(pill.left() + badgePadX, pill.top() + (pill.height() - icon) / 2, icon, icon),
                 symbol(WorkPriorities::symbol(l.priority), icon, tone));
    p.setFont(m.badge);
    p.setPen(tone);
    // The label ends badgePadX before the pill's edge because badgeWidth was measured from the
    // same text and font; this rectangle itself reaches further right.
    p.drawText(QRect(pill.left() + badgePadX + icon + badgeIconGap, pill.top(), w, pill.height()),
               Qt::AlignLeft | Qt::AlignVCenter, label);
    return y + m.ownerRow;
}

int TaskCards::paintAssignment(QPainter &p, const QRect &inner, int y, const QString &text) const
{
    y += cardSpacing;
    p.setPen(Kit::color(Kit::Color::secondary));
    paintText(p, Face::small, QRect(inner.left(), y, inner.width(), 0), text);
    // Measured in the same face and at the same width as the text is drawn, so the next part
    // starts right below its last line.
    return y + textHeight(Face::small, text, inner.width());
}

// The status pull-down and the archive button.
void TaskCards::paintActions(QPainter &p, const Card &card) const
{
    const Metrics &m = Metrics::get();
    // Hovering anywhere that sets this card's id in m_hovered brightens only the status pill.
    const bool hovered = m_hovered && *m_hovered == card.task->id;
    const QRect status = partIn(card, Part::status);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(status), 6, 6);
    p.fillPath(pill, QColor::fromRgbF(1, 1, 1, hovered ? 0.10f : 0.06f));
    p.setFont(m.caption);
    p.setPen(Kit::color(Kit::Color::text));
    // The status's name ends before the pull-down's arrow, cut with "…"
    // where a narrow card leaves it less room.
    const auto [label, name] = statusLabel(card, status);
    p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    // The arrow's lower point, menuPadX and half the arrow in from the right. With the pill's
    // right at 107 and its centre at y 50, the tip is at (95, 52.5) and the top edge runs from 91
    // to 99 at 48.5.
    const QPointF tip(status.right() - menuPadX - chevron / 2.0, status.center().y() + 2.5);
    QPainterPath arrow;
    arrow.moveTo(tip.x() - chevron / 2.0, tip.y() - 4);
    arrow.lineTo(tip.x() + chevron / 2.0, tip.y() - 4);
    arrow.lineTo(tip);
    arrow.closeSubpath();
    p.fillPath(arrow, Kit::color(Kit::Color::secondary));

    const QRect archive = partIn(card, Part::archive);
    const int side = 16;
    // QRect::center() rounds down for an even size, which the + 1 makes up for: in a 22-pixel
    // square from 100 to 121 the centre is 110, and the symbol covers 103 to 118, with 3 pixels
    // free on both sides. An archived card shows the arrow back instead of the box.
    p.drawPixmap(QRect(archive.center().x() - side / 2 + 1, archive.center().y() - side / 2 + 1, side, side),
                 symbol(linesOf(card).archived ? QStringLiteral("arrow.uturn.backward") : QStringLiteral("archivebox"),
                        side, Kit::color(Kit::Color::secondary)));
}
