// The table editor's cells beside each other in a narrow column: an Arabic
// or a Hebrew text is drawn in its own direction and cut at its own end (its
// "…" on its left), a Portuguese one on its right, and every text of the
// column starts at the same edge.
#include "testing.h"
#include "drive.h"

#include "core/instant.h"
#include "shared/views/table_editor.h"
#include "tables/table.h"
#include "world/store.h"
#include "writes.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QModelIndex>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolTip>
#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

const QString ellipsis(QChar(0x2026));

struct Cell {
    const char *what;
    QString text;
    bool rightToLeft;
};

// Each far wider than a column of the grid.
const QList<Cell> longTexts{
    {"Arabic", QStringLiteral("شركة النور للتجارة العامة والمقاولات المحدودة في الدار البيضاء"), true},
    {"Hebrew", QStringLiteral("חברת האור למסחר כללי ולקבלנות בעירבון מוגבל בתל אביב יפו"), true},
    {"Portuguese", QStringLiteral("Associação Cultural e Recreativa dos Amigos da Bicicleta de Lisboa"), false},
};
const QString shortArabic = QStringLiteral("شركة النور");

// A cell as the grid shows it, and where its text has ink (pixels far from
// the cell's background, in either direction of brightness).
struct Drawn {
    QImage image;
    QRgb background = 0;

    bool ink(int x, int y) const { return std::abs(qGray(image.pixel(x, y)) - qGray(background)) > 90; }
    // The first and last columns with ink (-1 when none has).
    std::pair<int, int> columns() const
    {
        int first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (ink(x, y)) {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
        return {first, last};
    }
    // The first and last rows with ink between columns `from` and `to`.
    std::pair<int, int> rows(int from, int to) const
    {
        int top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = std::max(from, 0); x <= to && x < image.width(); ++x)
                if (ink(x, y)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return {top, bottom};
    }
};

struct TableCellText : ::testing::Test {
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 4, 20, 9, 15)};
    Store store{Store::Options{dir.path(), &clock}};
    drive::Following following{store};
    std::unique_ptr<TableEditor> sheet;
    QTableView *grid = nullptr;

    // A table whose "Nome" column holds `texts`, a line each, open in its editor.
    void open(const QStringList &texts)
    {
        WorkTable table(QStringLiteral("Fornecedores"));
        table.rows.clear();
        for (const QString &text : texts) {
            WorkRow row = WorkRow::newRow();
            row.setCell(table.columns.first().id, text);
            table.rows.append(row);
        }
        sheet = std::make_unique<TableEditor>(store, table, std::nullopt);
        sheet->show();
        drive::settle();
        grid = need<QTableView>(sheet.get(), QStringLiteral("tableGrid"));
    }

    // The text cell of `line`, grabbed from the screen.
    Drawn shown(int line) const
    {
        const QModelIndex index = grid->model()->index(line, 1);
        const QImage image = grid->viewport()->grab(grid->visualRect(index)).toImage().convertToFormat(QImage::Format_ARGB32);
        return {image, image.pixel(1, 1)};
    }
};

} // namespace

TEST_F(TableCellText, EachCellIsCutAtItsOwnEndAndStartsAtTheColumnsEdge)
{
    QStringList texts{ellipsis, shortArabic};
    for (const Cell &c : longTexts)
        texts.append(c.text);
    open(texts);
    ASSERT_EQ(grid->model()->index(2, 1).data().toString(), longTexts.first().text);

    // The "…" alone: where a cut text's ends show only dots.
    const Drawn dots = shown(0);
    const auto [dotsFirst, dotsLast] = dots.columns();
    ASSERT_GE(dotsFirst, 0);
    const int dotsWidth = dotsLast - dotsFirst;
    const auto [dotsTop, dotsBottom] = dots.rows(dotsFirst, dotsLast);
    const auto onlyDots = [&, dotsTop = dotsTop, dotsBottom = dotsBottom](const Drawn &cell, int from) {
        const auto [top, bottom] = cell.rows(from, from + dotsWidth);
        return top <= bottom && top >= dotsTop - 1 && bottom <= dotsBottom + 1;
    };

    // A short name in Arabic, whole, starts where the others do.
    const auto [shortFirst, shortLast] = shown(1).columns();
    EXPECT_NEAR(shortFirst, dotsFirst, 4);
    EXPECT_LT(shortLast, grid->visualRect(grid->model()->index(1, 1)).width() / 2);

    for (qsizetype i = 0; i < longTexts.size(); ++i) {
        const Cell &c = longTexts.at(i);
        SCOPED_TRACE(c.what);
        const Drawn cell = shown(int(i) + 2);
        const auto [first, last] = cell.columns();
        // From the column's edge, cut within the cell.
        EXPECT_NEAR(first, dotsFirst, 4);
        EXPECT_LT(last, cell.image.width() - 1);
        // The dots at the end its reader stops at, a letter at its start.
        EXPECT_EQ(onlyDots(cell, first), c.rightToLeft);
        EXPECT_EQ(onlyDots(cell, last - dotsWidth), !c.rightToLeft);
    }
}

// A cut cell says its whole text when the pointer rests on it; a whole one
// has nothing more to say.
TEST_F(TableCellText, ACutCellSaysItsWholeTextInItsTooltip)
{
    open({longTexts.first().text, shortArabic});
    const auto tipAt = [this](int line) {
        const QPoint at = grid->visualRect(grid->model()->index(line, 1)).center();
        QHelpEvent hover(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &hover);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipAt(1), QString());
    EXPECT_EQ(tipAt(0), longTexts.first().text);
}
