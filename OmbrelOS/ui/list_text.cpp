#include "ui/list_text.h"

#include "ui/record_text.h"

#include <QEvent>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextOption>
#include <QtMath>
#include <algorithm>

namespace Kit {

namespace {
// What a hint assumes of a text it does not lay out: a line of about this
// many characters, and at narrowest (rich text) this many.
constexpr int kHintChars = 60;
constexpr int kLeastChars = 16;
} // namespace

ListText::ListText(QWidget *parent) : QLabel(parent) { setWordWrap(true); }

QSize ListText::sizeHint() const
{
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    return {std::max(metrics.averageCharWidth() * kHintChars, minimumSizeHint().width()),
            metrics.lineSpacing() + margins.top() + margins.bottom()};
}

QSize ListText::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    int widest = metrics.averageCharWidth() * kLeastChars;
    if (textFormat() == Qt::PlainText) {
        // A word is never cut: the narrowest is the widest word.
        if (m_widestOf != text() || m_widest < 0) {
            m_widestOf = text();
            m_widest = 0;
            static const QRegularExpression blanks(QStringLiteral("\\s+"));
            for (const QString &word : text().split(blanks, Qt::SkipEmptyParts))
                m_widest = std::max(m_widest, metrics.horizontalAdvance(word));
        }
        widest = m_widest;
    }
    return {widest + margins.left() + margins.right() + 2 * std::max(indent(), 0),
            metrics.lineSpacing() + margins.top() + margins.bottom()};
}

int ListText::heightForWidth(int width) const
{
    if (width != m_width || m_heightOf != text()) {
        m_height = textFormat() == Qt::RichText && wordWrap() ? richHeight(width) : QLabel::heightForWidth(width);
        m_width = width;
        m_heightOf = text();
    }
    return m_height;
}

int ListText::richHeight(int width) const
{
    const QMargins margins = contentsMargins();
    const int spare = margins.left() + margins.right() + 2 * std::max(margin(), 0);
    return documentHeight(text(), Qt::RichText, font(), std::max(width - spare, 0)) + margins.top() +
           margins.bottom() + 2 * std::max(margin(), 0);
}

int documentHeight(const QString &text, Qt::TextFormat format, const QFont &font, int width)
{
    // Laid out once, as the label lays out its own document (no margin
    // around the text, wrapped at words): the label's own way lays it out
    // at the width asked and then again at the width it had.
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(font);
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WordWrap);
    document.setDefaultTextOption(option);
    if (format == Qt::RichText)
        document.setHtml(text);
    else
        document.setPlainText(text);
    document.setTextWidth(std::max(width, 0));
    return qCeil(document.size().height());
}

void ListText::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        m_width = -1;
        m_widest = -1;
        break;
    default:
        break;
    }
    QLabel::changeEvent(event);
}

ListText *listText(const QString &text, TextStyle style, QWidget *parent)
{
    auto *label = new ListText(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font(style));
    alignAsRecord(label);
    return label;
}

} // namespace Kit
