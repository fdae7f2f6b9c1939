#include "ui/lines_label.h"

#include <QPainter>
#include <QTextLayout>

namespace Kit {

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
    const int w = std::min(fm.horizontalAdvance(text()) + 1, 60 * fm.averageCharWidth()) + m.left() + m.right();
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
    const QFontMetrics fm(font());
    const qsizetype n = std::max<qsizetype>(1, lines(width - m.left() - m.right()).size());
    return int(n - 1) * fm.lineSpacing() + fm.height() + m.top() + m.bottom();
}

QStringList LinesLabel::lines(int width) const
{
    QStringList out;
    if (width <= 0)
        return out;
    const QString all = QString(text()).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextLayout layout(all, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (m_maxLines > 0 && out.size() == m_maxLines - 1) {
            // The last line allowed takes the rest of the text, cut off.
            out << QFontMetrics(font()).elidedText(all.mid(line.textStart()).trimmed(), Qt::ElideRight, width);
            break;
        }
        out << all.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return out;
}

void LinesLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    const QRect area = contentsRect();
    const QFontMetrics fm(font());
    const QStringList shown = lines(area.width());
    // Centred across any height beyond the text's.
    const int used = shown.isEmpty() ? 0 : int(shown.size() - 1) * fm.lineSpacing() + fm.height();
    int y = area.top() + std::max(0, (area.height() - used) / 2);
    for (const QString &line : shown) {
        p.drawText(QRect(area.left(), y, area.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += fm.lineSpacing();
    }
}

} // namespace Kit
