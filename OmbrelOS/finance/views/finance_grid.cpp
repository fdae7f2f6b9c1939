/*
 * Lays finance entries out as a table whose rows are made by Kit::LazyRows from three callbacks:
 * one turns an entry into a Row of texts, one builds the widget, one works out the height without
 * it. setEntries() stores the entries before telling the rows, because the callbacks read
 * m_entries by index. The view takes the full height of its table, so it scrolls sideways only,
 * and the event filter keeps that height right when the table resizes. Header and rows share
 * rowLayout() and addCell(), which keeps their columns in line.
 */
#include "finance/views/finance_grid.h"

#include "core/hashing.h"
#include "finance/money.h"
#include "finance/screen.h"
#include "records/reference.h"
#include "ui/buttons.h"
#include "ui/kit.h"
#include "ui/lazy_rows.h"
#include "ui/panel.h"
#include "ui/record_text.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QScrollBar>

namespace {

// One alignment for each column, in the order of columnWidths(); a new column needs an entry in
// both lists.
const QList<Qt::Alignment> alignments{Qt::AlignLeft, Qt::AlignLeft, Qt::AlignHCenter,
                                      Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignHCenter};

QFrame *divider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 30); border: none;"));
    return line;
}

// Room around a row's cells.
constexpr int kRowMargin = 12;

QHBoxLayout *rowLayout()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(kRowMargin, kRowMargin, kRowMargin, kRowMargin);
    row->setSpacing(8);
    return row;
}

// `column` must be a valid index into the widths and alignments. The title's button is no label,
// so it gets the width but no text alignment.
void addCell(QHBoxLayout *row, QWidget *cell, int column)
{
    cell->setFixedWidth(FinanceGridView::columnWidths().at(column));
    if (auto *label = qobject_cast<QLabel *>(cell)) {
        label->setAlignment(alignments.at(column) | Qt::AlignVCenter);
        // A title or an entity in any script starts at the row's edge.
        if (alignments.at(column) == Qt::AlignLeft)
            Kit::alignAsRecord(label);
    }
    row->addWidget(cell, 0, Qt::AlignVCenter);
}

} // namespace

// What an entry's row shows, and the entry its title opens.
struct FinanceGridView::Row {
    QUuid id;
    QStringList cells;
    // Equality and hash must cover all that row() draws: a shown value left out of them could
    // change and leave the old row standing.
    bool operator==(const Row &) const = default;
    friend size_t qHash(const Row &r, size_t seed) { return Hashing::parts(seed, r.id, r.cells); }
};

namespace {
// A row's height: its cells side by side on one line each, then the line
// under them.
int rowHeight(const QStringList &cells, const Kit::Ruler &ruler)
{
    // The title's height is read from a sample button, not from the row's own text, which is why
    // the loop below starts at cell 1.
    int tallest = ruler.control(QStringLiteral("financeGridTitle"), [] {
                           return new Kit::RowButton(QStringLiteral("Documento"), QString());
                       }).height();
    for (qsizetype c = 1; c < cells.size(); ++c)
        tallest = std::max(tallest, ruler.line(cells.at(c), Kit::TextStyle::body).height());
    // Must agree with what row() builds: with a tallest cell of 30 this gives 12 + 30 + 12 + 1 =
    // 55, the last being the divider.
    return 2 * kRowMargin + tallest + 1;
}
} // namespace

// The widths add up to 830; with five gaps of 8 and a margin of 12 on both sides a row is 894
// wide, and a narrower view scrolls sideways.
QList<int> FinanceGridView::columnWidths() { return {230, 150, 80, 120, 130, 120}; }

FinanceGridView::FinanceGridView(const QList<FinanceEntry> &entries, std::function<void(const FinanceEntry &)> edit,
                                 QWidget *parent)
    : QScrollArea(parent), m_edit(std::move(edit))
{
    setObjectName(QStringLiteral("financeGrid"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The table keeps its own size instead of being fitted to the view; its layout below holds it
    // at its size hint.
    setWidgetResizable(false);

    auto *table = new Kit::Panel(nullptr, 10, 9 / 255.0);
    table->setObjectName(QStringLiteral("financeGridTable"));
    auto *stack = new QVBoxLayout(table);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->setSizeConstraint(QLayout::SetFixedSize);

    auto *header = rowLayout();
    const QStringList titles{QStringLiteral("Documento"), QStringLiteral("Entidade"), QStringLiteral("Tipo"),
                             QStringLiteral("Valor"),     QStringLiteral("Pagamento"), QStringLiteral("Vencimento")};
    for (int c = 0; c < titles.size(); ++c)
        addCell(header, Kit::secondaryLabel(titles.at(c), Kit::TextStyle::caption), c);
    stack->addLayout(header);
    stack->addWidget(divider());

    m_rows = new Kit::LazyRows(
        QStringLiteral("financeGridRows"), 0, 45,
        [this](qsizetype i) { return Row{m_entries.at(i).id, cells(m_entries.at(i))}; },
        [this](const Row &r, QWidget *parent) { return row(r, parent); },
        [](const Row &r, const Kit::Ruler &ruler) { return rowHeight(r.cells, ruler); }, table);
    stack->addWidget(m_rows);
    // Set before the filter is installed and setEntries() runs, as both rely on it.
    m_table = table;
    setWidget(table);
    // Tall enough for every row: only the sideways direction scrolls.
    table->installEventFilter(this);
    setEntries(entries);
}

void FinanceGridView::setEntries(const QList<FinanceEntry> &entries)
{
    m_entries = entries;
    m_rows->setRecords(entries);
    // Room for the sideways scroll bar is added whether or not it shows, so its appearing does not
    // cover the last row: a table of 400 and a bar of 14 make 414.
    setFixedHeight(m_table->sizeHint().height() + horizontalScrollBar()->sizeHint().height());
}

bool FinanceGridView::eventFilter(QObject *watched, QEvent *event)
{
    // The rows took their measured height: the grid follows.
    if (watched == m_table && event->type() == QEvent::Resize)
        setFixedHeight(m_table->height() + horizontalScrollBar()->sizeHint().height());
    // QScrollArea watches its widget's resizes as well, to set its scroll bars, so the event is
    // passed on.
    return QScrollArea::eventFilter(watched, event);
}

// What a row shows: its title, then entity, type, amount, payment, due.
QStringList FinanceGridView::cells(const FinanceEntry &e)
{
    // The position is the column: the order must match the header's titles, the widths and the
    // alignments. An entry without a due date shows a dash.
    return {e.title,
            e.entity,
            FinanceKinds::label(e.kind),
            Money::format(e.cents),
            PaymentStates::label(e.state),
            e.due ? FinanceScreen::dateText(*e.due) : QStringLiteral("\u2014")};
}

QWidget *FinanceGridView::row(const Row &e, QWidget *parent)
{
    const QString key = uuidText(e.id);
    auto *line = new QWidget(parent);
    line->setObjectName(QStringLiteral("financeGridRow"));
    auto *stack = new QVBoxLayout(line);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto *row = rowLayout();
    auto *title = new Kit::RowButton(e.cells.value(0), QStringLiteral("financeGridTitle-") + key);
    // A row outlives commits that leave it alone: the title opens the entry
    // as the grid holds it now, found by id.
    const QUuid id = e.id;
    // An entry no longer in the grid is not found, and the click then does nothing.
    connect(title, &QPushButton::clicked, this, [this, id] {
        if (const FinanceEntry *now = firstWithId(m_entries, id); now && m_edit)
            m_edit(*now);
    });
    addCell(row, title, 0);
    for (int c = 1; c < e.cells.size(); ++c) {
        QLabel *cell = Kit::plainLabel(e.cells.at(c));
        // Names count columns from 1 and the title is the first, so the entity, at index 1, is
        // "financeGridCell2-" and the id.
        cell->setObjectName(QStringLiteral("financeGridCell%1-").arg(c + 1) + key);
        addCell(row, cell, c);
    }
    stack->addLayout(row);
    stack->addWidget(divider());
    return line;
}
