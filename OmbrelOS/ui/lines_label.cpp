#include "ui/lines_label.h"

#include <QPainter>
#include <QTextLayout>

namespace Kit {

namespace {

void chopBlanks(QString &line)
{
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1).isSpace())
        --end;
    line.truncate(end);
}

} // namespace

QStringList wrapLines(const QString &text, const QFont &font, int width, int maxLines, LineBreaks breaks)
{
    QStringList out;
    if (width <= 0 || text.isEmpty())
        return out;
    // No character is narrower than a pixel, so a few lines show no more
    // characters than they have pixels: the rest need not be laid out.
    QString all = text;
    bool cut = false;
    if (const qsizetype most = qsizetype(maxLines) * (width + 1); maxLines > 0 && all.size() > most) {
        all.truncate(all.at(most - 1).isHighSurrogate() ? most - 1 : most);
        cut = true;
    }
    QStringList paragraphs;
    if (breaks == LineBreaks::kept) {
        paragraphs = all.split(QLatin1Char('\n'));
    } else {
        for (QChar &c : all)
            if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                c = u' ';
        paragraphs << all;
    }
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // One line past the last allowed says whether the text goes on.
    const auto full = [&] { return maxLines > 0 && out.size() > maxLines; };
    for (const QString &paragraph : std::as_const(paragraphs)) {
        if (full())
            break;
        // A single line that fits is the paragraph itself, with no layout:
        // most labels and cells are one.
        if (maxLines == 1 && QFontMetrics(font).horizontalAdvance(paragraph) <= width) {
            QString shown = paragraph;
            chopBlanks(shown);
            out << shown;
            continue;
        }
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        for (QTextLine line = layout.createLine(); line.isValid() && !full(); line = layout.createLine()) {
            line.setLineWidth(width);
            QString shown = paragraph.mid(line.textStart(), line.textLength());
            chopBlanks(shown);
            out << shown;
            any = true;
        }
        layout.endLayout();
        if (!any && !full()) // an empty paragraph still takes its line
            out << QString();
    }
    if (maxLines > 0 && (full() || cut)) {
        out.resize(std::min<qsizetype>(out.size(), maxLines));
        out.last() = QFontMetrics(font).elidedText(out.last() + QChar(0x2026), Qt::ElideRight, width);
    }
    return out;
}

int linesHeight(const QFont &font, qsizetype count)
{
    const QFontMetrics fm(font);
    return count > 0 ? int(count - 1) * fm.lineSpacing() + fm.height() : 0;
}

void drawLines(QPainter &p, const QPoint &topLeft, int width, const QStringList &lines)
{
    const QFontMetrics fm(p.font());
    int y = topLeft.y();
    for (const QString &line : lines) {
        p.drawText(QRect(topLeft.x(), y, width, fm.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   line);
        y += fm.lineSpacing();
    }
}

LinesLabel::LinesLabel(const QString &text, const QFont &font, int maxLines, QWidget *parent)
    : QLabel(parent), m_maxLines(maxLines)
{
    setTextFormat(Qt::PlainText);
    // It wraps, as it says; its own sizes and painting below decide how.
    setWordWrap(true);
    setText(text);
    setFont(font);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize LinesLabel::sizeHint() const
{
    const QFontMetrics fm(font());
    const QMargins m = contentsMargins();
    // No character is narrower than a pixel: the text past the widest line
    // asked for need not be measured.
    const int widest = 60 * fm.averageCharWidth();
    const int w = std::min(fm.horizontalAdvance(text().left(widest + 1)) + 1, widest) + m.left() + m.right();
    return {w, heightForWidth(w)};
}

QSize LinesLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    return {m.left() + m.right(), QFontMetrics(font()).height() + m.top() + m.bottom()};
}

int LinesLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    const qsizetype n = std::max<qsizetype>(1, lines(width - m.left() - m.right()).size());
    return linesHeight(font(), n) + m.top() + m.bottom();
}

QStringList LinesLabel::lines(int width) const { return wrapLines(text(), font(), width, m_maxLines); }

void LinesLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    const QRect area = contentsRect();
    const QStringList shown = lines(area.width());
    // Centred across any height beyond the text's.
    const int used = linesHeight(font(), shown.size());
    drawLines(p, QPoint(area.left(), area.top() + std::max(0, (area.height() - used) / 2)), area.width(), shown);
}

} // namespace Kit
