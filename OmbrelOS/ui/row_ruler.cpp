#include "ui/row_ruler.h"

#include "ui/buttons.h"
#include "ui/lines_label.h"
#include "ui/list_text.h"

#include <QAccessible>
#include <QApplication>
#include <QHash>
#include <QStyle>
#include <QWidget>
#include <QtMath>
#include <algorithm>
#include <memory>

namespace Kit {

namespace {

// How a kit label lays out its plain text: from the row's edge, tabs
// expanded, as QLabel sizes a text it does not lay out in a document.
constexpr int kLineFlags = Qt::AlignLeft | Qt::AlignAbsolute | Qt::TextExpandTabs;
// Room a label is given to lay out one line in, as QLabel gives it.
constexpr int kUnbounded = 2000;

// While it lives, whatever the widgets do says nothing to assistive tools:
// a control made to learn its size is no part of any screen.
class Unheard {
public:
    Unheard() { m_was = QAccessible::installUpdateHandler([](QAccessibleEvent *) {}); }
    ~Unheard() { QAccessible::installUpdateHandler(m_was); }
    Unheard(const Unheard &) = delete;
    Unheard &operator=(const Unheard &) = delete;

private:
    QAccessible::UpdateHandler m_was = nullptr;
};

// The sizes of the controls rows show alike, by their key and the fonts they
// were measured in.
QHash<QString, QSize> &controlSizes()
{
    static QHash<QString, QSize> sizes;
    return sizes;
}

} // namespace

Ruler::Ruler(const QWidget *list, int width) : m_on(list), m_width(width) {}

const QFontMetrics &Ruler::metrics(TextStyle style) const
{
    std::optional<QFontMetrics> &fm = m_metrics[std::size_t(style)];
    if (!fm)
        fm.emplace(metrics(Kit::font(style)));
    return *fm;
}

QFontMetrics Ruler::metrics(const QFont &font) const
{
    return m_on ? QFontMetrics(font, m_on) : QFontMetrics(font);
}

QSize Ruler::line(const QString &text, const QFontMetrics &fm) const
{
    // A label without text is a line of the font high.
    if (text.isEmpty())
        return {0, fm.height()};
    return fm.boundingRect(0, 0, kUnbounded, kUnbounded, kLineFlags, text).size();
}

int Ruler::wrapped(const QString &text, const QFontMetrics &fm, int width) const
{
    if (text.isEmpty())
        return fm.height();
    // A text that fits on one line with room to spare is one line high,
    // whatever wrapping does; near the edge the line breaking decides (its
    // widths are not rounded, and a glyph's overhang counts).
    if (!text.contains(u'\n') && !text.contains(u'\t') &&
        fm.horizontalAdvance(text) + std::max(2, fm.averageCharWidth() / 2) < width)
        return line(text, fm).height();
    return fm.boundingRect(0, 0, std::max(width, 0), kUnbounded, kLineFlags | Qt::TextWordWrap, text).height();
}

QSize Ruler::wrappedHint(const QString &text, const QFontMetrics &fm) const
{
    const int flags = kLineFlags | Qt::TextWordWrap;
    int w = fm.averageCharWidth() * 80;
    QRect br = fm.boundingRect(0, 0, w, kUnbounded, flags, text);
    if (br.height() < 4 * fm.lineSpacing() && br.width() > w / 2)
        br = fm.boundingRect(0, 0, w / 2, kUnbounded, flags, text);
    if (br.height() < 2 * fm.lineSpacing() && br.width() > w / 4)
        br = fm.boundingRect(0, 0, w / 4, kUnbounded, flags, text);
    return br.size();
}

int Ruler::selectable(const QString &text, const QFont &font, int width) const
{
    return documentHeight(text, Qt::PlainText, font, width);
}

int Ruler::rich(const QString &html, const QFont &font, int width) const
{
    return documentHeight(html, Qt::RichText, font, width);
}

int Ruler::lines(const QString &text, const QFont &font, int maxLines, int width) const
{
    const qsizetype n = std::max<qsizetype>(1, wrapLines(text, font, width, maxLines).size());
    return linesHeight(font, n);
}

QSize Ruler::control(const QString &key, const std::function<QWidget *()> &make) const
{
    if (m_fonts.isEmpty())
        m_fonts = fontKey(m_on);
    const QString at = key + u'\n' + m_fonts;
    QHash<QString, QSize> &sizes = controlSizes();
    if (const auto known = sizes.constFind(at); known != sizes.cend())
        return *known;
    const Unheard quiet;
    std::unique_ptr<QWidget> sample(make());
    sample->ensurePolished();
    const QSize size = sample->sizeHint();
    sample.reset();
    sizes.insert(at, size);
    return size;
}

QSize Ruler::button(const QString &text, const QString &symbol) const
{
    return control(QStringLiteral("button:") + text + u'\n' + symbol,
                   [&] { return Kit::button(text, QString(), nullptr, symbol); });
}

int Ruler::faceRow(int face) const
{
    return std::max(face, control(QStringLiteral("faceRow"), [] { return RowButton::withFace(QString(), QString()); }).height());
}

int Ruler::buttonHeight(const QString &key, const std::function<QWidget *()> &make, const QString &text) const
{
    // A button's text is in the application's font, sized as one block of
    // lines, as the button sizes it.
    const int oneLine = control(key, make).height();
    const QFontMetrics fm = metrics(QApplication::font());
    const int lines = fm.size(Qt::TextShowMnemonic, buttonText(text)).height();
    return oneLine + std::max(0, lines - fm.size(Qt::TextShowMnemonic, QStringLiteral("X")).height());
}

int Ruler::spacing() { return QApplication::style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing); }

int Ruler::rest(const QMargins &margins, int spacing, std::initializer_list<int> others) const
{
    return rest(m_width, margins, spacing, others);
}

int Ruler::rest(int width, const QMargins &margins, int spacing, std::initializer_list<int> others) const
{
    int left = width - margins.left() - margins.right();
    for (int w : others)
        left -= w + spacing;
    return std::max(left, 0);
}

int Ruler::stacked(int spacing, std::initializer_list<int> heights)
{
    int sum = 0;
    for (int h : heights)
        sum += h;
    return heights.size() > 0 ? sum + spacing * int(heights.size() - 1) : 0;
}

QString Ruler::fontKey(const QWidget *on)
{
    const QString dpi = on ? QString::number(on->logicalDpiY()) + u'/' + QString::number(on->devicePixelRatioF())
                           : QString();
    return QApplication::font().key() + u'@' + dpi;
}

} // namespace Kit
