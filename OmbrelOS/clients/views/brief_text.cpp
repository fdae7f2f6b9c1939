#include "clients/views/brief_text.h"

#include <QPainter>
#include <QTextLayout>

namespace {
// Lays `text` out at `width`; `visit` gets each line's text range and top.
template <class F>
int layOut(const QString &text, const QFont &font, int width, F &&visit)
{
    const QFontMetricsF fm(font);
    int count = 0;
    qreal y = 0;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    qsizetype offset = 0;
    for (const QString &paragraph : paragraphs) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(qMax(1, width));
            any = true;
            if (!visit(offset + line.textStart(), line.textLength(), y))
                return count + 1;
            ++count;
            y += fm.lineSpacing();
        }
        layout.endLayout();
        if (!any) { // an empty paragraph still takes its line
            if (!visit(offset, 0, y))
                return count + 1;
            ++count;
            y += fm.lineSpacing();
        }
        offset += paragraph.size() + 1;
    }
    return count;
}
} // namespace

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
    if (m_text.isEmpty())
        return 0;
    return layOut(m_text, font(), width, [](qsizetype, qsizetype, qreal) { return true; });
}

int BriefText::heightForWidth(int width) const
{
    int lines = lineCount(width);
    if (m_maxLines > 0)
        lines = qMin(lines, m_maxLines);
    return qCeil(lines * QFontMetricsF(font()).lineSpacing());
}

QSize BriefText::sizeHint() const { return {400, heightForWidth(400)}; }
QSize BriefText::minimumSizeHint() const { return {40, 0}; }

void BriefText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    const QFontMetricsF fm(font());
    const int w = width();
    const int total = lineCount(w);
    int shown = 0;
    layOut(m_text, font(), w, [&](qsizetype start, qsizetype length, qreal y) {
        ++shown;
        QString line = m_text.mid(start, length);
        const bool last = m_maxLines > 0 && shown == m_maxLines && total > m_maxLines;
        if (last)
            line = fm.elidedText(m_text.mid(start).replace(QLatin1Char('\n'), QLatin1Char(' ')) + QStringLiteral(" …"),
                                 Qt::ElideRight, w);
        p.drawText(QPointF(0, y + fm.ascent()), line.trimmed().isEmpty() ? QString() : line);
        return !(m_maxLines > 0 && shown >= m_maxLines);
    });
}
