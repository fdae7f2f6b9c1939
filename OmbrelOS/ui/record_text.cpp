/*
 * Keeps two things apart for each line: the text's own direction orders its letters and its
 * ellipsis, while the application's direction alone decides the edge it starts at.
 */
#include "ui/record_text.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QRect>

namespace Kit {

Qt::LayoutDirection textDirection(const QString &text)
{
    return text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

Qt::Alignment rowEdge()
{
    return Qt::AlignAbsolute | (QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
}

QString elideAtEnd(const QString &text, const QFontMetrics &fm, int width)
{
    // The cut is made on the text's logical order, so it drops the end
    // whatever side that end is drawn on.
    return fm.elidedText(text, Qt::ElideRight, std::max(width, 0));
}

void drawRecordLine(QPainter &p, const QRect &box, const QString &text, Qt::Alignment vertical,
                    Qt::LayoutDirection direction)
{
    if (text.isEmpty())
        return;
    const QString shown = elideAtEnd(text, p.fontMetrics(), box.width());
    const Qt::LayoutDirection was = p.layoutDirection();
    // The direction is judged on the whole text, not on the cut one. The painter is the caller's
    // and its state isn't saved here, so the old direction has to be put back after drawing.
    p.setLayoutDirection(direction == Qt::LayoutDirectionAuto ? textDirection(text) : direction);
    p.drawText(box, int(rowEdge() | (vertical & Qt::AlignVertical_Mask)) | Qt::TextSingleLine, shown);
    p.setLayoutDirection(was);
}

void alignAsRecord(QLabel *label)
{
    label->setAlignment(rowEdge() | (label->alignment() & Qt::AlignVertical_Mask));
}

} // namespace Kit
