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
    const QFontMetrics fm(font());
    const qsizetype n = std::max<qsizetype>(1, lines(width - m.left() - m.right()).size());
    return int(n - 1) * fm.lineSpacing() + fm.height() + m.top() + m.bottom();
}

QStringList LinesLabel::lines(int width) const { return lines(text(), font(), m_maxLines, width); }

QStringList LinesLabel::lines(const QString &text, const QFont &font, int maxLines, int width)
{
    QStringList out;
    if (width <= 0)
        return out;
    // A few lines show no more characters than they have pixels, so a text
    // of any length (a mail subject may be 65 000 characters) is laid out
    // only as far as they reach.
    QString all = text;
    bool cut = false;
    if (const qsizetype most = qsizetype(maxLines) * (width + 1); maxLines > 0 && all.size() > most) {
        all.truncate(all.at(most - 1).isHighSurrogate() ? most - 1 : most);
        cut = true;
    }
    all.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextLayout layout(all, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (maxLines > 0 && out.size() == maxLines - 1) {
            // The last line allowed takes the rest of the text, cut off.
            const QFontMetrics fm(font);
            const QString rest = all.mid(line.textStart()).trimmed();
            QString last = fm.elidedText(rest, Qt::ElideRight, width);
            if (cut && last == rest)
                last = fm.elidedText(rest + QChar(0x2026), Qt::ElideRight, width);
            out << last;
            cut = false;
            break;
        }
        out << all.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // Blanks take no room at the end of a line: a cut text may still end
    // before the last line allowed, and says so there.
    if (cut && !out.isEmpty())
        out.last() = QFontMetrics(font).elidedText(out.last() + QChar(0x2026), Qt::ElideRight, width);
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
