/*
 * Wraps a text to the widget's width and paints the lines. The height and the painting both come
 * from shownLines(), so the room asked for matches what is drawn at that width.
 */
#include "clients/views/brief_text.h"

#include "ui/lines_label.h"

#include <QPainter>
#include <QtMath>

BriefText::BriefText(const QString &text, int maxLines, QWidget *parent)
    : QWidget(parent), m_text(text), m_maxLines(maxLines)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text);
}

int BriefText::lineCount(int width) const
{
    // A limit of 0 means no cut. The width is raised to at least 1, as a widget not yet laid out
    // can be 0 wide.
    return int(Kit::wrapLines(m_text, font(), std::max(width, 1), 0, Kit::LineBreaks::kept).size());
}

int BriefText::heightForWidth(int width) const
{
    // Rounded up so that a fractional line spacing does not clip the last line.
    return qCeil(shownLines(width).size() * QFontMetricsF(font()).lineSpacing());
}

QSize BriefText::sizeHint() const { return {400, heightForWidth(400)}; }
QSize BriefText::minimumSizeHint() const { return {40, 0}; }

QStringList BriefText::shownLines(int width) const
{
    return Kit::wrapLines(m_text, font(), std::max(width, 1), m_maxLines, Kit::LineBreaks::kept);
}

void BriefText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    Kit::drawLines(p, QPoint(0, 0), width(), shownLines(width()));
}
