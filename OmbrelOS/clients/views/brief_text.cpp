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

QStringList BriefText::shownLines(int width) const
{
    const QFontMetricsF fm(font());
    const int total = lineCount(width);
    QStringList lines;
    layOut(m_text, font(), width, [&](qsizetype start, qsizetype length, qreal) {
        QString line = m_text.mid(start, length);
        if (line.trimmed().isEmpty())
            line.clear();
        lines.append(line);
        const bool cut = m_maxLines > 0 && int(lines.size()) == m_maxLines;
        if (cut && total > m_maxLines) {
            // Only this line's own text: the lines after it stay hidden.
            while (!line.isEmpty() && line.back().isSpace())
                line.chop(1);
            lines.back() = fm.elidedText(line + QStringLiteral("…"), Qt::ElideRight, width);
        }
        return !cut;
    });
    return lines;
}

void BriefText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    const QFontMetricsF fm(font());
    const QStringList lines = shownLines(width());
    for (qsizetype i = 0; i < lines.size(); ++i)
        p.drawText(QPointF(0, i * fm.lineSpacing() + fm.ascent()), lines[i]);
}
