/*
 * Paints a view's cell in two steps: the style draws it with the text emptied, then
 * drawRecordLine() puts the text in the box the style sets aside for it. textBox() fills in the
 * cell's options and works out that box for both paint() and helpEvent(), so a tooltip is decided
 * against the same width the text is cut to.
 */
#include "ui/record_item.h"

#include "ui/record_text.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace Kit {

QRect RecordItemDelegate::textBox(QStyleOptionViewItem &cell, const QModelIndex &index) const
{
    // Must come first: it takes the text, font, icon and check box from the model, and the style's
    // rectangle depends on them.
    initStyleOption(&cell, index);
    const QWidget *widget = cell.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    // The style's own margin on either side of a cell's text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    // With a focus margin of 2, 3 px go from each side: a box 100 px wide leaves 94.
    return style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget).adjusted(margin, 0, -margin, 0);
}

void RecordItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    const QRect box = textBox(cell, index);
    if (cell.text.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The style draws everything but the text, which it would lay out in the
    // view's direction and cut on its right, whatever the text's own.
    const QString text = cell.text;
    // Cleared only after the box was measured, since the style may place the text by its content.
    cell.text.clear();
    const QStyle *style = cell.widget ? cell.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);

    const QPalette::ColorGroup group = !(cell.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (cell.state & QStyle::State_Active) ? QPalette::Normal
                                                                            : QPalette::Inactive;
    const QPalette::ColorRole role = (cell.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
    painter->save();
    painter->setFont(cell.font);
    painter->setPen(cell.palette.color(group, role));
    drawRecordLine(*painter, box, text, cell.displayAlignment & Qt::AlignVertical_Mask);
    painter->restore();
}

bool RecordItemDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    // A tooltip the model supplies itself takes precedence over the cut text.
    if (event->type() != QEvent::ToolTip || index.data(Qt::ToolTipRole).isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QStyleOptionViewItem cell = option;
    const QRect box = textBox(cell, index);
    if (!cell.text.isEmpty() && QFontMetrics(cell.font).horizontalAdvance(cell.text) > box.width())
        QToolTip::showText(event->globalPos(), cell.text, view->viewport(), option.rect);
    else
        QToolTip::hideText();
    return true;
}

} // namespace Kit
