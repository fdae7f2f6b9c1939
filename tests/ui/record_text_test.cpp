// Names in right-to-left scripts beside Portuguese ones: each is laid out in
// its own direction, cut at its own end (where its reader stops), and every
// name of a row starts at the same edge whatever its script.
#include "testing.h"

#include "ui/kit.h"
#include "ui/lines_label.h"
#include "ui/record_text.h"

#include <QBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QWidget>
#include <memory>

namespace {

const QChar ellipsis(0x2026);

struct Name {
    const char *what;
    QString text;
    Qt::LayoutDirection direction;
};

// Long enough to be cut on a line of 160 pixels.
const QList<Name> longNames{
    {"Arabic", QStringLiteral("شركة النور للتجارة العامة والمقاولات المحدودة في الدار البيضاء"), Qt::RightToLeft},
    {"Hebrew", QStringLiteral("חברת האור למסחר כללי ולקבלנות בעירבון מוגבל בתל אביב יפו"), Qt::RightToLeft},
    // Figures first: the first letter decides, not the figures.
    {"Arabic after figures", QStringLiteral("2026 شركة النور للتجارة العامة والمقاولات المحدودة"), Qt::RightToLeft},
    {"Portuguese", QStringLiteral("Associação Cultural e Recreativa dos Amigos da Bicicleta de Lisboa"), Qt::LeftToRight},
};

QFont nameFont() { return Kit::font(Kit::TextStyle::body); }

QImage blank(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

// The columns that hold ink, first and last (-1 when none does).
std::pair<int, int> inkColumns(const QImage &image)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != image.pixel(0, 0) && qGray(image.pixel(x, y)) < 160) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

// The first and last rows with ink between columns `from` and `to`.
std::pair<int, int> inkRows(const QImage &image, int from, int to)
{
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = from; x <= to && x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return {top, bottom};
}

// A line of text drawn the way the kit draws a record's line.
QImage drawnLine(const QString &text, int width)
{
    const int height = QFontMetrics(nameFont()).height();
    QImage image = blank(QSize(width, height));
    QPainter p(&image);
    p.setFont(nameFont());
    p.setPen(Qt::black);
    Kit::drawRecordLine(p, QRect(0, 0, width, height), text);
    return image;
}

// A label over white, in black, grabbed as the screen would show it.
QImage shown(QWidget *w)
{
    QPalette look = w->palette();
    look.setColor(QPalette::Window, Qt::white);
    look.setColor(QPalette::WindowText, Qt::black);
    w->setPalette(look);
    w->setAutoFillBackground(true);
    return w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(RecordText, ACutNameKeepsItsStartAndShowsTheCutWhereItsReaderStops)
{
    const QFontMetrics fm(nameFont());
    constexpr int width = 160;
    // The "…" alone, from the left edge: what the left end of a cut
    // right-to-left name must show.
    const QImage dots = drawnLine(QString(ellipsis), width);
    const int dotsEnd = inkColumns(dots).second;
    ASSERT_GT(dotsEnd, 0);
    const auto [dotsTop, dotsBottom] = inkRows(dots, 0, dotsEnd);
    for (const Name &n : longNames) {
        SCOPED_TRACE(n.what);
        ASSERT_EQ(Kit::textDirection(n.text), n.direction);
        const QString cut = Kit::elideAtEnd(n.text, fm, width);
        ASSERT_TRUE(cut.endsWith(ellipsis)) << cut.toStdString();
        // (A letter cut from the rest of its word keeps its joined form
        // through a zero-width joiner before the "…".)
        EXPECT_TRUE(n.text.startsWith(cut.chopped(1).remove(QChar(0x200D)).trimmed())) << cut.toStdString();
        EXPECT_LE(fm.horizontalAdvance(cut), width);

        // Drawn by the kit: as a line of a row, and as a label of one line.
        Kit::LinesLabel label(n.text, nameFont(), 1);
        label.resize(width, fm.height());
        for (const QImage &line : {drawnLine(n.text, width), shown(&label)}) {
            // The left end holds ink only where the dots have theirs (low, on
            // the baseline): no letter stands there.
            const auto [top, bottom] = inkRows(line, 0, dotsEnd);
            const bool dotsOnTheLeft = top >= dotsTop - 1 && bottom <= dotsBottom + 1 && top <= bottom;
            EXPECT_EQ(dotsOnTheLeft, n.direction == Qt::RightToLeft);
        }
    }
}

// A client's name in Arabic among Portuguese ones: in a plain label, in the
// kit's lines and drawn on a row, each starts at the row's left edge.
TEST(RecordText, MixedNamesOfARowStartAtTheSameEdge)
{
    const QStringList names{QStringLiteral("Padaria Estrela"), QStringLiteral("شركة النور"),
                            QStringLiteral("חברת האור"), QStringLiteral("«النور» 2026")};
    constexpr int width = 400;
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<QLabel> plain(Kit::plainLabel(name));
        plain->resize(width, plain->sizeHint().height());
        std::unique_ptr<QLabel> wrapped(Kit::plainLabel(name));
        wrapped->setWordWrap(true);
        wrapped->resize(width, wrapped->heightForWidth(width));
        Kit::LinesLabel lines(name, nameFont(), 2);
        lines.resize(width, lines.heightForWidth(width));
        const QList<std::pair<const char *, QImage>> drawn{
            {"label", shown(plain.get())}, {"wrapped label", shown(wrapped.get())},
            {"lines", shown(&lines)}, {"row", drawnLine(name, width)}};
        const int textWidth = QFontMetrics(nameFont()).horizontalAdvance(name);
        for (const auto &[how, image] : drawn) {
            // In logical pixels, as the row is laid out.
            const auto [inkFirst, inkLast] = inkColumns(image);
            const int first = int(inkFirst / image.devicePixelRatio()), last = int(inkLast / image.devicePixelRatio());
            EXPECT_GE(first, 0) << how;
            EXPECT_LE(first, 4) << how;
            EXPECT_LE(last, textWidth + 4) << how;
        }
    }
}
